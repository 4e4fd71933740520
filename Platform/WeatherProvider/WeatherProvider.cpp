#include "Platform/WeatherProvider/WeatherProvider.h"

#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QJsonArray>
#include <QMetaEnum>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

#include <cmath>

Q_LOGGING_CATEGORY(lcWeatherProvider, "com.pruvelkaston.Orvane.WeatherProvider")

std::unique_ptr<WeatherProvider> WeatherProvider::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedWeatherProvider>();
    return std::make_unique<NetworkWeatherProvider>();
}

// Simulated

SimulatedWeatherProvider::SimulatedWeatherProvider()
{
    m_answer.error = QStringLiteral("No weather has been set");
}

void SimulatedWeatherProvider::weather(const QGeoCoordinate& coordinate, Completion completion)
{
    ++m_requests;
    m_lastCoordinate = coordinate;
    Scheduler::main().post([self = QPointer(this), answer = m_answer, completion = std::move(completion)] {
        if (self && completion) completion(answer);
    });
}

// Network

namespace {
struct CodeCondition {
    int code;
    const char* condition;
};
// WMO weather interpretation codes, as forecast services report them.
constexpr CodeCondition codeConditions[] = {
    {0, "clear"},           {1, "mostlyClear"},      {2, "partlyCloudy"},     {3, "cloudy"},
    {45, "foggy"},          {48, "foggy"},           {51, "drizzle"},         {53, "drizzle"},
    {55, "drizzle"},        {56, "freezingDrizzle"}, {57, "freezingDrizzle"}, {61, "rain"},
    {63, "rain"},           {65, "heavyRain"},       {66, "freezingRain"},    {67, "freezingRain"},
    {71, "flurries"},       {73, "snow"},            {75, "heavySnow"},       {77, "snow"},
    {80, "rain"},           {81, "rain"},            {82, "heavyRain"},       {85, "snow"},
    {86, "heavySnow"},      {95, "thunderstorms"},   {96, "thunderstorms"},   {99, "strongStorms"},
};

using Result = WeatherProvider::Result;

Result failure(const QString& reason)
{
    Result result;
    result.error = reason;
    return result;
}

// The numbers of a JSON array, each checked; false with the reason when one fails.
bool numbers(const QJsonValue& value, const char* field, QList<double>* out, QString* error)
{
    if (!value.isArray()) {
        *error = QStringLiteral("%1 is not a list").arg(QLatin1String(field));
        return false;
    }
    const QJsonArray array = value.toArray();
    if (array.size() > NetworkWeatherProvider::maxEntries) {
        *error = QStringLiteral("%1 has too many entries").arg(QLatin1String(field));
        return false;
    }
    for (const QJsonValue& entry : array) {
        if (!entry.isDouble() || !std::isfinite(entry.toDouble())) {
            *error = QStringLiteral("%1 holds a value that is not a number").arg(QLatin1String(field));
            return false;
        }
        out->append(entry.toDouble());
    }
    return true;
}

bool times(const QJsonValue& value, const char* field, const QDateTime& now, QList<QDateTime>* out, QString* error)
{
    QList<double> seconds;
    if (!numbers(value, field, &seconds, error)) return false;
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    for (double s : seconds) {
        if (std::abs(s - double(nowSeconds)) > double(NetworkWeatherProvider::maxTimeOffsetSeconds)) {
            *error = QStringLiteral("%1 holds a time far from now").arg(QLatin1String(field));
            return false;
        }
        out->append(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(s * 1000)), Qt::UTC));
    }
    return true;
}
}

NetworkWeatherProvider::NetworkWeatherProvider(QUrl endpoint, std::optional<QSslConfiguration> tls)
    : m_endpoint(endpoint.isEmpty() ? QUrl(qEnvironmentVariable("ORVANE_WEATHER_URL")) : std::move(endpoint))
    , m_tls(std::move(tls))
{
}

std::optional<QString> NetworkWeatherProvider::conditionForCode(int code)
{
    for (const auto& entry : codeConditions)
        if (entry.code == code) return QString::fromLatin1(entry.condition);
    return std::nullopt;
}

QUrl NetworkWeatherProvider::requestUrl(const QUrl& endpoint, const QGeoCoordinate& coordinate)
{
    QUrl url = endpoint;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("latitude"), QString::number(coordinate.latitude(), 'f', 4));
    query.addQueryItem(QStringLiteral("longitude"), QString::number(coordinate.longitude(), 'f', 4));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,weather_code"));
    query.addQueryItem(QStringLiteral("hourly"), QStringLiteral("precipitation_probability"));
    query.addQueryItem(QStringLiteral("daily"), QStringLiteral("sunrise,sunset"));
    query.addQueryItem(QStringLiteral("timeformat"), QStringLiteral("unixtime"));
    query.addQueryItem(QStringLiteral("forecast_days"), QStringLiteral("2"));
    url.setQuery(query);
    return url;
}

WeatherProvider::Result NetworkWeatherProvider::parse(const QByteArray& body, const QDateTime& now)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return failure(QStringLiteral("the answer is not a JSON object"));
    const QJsonObject root = document.object();
    Report report;
    QString error;

    const QJsonValue current = root.value(QStringLiteral("current"));
    if (!current.isObject()) return failure(QStringLiteral("current is missing"));
    const QJsonValue temperature = current.toObject().value(QStringLiteral("temperature_2m"));
    if (!temperature.isDouble() || !std::isfinite(temperature.toDouble())
        || temperature.toDouble() < lowestTemperatureCelsius || temperature.toDouble() > highestTemperatureCelsius)
        return failure(QStringLiteral("current temperature is missing or out of range"));
    report.temperatureCelsius = temperature.toDouble();
    const QJsonValue code = current.toObject().value(QStringLiteral("weather_code"));
    if (!code.isDouble() || code.toDouble() != std::floor(code.toDouble()) || std::abs(code.toDouble()) > 1000)
        return failure(QStringLiteral("current weather code is missing or not a whole number"));
    report.condition = conditionForCode(int(code.toDouble()));

    const QJsonValue hourly = root.value(QStringLiteral("hourly"));
    if (!hourly.isObject()) return failure(QStringLiteral("hourly is missing"));
    QList<QDateTime> hourTimes;
    QList<double> chances;
    if (!times(hourly.toObject().value(QStringLiteral("time")), "hourly time", now, &hourTimes, &error)
        || !numbers(hourly.toObject().value(QStringLiteral("precipitation_probability")),
                    "hourly precipitation probability", &chances, &error))
        return failure(error);
    if (hourTimes.size() != chances.size()) return failure(QStringLiteral("hourly lists differ in length"));
    for (qsizetype i = 0; i < chances.size(); ++i) {
        if (chances[i] < 0 || chances[i] > 100) return failure(QStringLiteral("an hourly chance is out of range"));
        report.hourly.append(Hour{hourTimes[i], chances[i] / 100.0});
    }

    const QJsonValue daily = root.value(QStringLiteral("daily"));
    if (!daily.isObject()) return failure(QStringLiteral("daily is missing"));
    QList<QDateTime> sunrises;
    QList<QDateTime> sunsets;
    if (!times(daily.toObject().value(QStringLiteral("sunrise")), "daily sunrise", now, &sunrises, &error)
        || !times(daily.toObject().value(QStringLiteral("sunset")), "daily sunset", now, &sunsets, &error))
        return failure(error);
    if (sunrises.size() != sunsets.size()) return failure(QStringLiteral("daily lists differ in length"));
    for (qsizetype i = 0; i < sunrises.size(); ++i) {
        if (!(sunrises[i] < sunsets[i])) return failure(QStringLiteral("a sunrise is not before its sunset"));
        report.daily.append(Day{sunrises[i], sunsets[i]});
    }

    Result result;
    result.report = report;
    return result;
}

void NetworkWeatherProvider::answerLater(Completion completion, const Result& result)
{
    Scheduler::main().post([self = QPointer(this), completion = std::move(completion), result] {
        if (self && completion) completion(result);
    });
}

void NetworkWeatherProvider::weather(const QGeoCoordinate& coordinate, Completion completion)
{
    if (m_endpoint.isEmpty()) {
        static bool logged = false;
        if (!logged) qCInfo(lcWeatherProvider) << "No weather service is set (ORVANE_WEATHER_URL); weather stays off";
        logged = true;
        answerLater(std::move(completion), failure(QStringLiteral("No weather service is set")));
        return;
    }
    if (!m_endpoint.isValid() || m_endpoint.scheme() != QLatin1String("https") || m_endpoint.host().isEmpty()) {
        static bool logged = false;
        if (!logged) qCWarning(lcWeatherProvider) << "The weather service address is not an HTTPS address; weather stays off";
        logged = true;
        answerLater(std::move(completion), failure(QStringLiteral("The weather service address is not HTTPS")));
        return;
    }
    if (!m_network) m_network = new QNetworkAccessManager(this);

    QNetworkRequest request(requestUrl(m_endpoint, coordinate));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("Accept", "application/json");
    if (m_tls) request.setSslConfiguration(*m_tls);

    QNetworkReply* reply = m_network->get(request);
    auto done = std::make_shared<bool>(false);
    auto deadline = std::make_shared<TaskHandle>();
    auto finish = [this, reply, done, deadline, completion](const Result& result) {
        if (*done) return;
        *done = true;
        deadline->cancel();
        if (!result.report) qCWarning(lcWeatherProvider) << "Weather request failed:" << result.error;
        reply->deleteLater();
        answerLater(completion, result);
    };
    // The transfer time-out counts silence only: an answer dripping in would be waited for without end.
    // The reply is the provider's grandchild: gone with it, and then nothing is left to answer.
    *deadline = Scheduler::main().after(deadlineSeconds, [reply = QPointer(reply), finish] {
        if (!reply) return;
        finish(failure(QStringLiteral("the answer took longer than %1 s").arg(deadlineSeconds)));
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, finish](qint64 received, qint64) {
        if (received <= maxAnswerBytes) return;
        finish(failure(QStringLiteral("the answer is too large")));
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, finish] {
        if (reply->error() != QNetworkReply::NoError) {
            // The kind of failure only: the address holds the place asked for.
            const auto kind = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()));
            finish(failure(QStringLiteral("network error %1").arg(kind)));
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            finish(failure(QStringLiteral("the service answered with status %1").arg(status)));
            return;
        }
        const QByteArray body = reply->read(maxAnswerBytes + 1);
        if (body.size() > maxAnswerBytes) {
            finish(failure(QStringLiteral("the answer is too large")));
            return;
        }
        finish(parse(body, Clock::main().now()));
    });
}
