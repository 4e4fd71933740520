#pragma once

#include "Platform/Platform.h"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The weather at a place: now, by the hour and by the day. Conditions carry the
// application's own names ("mostlyClear", "heavyRain"); none when unknown.
class WeatherProvider : public QObject {
    Q_OBJECT
public:
    struct Hour {
        QDateTime time;
        double chance = 0;   // of precipitation, 0...1
        bool operator==(const Hour&) const = default;
    };
    struct Day {
        std::optional<QDateTime> sunrise;
        std::optional<QDateTime> sunset;
        bool operator==(const Day&) const = default;
    };
    struct Report {
        std::optional<double> temperatureCelsius;
        std::optional<QString> condition;
        QList<Hour> hourly;
        QList<Day> daily;
        bool operator==(const Report&) const = default;
    };
    // Either a report or the reason there is none.
    struct Result {
        std::optional<Report> report;
        QString error;
    };
    using Completion = std::function<void(const Result&)>;

    // The temperatures a report may carry; a service answering beyond them is not believed.
    static constexpr double lowestTemperatureCelsius = -90;
    static constexpr double highestTemperatureCelsius = 60;

    static std::unique_ptr<WeatherProvider> create(Platform::Mode mode);

    // Answers once, on the main thread and never from inside the call.
    virtual void weather(const QGeoCoordinate& coordinate, Completion completion) = 0;
};

// Answers what it was last told (SetWeather); until then, an error.
class SimulatedWeatherProvider final : public WeatherProvider {
    Q_OBJECT
public:
    SimulatedWeatherProvider();
    void weather(const QGeoCoordinate& coordinate, Completion completion) override;

    void setAnswer(const Result& answer) { m_answer = answer; }
    int requests() const { return m_requests; }
    QGeoCoordinate lastCoordinate() const { return m_lastCoordinate; }

private:
    Result m_answer;
    int m_requests = 0;
    QGeoCoordinate m_lastCoordinate;
};

// An HTTPS forecast service of the common open form, at the address the user
// gives in ORVANE_WEATHER_URL. Without one nothing is asked, so the machine's
// location never leaves it unless the user chose a service.
class NetworkWeatherProvider final : public WeatherProvider {
    Q_OBJECT
public:
    static constexpr qint64 maxAnswerBytes = 256 * 1024;
    // Silence for this long ends a request; so does the whole request taking longer
    // than the deadline, however steadily the answer trickles in.
    static constexpr int timeoutMs = 15000;
    static constexpr double deadlineSeconds = 30;
    static constexpr int maxEntries = 400;
    static constexpr qint64 maxTimeOffsetSeconds = 3 * 86400;

    // `endpoint` empty: read ORVANE_WEATHER_URL. `tls` lets a test trust its own authority.
    explicit NetworkWeatherProvider(QUrl endpoint = {}, std::optional<QSslConfiguration> tls = std::nullopt);
    void weather(const QGeoCoordinate& coordinate, Completion completion) override;

    // The request for a place, and the checks of an answer against the time it arrived.
    static QUrl requestUrl(const QUrl& endpoint, const QGeoCoordinate& coordinate);
    static Result parse(const QByteArray& body, const QDateTime& now);
    // The condition name of a WMO weather code; none for a code the table lacks.
    static std::optional<QString> conditionForCode(int code);

private:
    void answerLater(Completion completion, const Result& result);

    QUrl m_endpoint;
    std::optional<QSslConfiguration> m_tls;
    QNetworkAccessManager* m_network = nullptr;
};
