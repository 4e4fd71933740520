#include "Orvane/Status/WeatherManager.h"

#include <QJsonDocument>
#include <QSet>

#include <cmath>
#include <limits>

namespace {
// 2001-01-01 00:00:00 UTC in seconds since the Unix epoch.
constexpr double referenceEpoch = 978307200.0;

const QSet<QString>& knownConditions()
{
    static const QSet<QString> names{
        "blizzard", "blowingDust", "blowingSnow", "breezy", "clear", "cloudy", "drizzle", "flurries",
        "foggy", "freezingDrizzle", "freezingRain", "frigid", "hail", "haze", "heavyRain", "heavySnow",
        "hot", "hurricane", "isolatedThunderstorms", "mostlyClear", "mostlyCloudy", "partlyCloudy", "rain",
        "scatteredThunderstorms", "sleet", "smoky", "snow", "strongStorms", "sunFlurries", "sunShowers",
        "thunderstorms", "tropicalStorm", "windy", "wintryMix"};
    return names;
}

// Encoding helpers: each returns false (with the reason) for what JSON cannot hold.
bool putNumber(QJsonObject& object, const char* key, double value, QString* error)
{
    if (!std::isfinite(value)) {
        if (error) *error = QStringLiteral("%1 is not a finite number").arg(QLatin1String(key));
        return false;
    }
    object.insert(QLatin1String(key), value);
    return true;
}

bool putDate(QJsonObject& object, const char* key, const QDateTime& date, QString* error)
{
    if (!date.isValid()) {
        if (error) *error = QStringLiteral("%1 is not a valid date").arg(QLatin1String(key));
        return false;
    }
    return putNumber(object, key, WeatherManager::referenceSeconds(date), error);
}

// Decoding helpers: a missing optional key (or null) is none; a wrong kind fails.
struct Reader {
    const QJsonObject& object;
    bool failed = false;

    std::optional<double> number(const char* key, bool required)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            if (required) failed = true;
            return std::nullopt;
        }
        if (!v.isDouble()) {
            failed = true;
            return std::nullopt;
        }
        return v.toDouble();
    }
    std::optional<int> integer(const char* key)
    {
        const auto n = number(key, false);
        if (!n) return std::nullopt;
        if (*n != std::floor(*n) || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
            failed = true;
            return std::nullopt;
        }
        return int(*n);
    }
    std::optional<bool> boolean(const char* key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        if (!v.isBool()) {
            failed = true;
            return std::nullopt;
        }
        return v.toBool();
    }
    std::optional<QDateTime> date(const char* key, bool required)
    {
        const auto n = number(key, required);
        if (!n) return std::nullopt;
        return WeatherManager::dateFromReferenceSeconds(*n);
    }
};
}

double WeatherManager::referenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - referenceEpoch;
}

QDateTime WeatherManager::dateFromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + referenceEpoch) * 1000.0)), Qt::UTC);
}

std::optional<QJsonObject> WeatherManager::encode(const Weather& weather, QString* error)
{
    QJsonObject object;
    if (weather.temperatureCelsius && !putNumber(object, "temperatureCelsius", *weather.temperatureCelsius, error))
        return std::nullopt;
    if (weather.condition) object.insert(QStringLiteral("condition"), *weather.condition);
    return object;
}

std::optional<QJsonObject> WeatherManager::encode(const Daylight& daylight, QString* error)
{
    QJsonObject object;
    if (!putDate(object, "sunrise", daylight.sunrise, error) || !putDate(object, "sunset", daylight.sunset, error))
        return std::nullopt;
    if (daylight.nextSunrise && !putDate(object, "nextSunrise", *daylight.nextSunrise, error)) return std::nullopt;
    if (daylight.nextSunset && !putDate(object, "nextSunset", *daylight.nextSunset, error)) return std::nullopt;
    return object;
}

std::optional<QJsonObject> WeatherManager::encode(const CachedWeather& cached, QString* error)
{
    QJsonObject object;
    const auto weather = encode(cached.weather, error);
    if (!weather) return std::nullopt;
    object.insert(QStringLiteral("weather"), *weather);
    if (cached.daylight) {
        const auto daylight = encode(*cached.daylight, error);
        if (!daylight) return std::nullopt;
        object.insert(QStringLiteral("daylight"), *daylight);
    }
    if (cached.precipitationChance) object.insert(QStringLiteral("precipitationChance"), *cached.precipitationChance);
    if (cached.isRaining) object.insert(QStringLiteral("isRaining"), *cached.isRaining);
    if (!putDate(object, "lastFetchDate", cached.lastFetchDate, error)
        || !putNumber(object, "latitude", cached.lastFetchLocation.latitude, error)
        || !putNumber(object, "longitude", cached.lastFetchLocation.longitude, error)
        || !putNumber(object, "altitude", cached.lastFetchLocation.altitude, error))
        return std::nullopt;
    return object;
}

std::optional<WeatherManager::Weather> WeatherManager::decodeWeather(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    Reader read{object};
    Weather weather;
    weather.temperatureCelsius = read.number("temperatureCelsius", false);
    const QJsonValue condition = object.value(QStringLiteral("condition"));
    if (!condition.isUndefined() && !condition.isNull()) {
        if (!condition.isString() || !knownConditions().contains(condition.toString())) return std::nullopt;
        weather.condition = condition.toString();
    }
    if (read.failed) return std::nullopt;
    return weather;
}

std::optional<WeatherManager::Daylight> WeatherManager::decodeDaylight(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    Reader read{object};
    Daylight daylight;
    const auto sunrise = read.date("sunrise", true);
    const auto sunset = read.date("sunset", true);
    daylight.nextSunrise = read.date("nextSunrise", false);
    daylight.nextSunset = read.date("nextSunset", false);
    if (read.failed || !sunrise || !sunset) return std::nullopt;
    daylight.sunrise = *sunrise;
    daylight.sunset = *sunset;
    return daylight;
}

std::optional<WeatherManager::CachedWeather> WeatherManager::decodeCachedWeather(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    Reader read{object};
    CachedWeather cached;
    const auto weather = decodeWeather(object.value(QStringLiteral("weather")));
    if (!weather) return std::nullopt;
    cached.weather = *weather;
    const QJsonValue daylight = object.value(QStringLiteral("daylight"));
    if (!daylight.isUndefined() && !daylight.isNull()) {
        cached.daylight = decodeDaylight(daylight);
        if (!cached.daylight) return std::nullopt;
    }
    cached.precipitationChance = read.integer("precipitationChance");
    cached.isRaining = read.boolean("isRaining");
    const auto lastFetchDate = read.date("lastFetchDate", true);
    const auto latitude = read.number("latitude", true);
    const auto longitude = read.number("longitude", true);
    if (read.failed || !lastFetchDate || !latitude || !longitude) return std::nullopt;
    cached.lastFetchDate = *lastFetchDate;
    // Altitude is written for completeness but a fetch location is rebuilt from
    // latitude and longitude alone.
    cached.lastFetchLocation = Location{*latitude, *longitude, 0};
    return cached;
}

std::optional<QString> WeatherManager::encodeText(const CachedWeather& cached, QString* error)
{
    const auto object = encode(cached, error);
    if (!object) return std::nullopt;
    // QJsonObject keeps its keys sorted, so the compact text has them in order.
    return QString::fromUtf8(QJsonDocument(*object).toJson(QJsonDocument::Compact));
}

std::optional<WeatherManager::CachedWeather> WeatherManager::decodeText(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return decodeCachedWeather(doc.object());
}

WeatherManager::WeatherManager(QObject* parent)
    : QObject(parent)
{
}

WeatherManager& WeatherManager::shared()
{
    static WeatherManager* manager = new WeatherManager;   // lives for the process
    return *manager;
}
