#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

// The weather service. So far it only holds the records the settings store keeps
// in `cachedWeather`; fetching comes with the weather service itself.
class WeatherManager : public QObject {
    Q_OBJECT
public:
    // Weather conditions keep their stored names ("mostlyClear", "rain").
    struct Weather {
        std::optional<double> temperatureCelsius;
        std::optional<QString> condition;
        bool operator==(const Weather&) const = default;
    };

    struct Daylight {
        QDateTime sunrise;
        QDateTime sunset;
        std::optional<QDateTime> nextSunrise;
        std::optional<QDateTime> nextSunset;
        bool operator==(const Daylight&) const = default;
    };

    // Where a fetch was made; only latitude and longitude are read back.
    struct Location {
        double latitude = 0;
        double longitude = 0;
        double altitude = 0;
        bool operator==(const Location&) const = default;
    };

    struct CachedWeather {
        Weather weather;
        std::optional<Daylight> daylight;
        std::optional<int> precipitationChance;
        std::optional<bool> isRaining;
        QDateTime lastFetchDate;
        Location lastFetchLocation;
        bool operator==(const CachedWeather&) const = default;
    };

    // JSON coding. Dates are seconds since 2001-01-01 00:00:00 UTC. Encoding
    // fails (nullopt, with the reason in *error) for a number JSON cannot hold;
    // decoding fails for a missing required key or a value of the wrong kind.
    static std::optional<QJsonObject> encode(const Weather& weather, QString* error = nullptr);
    static std::optional<QJsonObject> encode(const Daylight& daylight, QString* error = nullptr);
    static std::optional<QJsonObject> encode(const CachedWeather& cached, QString* error = nullptr);
    static std::optional<Weather> decodeWeather(const QJsonValue& value);
    static std::optional<Daylight> decodeDaylight(const QJsonValue& value);
    static std::optional<CachedWeather> decodeCachedWeather(const QJsonValue& value);

    // The stored text of a cached weather: compact JSON with sorted keys.
    static std::optional<QString> encodeText(const CachedWeather& cached, QString* error = nullptr);
    static std::optional<CachedWeather> decodeText(const QString& text);

    static double referenceSeconds(const QDateTime& date);   // seconds since 2001-01-01 UTC
    static QDateTime dateFromReferenceSeconds(double seconds);

    explicit WeatherManager(QObject* parent = nullptr);
    static WeatherManager& shared();
};
