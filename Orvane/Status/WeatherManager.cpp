#include "Orvane/Status/WeatherManager.h"

#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/Urls/UrlOpener.h"
#include "Platform/WeatherProvider/WeatherProvider.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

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

// The manager

Q_LOGGING_CATEGORY(lcWeather, "com.pruvelkaston.Orvane.WeatherManager")

namespace {
struct ConditionSymbol {
    const char* condition;
    const char* day;
    const char* night;   // null: as by day
};
constexpr ConditionSymbol conditionSymbols[] = {
    {"blizzard", "cloud.snow.fill", nullptr},
    {"blowingDust", "sun.dust.fill", "moon.dust.fill"},
    {"blowingSnow", "wind.snow", nullptr},
    {"breezy", "wind", nullptr},
    {"clear", "sun.max.fill", "moon.stars.fill"},
    {"cloudy", "cloud.fill", nullptr},
    {"drizzle", "cloud.drizzle.fill", nullptr},
    {"flurries", "cloud.snow.fill", nullptr},
    {"foggy", "cloud.fog.fill", nullptr},
    {"freezingDrizzle", "cloud.sleet.fill", nullptr},
    {"freezingRain", "cloud.sleet.fill", nullptr},
    {"frigid", "thermometer.snowflake", nullptr},
    {"hail", "cloud.hail.fill", nullptr},
    {"haze", "sun.haze.fill", "moon.haze.fill"},
    {"heavyRain", "cloud.heavyrain.fill", nullptr},
    {"heavySnow", "cloud.snow.fill", nullptr},
    {"hot", "thermometer.sun.fill", nullptr},
    {"hurricane", "hurricane", nullptr},
    {"isolatedThunderstorms", "cloud.sun.bolt.fill", "cloud.moon.bolt.fill"},
    {"mostlyClear", "sun.max.fill", "moon.stars.fill"},
    {"mostlyCloudy", "cloud.fill", nullptr},
    {"partlyCloudy", "cloud.sun.fill", "cloud.moon.fill"},
    {"rain", "cloud.rain.fill", nullptr},
    {"scatteredThunderstorms", "cloud.bolt.rain.fill", nullptr},
    {"sleet", "cloud.sleet.fill", nullptr},
    {"smoky", "smoke.fill", nullptr},
    {"snow", "cloud.snow.fill", nullptr},
    {"strongStorms", "cloud.bolt.rain.fill", nullptr},
    {"sunFlurries", "cloud.snow.fill", nullptr},
    {"sunShowers", "cloud.sun.rain.fill", "cloud.moon.rain.fill"},
    {"thunderstorms", "cloud.bolt.rain.fill", nullptr},
    {"tropicalStorm", "tropicalstorm", nullptr},
    {"windy", "wind", nullptr},
    {"wintryMix", "cloud.sleet.fill", nullptr},
};

double secondsBetween(const QDateTime& from, const QDateTime& to) { return double(from.msecsTo(to)) / 1000.0; }
}

QString WeatherManager::LocationFailure::description() const
{
    return locationError ? LocationErrors::errorDescription(*locationError) : message;
}

WeatherManager::WeatherManager(Services services, QObject* parent)
    : QObject(parent)
    , m_settings(services.settings)
    , m_location(services.location)
    , m_provider(services.provider)
    , m_sessionEvents(services.sessionEvents)
    , m_distributed(services.distributed)
    , m_applications(services.applications)
    , m_urls(services.urls)
    , m_scheduler(services.scheduler)
    , m_clock(services.clock)
    , m_isScreenLocked(std::move(services.isScreenLocked))
{
    m_daylightEvaluationDate = m_clock.now();
    for (auto signal : {&WeatherManager::weatherChanged, &WeatherManager::daylightChanged,
                        &WeatherManager::daylightEvaluationDateChanged})
        connect(this, signal, this, &WeatherManager::presentationChanged);

    connect(&m_location, &LocationService::authorizationDidChange, this, [this] {
        m_scheduler.post([self = QPointer(this)] {
            if (self) self->authorizationDidChange();
        });
    });
    connect(&m_location, &LocationService::didUpdateLocation, this, [this](const QGeoCoordinate& coordinate) {
        // A position that arrives while nothing waits (after a time-out) is dropped.
        if (m_pendingLocation) completeLocation(coordinate, {});
    });
    connect(&m_location, &LocationService::didFail, this, [this](LocationService::Error error) {
        if (!m_pendingLocation) return;
        completeLocation(std::nullopt,
                         LocationFailure{std::nullopt, error == LocationService::Error::denied
                                                           ? QStringLiteral("Location access was refused.")
                                                           : QStringLiteral("No location is available.")});
    });
    m_authorizationStatus = m_location.authorizationStatus();

    if (const auto cached = m_settings.get(SettingsKeys::cachedWeather)) applyCachedWeather(*cached);
    observeWakeAndLockScreen();

    // Linux keeps no answer between runs: once the user was asked, ask again.
    if (m_settings.get(SettingsKeys::hasPromptedLocationPermission)) m_location.requestWhenInUseAuthorization();
}

WeatherManager& WeatherManager::shared()
{
    auto& platform = Platform::current();
    static WeatherManager* manager = new WeatherManager(Services{
        SettingsStore::shared(), platform.get<LocationService>(), platform.get<WeatherProvider>(),
        platform.get<SessionEvents>(), platform.get<DistributedNotificationCenter>(), platform.get<Applications>(),
        platform.get<UrlOpener>(), Scheduler::main(), Clock::main(),
        [] { return LockManager::isSessionLocked(); }});   // lives for the process
    return *manager;
}

// Cache

double WeatherManager::cacheLifetime(bool forCalendar) const
{
    if (forCalendar) return calendarConditionsTTL;
    switch (m_settings.get(SettingsKeys::weatherStyle)) {
    case WeatherStyle::conditions: return 5400;
    case WeatherStyle::precipitation: return 7200;
    case WeatherStyle::sun: {
        const QDateTime now = m_clock.now().toTimeZone(m_clock.timeZone());
        const QDateTime tomorrow = QDateTime(now.date().addDays(1), QTime(0, 0), m_clock.timeZone());
        if (!tomorrow.isValid()) return 21600;
        return secondsBetween(now, tomorrow);
    }
    }
    return 5400;
}

bool WeatherManager::isCacheFresh(const CachedWeather& cached, double lifetime) const
{
    if (!cached.weather.condition) return false;
    const double age = secondsBetween(cached.lastFetchDate, m_clock.now());
    // A fetch date in the future comes from a clock set back; it proves nothing about age.
    if (age < 0) return false;
    return age < lifetime;
}

void WeatherManager::applyCachedWeather(const CachedWeather& cached)
{
    m_weather = std::optional<Weather>(cached.weather);
    m_daylight = cached.daylight;
    m_precipitationChance = cached.precipitationChance;
    m_isRaining = cached.isRaining ? *cached.isRaining
                                   : (cached.weather.condition && isRainCondition(*cached.weather.condition));
    m_lastFetchDate = cached.lastFetchDate;
    m_lastFetchLocation = cached.lastFetchLocation;
    m_hasWeather = true;
    m_daylightEvaluationDate = m_clock.now();
    scheduleDaylightTimer();
}

void WeatherManager::saveWeather()
{
    if (!m_weather.value() || !m_lastFetchDate || !m_lastFetchLocation) return;
    CachedWeather cached;
    cached.weather = *m_weather.value();
    cached.daylight = m_daylight.value();
    cached.precipitationChance = m_precipitationChance.value();
    cached.isRaining = m_isRaining.value();
    cached.lastFetchDate = *m_lastFetchDate;
    // The height of the machine is nobody's business and never read back.
    cached.lastFetchLocation = Location{m_lastFetchLocation->latitude, m_lastFetchLocation->longitude, 0};
    m_settings.set(SettingsKeys::cachedWeather, cached);
}

// Refresh and fetch

void WeatherManager::refreshWeather(bool forCalendar, std::function<void()> done)
{
    auto finish = [&done] {
        if (done) done();
    };
    if (!isAuthorized()) return finish();
    const double lifetime = cacheLifetime(forCalendar);
    if (const auto cached = m_settings.get(SettingsKeys::cachedWeather)) {
        applyCachedWeather(*cached);
        if (isCacheFresh(*cached, lifetime)) return finish();
    }
    if (m_activeFetch) {
        if (done) m_fetchWaiters.append(std::move(done));
        return;
    }
    m_activeFetch = true;
    fetchWeather(lifetime, [self = QPointer(this), done = std::move(done)] {
        if (!self) return;
        self->m_activeFetch = false;
        const auto waiters = std::exchange(self->m_fetchWaiters, {});
        for (const auto& waiter : waiters) waiter();
        if (done) done();
    });
}

void WeatherManager::fetchWeather(double lifetime, std::function<void()> done)
{
    requestLocation([this, lifetime, done](std::optional<QGeoCoordinate> coordinate, const LocationFailure& failure) {
        if (!coordinate) {
            logFailure(failure);
            return done();
        }
        if (const auto cached = m_settings.get(SettingsKeys::cachedWeather)) {
            const QGeoCoordinate fetchedAt(cached->lastFetchLocation.latitude, cached->lastFetchLocation.longitude);
            if (isCacheFresh(*cached, lifetime) && fetchedAt.isValid()
                && coordinate->distanceTo(fetchedAt) < reuseDistanceMeters) {
                applyCachedWeather(*cached);
                return done();
            }
        }
        ++m_fetches;
        const QGeoCoordinate location = *coordinate;
        m_provider.weather(location, [self = QPointer(this), location, done](const WeatherProvider::Result& result) {
            if (!self) return;
            if (!result.report) {
                qCWarning(lcWeather).noquote() << "Error fetching weather:" << result.error;
                return done();
            }
            const auto& report = *result.report;
            const QDateTime now = self->m_clock.now();
            const bool raining = report.condition && isRainCondition(*report.condition);
            self->m_isRaining = raining;
            self->m_weather = std::optional<Weather>(Weather{report.temperatureCelsius, report.condition});
            std::optional<Daylight> daylight;
            if (!report.daily.isEmpty() && report.daily.first().sunrise && report.daily.first().sunset) {
                Daylight d{*report.daily.first().sunrise, *report.daily.first().sunset, std::nullopt, std::nullopt};
                if (report.daily.size() > 1) {
                    d.nextSunrise = report.daily.at(1).sunrise;
                    d.nextSunset = report.daily.at(1).sunset;
                }
                daylight = d;
            }
            self->m_daylight = daylight;
            if (raining) {
                self->m_precipitationChance = std::nullopt;
            } else {
                QList<std::pair<QDateTime, double>> hours;
                for (const auto& hour : report.hourly) hours.append({hour.time, hour.chance});
                self->m_precipitationChance = nearestHourChance(hours, now);
            }
            self->m_lastFetchDate = now;
            self->m_lastFetchLocation = Location{location.latitude(), location.longitude(), 0};
            self->m_hasWeather = true;
            self->m_daylightEvaluationDate = now;
            self->saveWeather();
            self->scheduleDaylightTimer();
            done();
        });
    });
}

int WeatherManager::nearestHourChance(const QList<std::pair<QDateTime, double>>& hours, const QDateTime& now)
{
    if (hours.isEmpty()) return 0;
    qsizetype nearest = 0;
    qint64 best = std::abs(now.msecsTo(hours.first().first));
    for (qsizetype i = 1; i < hours.size(); ++i) {
        const qint64 distance = std::abs(now.msecsTo(hours.at(i).first));
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return int(std::round(hours.at(nearest).second * 100.0));
}

void WeatherManager::logFailure(const LocationFailure& failure)
{
    if (failure.locationError)
        qCWarning(lcWeather).noquote() << "Location fetch aborted:" << failure.description();
    else
        qCWarning(lcWeather).noquote() << "Error fetching weather:" << failure.description();
}

// Location request

void WeatherManager::requestLocation(LocationCompletion completion)
{
    if (!m_location.locationServicesEnabled())
        return completion(std::nullopt, LocationFailure{LocationError::servicesDisabled, {}});
    if (!isAuthorized()) return completion(std::nullopt, LocationFailure{LocationError::notAuthorized, {}});
    if (m_pendingLocation) {
        const auto earlier = std::exchange(m_pendingLocation, std::nullopt);
        earlier->completion(std::nullopt,
                            LocationFailure{std::nullopt, QStringLiteral("The operation couldn't be completed. (LocationError error 1.)")});
    }
    const quint64 token = ++m_locationTokens;
    m_pendingLocation = PendingLocation{token, std::move(completion)};
    m_location.requestLocation();
    // Each request's deadline fails that request only, never a newer one that took its place.
    m_scheduler.after(locationTimeout, [self = QPointer(this), token] {
        if (!self || !self->m_pendingLocation || self->m_pendingLocation->token != token) return;
        self->completeLocation(std::nullopt, LocationFailure{LocationError::timeout, {}});
    });
}

void WeatherManager::completeLocation(std::optional<QGeoCoordinate> coordinate, const LocationFailure& failure)
{
    const auto pending = std::exchange(m_pendingLocation, std::nullopt);
    if (pending) pending->completion(coordinate, failure);
}

// Daylight timer

std::optional<QDateTime> WeatherManager::nextDaylightTransition() const
{
    const auto& daylight = m_daylight.value();
    if (!daylight) return std::nullopt;
    const QDateTime after = m_daylightEvaluationDate.value();
    std::optional<QDateTime> earliest;
    for (const auto& event : {std::optional<QDateTime>(daylight->sunrise), std::optional<QDateTime>(daylight->sunset),
                              daylight->nextSunrise, daylight->nextSunset}) {
        if (!event || !event->isValid() || !(*event > after)) continue;
        if (!earliest || *event < *earliest) earliest = event;
    }
    return earliest;
}

void WeatherManager::scheduleDaylightTimer()
{
    m_daylightTimer.cancel();
    m_daylightTimer = {};
    const auto next = nextDaylightTransition();
    if (!next) return;
    const double delay = secondsBetween(m_clock.now(), *next);
    if (delay <= 0) return;
    m_daylightTimer = m_scheduler.after(delay + 0.1, [self = QPointer(this)] {
        if (!self) return;
        self->m_daylightEvaluationDate = self->m_clock.now();
        self->scheduleDaylightTimer();
    });
}

// Wake, lock screen and permission

void WeatherManager::observeWakeAndLockScreen()
{
    connect(&m_sessionEvents, &SessionEvents::didWake, this, &WeatherManager::refreshWhileLocked);
    connect(&m_distributed, &DistributedNotificationCenter::received, this, [this](const QString& name) {
        if (name == QLatin1String("com.apple.screenLockUIIsShown")) refreshWhileLocked();
    });
}

void WeatherManager::refreshWhileLocked()
{
    if (!m_settings.get(SettingsKeys::allowWeatherWidgetWhenLocked)) return;
    if (!isAuthorized()) return;
    if (!m_isScreenLocked || !m_isScreenLocked()) return;
    m_scheduler.post([self = QPointer(this)] {
        if (self) self->refreshWeather(false);
    });
}

void WeatherManager::openLocationSettings(LocationPermissionTarget target)
{
    m_settings.set(SettingsKeys::pendingLocationPermissionTarget, target);
    // There is no settings page to send the user to; asking brings up the desktop's own prompt.
    m_location.requestWhenInUseAuthorization();
}

void WeatherManager::authorizationDidChange()
{
    m_settings.set(SettingsKeys::hasPromptedLocationPermission, true);
    const AuthorizationStatus previous = m_authorizationStatus.value();
    m_authorizationStatus = m_location.authorizationStatus();
    applyPendingLocationPermission(previous);
}

void WeatherManager::applyPendingLocationPermission(AuthorizationStatus previous)
{
    if (!isAuthorized() || previous == AuthorizationStatus::authorizedAlways) return;
    if (const auto target = m_settings.get(SettingsKeys::pendingLocationPermissionTarget)) {
        switch (*target) {
        case LocationPermissionTarget::showWeatherOnEmptyDay: m_settings.set(SettingsKeys::showWeatherOnEmptyDay, true); break;
        case LocationPermissionTarget::notifyWhenTimeToLeave: m_settings.set(SettingsKeys::notifyWhenTimeToLeave, true); break;
        case LocationPermissionTarget::allowWeatherWidgetWhenLocked:
            m_settings.set(SettingsKeys::allowWeatherWidgetWhenLocked, true);
            break;
        }
    }
    m_settings.set(SettingsKeys::pendingLocationPermissionTarget, std::nullopt);
}

// Presentation

bool WeatherManager::isRainCondition(const QString& condition)
{
    static const QSet<QString> rain{"blizzard",     "drizzle",     "flurries",  "freezingRain",
                                    "heavyRain",    "isolatedThunderstorms",    "rain",
                                    "scatteredThunderstorms",     "sleet",      "snow",
                                    "strongStorms", "sunFlurries", "sunShowers", "thunderstorms",
                                    "wintryMix"};
    return rain.contains(condition);
}

QString WeatherManager::conditionSymbolTable(const QString& condition, bool isDay)
{
    for (const auto& entry : conditionSymbols) {
        if (condition != QLatin1String(entry.condition)) continue;
        return QString::fromLatin1(isDay || !entry.night ? entry.day : entry.night);
    }
    return QStringLiteral("questionmark");
}

QString WeatherManager::conditionText(const QString& condition, bool isDay)
{
    if (condition == QLatin1String("clear")) return isDay ? QStringLiteral("Sunny") : QStringLiteral("Clear");
    if (condition == QLatin1String("mostlyClear"))
        return isDay ? QStringLiteral("Mostly Sunny") : QStringLiteral("Mostly Clear");
    static const QRegularExpression wordBreak(QStringLiteral("([a-z])([A-Z])"));
    QString text = condition;
    text.replace(wordBreak, QStringLiteral("\\1 \\2"));
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

bool WeatherManager::isDaytime(const QDateTime& t, const Daylight& d)
{
    if (t < d.sunrise) return false;
    if (t < d.sunset) return true;
    if (d.nextSunrise && t < *d.nextSunrise) return false;
    if (d.nextSunset) return t < *d.nextSunset;
    return false;
}

std::optional<QString> WeatherManager::conditionSymbol() const
{
    const auto& weather = m_weather.value();
    const auto& daylight = m_daylight.value();
    if (!weather || !weather->condition || !daylight) return std::nullopt;
    return conditionSymbolTable(*weather->condition, isDaytime(m_daylightEvaluationDate.value(), *daylight));
}

std::optional<int> WeatherManager::temperatureIn(double celsius, const QLocale& locale)
{
    if (!std::isfinite(celsius)) return std::nullopt;
    const bool fahrenheit = locale.measurementSystem() == QLocale::ImperialUSSystem;
    const double value = fahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius;
    return int(std::round(value));   // halves away from zero
}

std::optional<int> WeatherManager::temperatureValue(const QLocale& locale) const
{
    const auto& weather = m_weather.value();
    if (!weather || !weather->temperatureCelsius) return std::nullopt;
    return temperatureIn(*weather->temperatureCelsius, locale);
}

std::optional<Sun> WeatherManager::nextSunEvent() const
{
    const auto& d = m_daylight.value();
    if (!d) return std::nullopt;
    const QDateTime t = m_daylightEvaluationDate.value();
    if (t < d->sunrise) return Sun{SunType::sunrise, d->sunrise};
    if (t < d->sunset) return Sun{SunType::sunset, d->sunset};
    if (d->nextSunrise && t < *d->nextSunrise) return Sun{SunType::sunrise, *d->nextSunrise};
    if (d->nextSunset && t < *d->nextSunset) return Sun{SunType::sunset, *d->nextSunset};
    return std::nullopt;
}

std::optional<CalendarConditionPresentation> WeatherManager::calendarConditionPresentation() const
{
    if (!isAuthorized() || !hasWeather()) return std::nullopt;
    const auto symbol = conditionSymbol();
    if (!symbol) return std::nullopt;
    const QString condition = *m_weather.value()->condition;
    const bool isDay = isDaytime(m_daylightEvaluationDate.value(), *m_daylight.value());
    return CalendarConditionPresentation{*symbol, conditionText(condition, isDay), symbol->contains(QLatin1String("sun")),
                                         isRainCondition(condition), symbol->contains(QLatin1String("cloud"))};
}

void WeatherManager::openWeatherApp()
{
    const QString weatherApp = QString::fromLatin1(weatherApplication);
    if (m_applications.applicationPath(weatherApp) && m_applications.launch(weatherApp)) return;
    m_urls.open(QUrl(QStringLiteral("weather://")));
}

QVariant WeatherManager::temperatureVariant() const
{
    const auto value = temperatureValue();
    return value ? QVariant(*value) : QVariant();
}

QVariant WeatherManager::precipitationChanceValue() const
{
    const auto value = m_precipitationChance.value();
    return value ? QVariant(*value) : QVariant();
}
