/*
 * Declares a Qt object that keeps weather state in Observable members and exposes part of it as
 * properties, so a write to a member reaches readers through its paired signal. A refresh enters
 * at refreshWeather, and the private steps for fetching, locating, applying and saving share one
 * active-fetch flag, one pending location request and one list of waiting callbacks. The cached
 * form bundles the weather, its daylight and the place and time of the fetch. Symbol, text and
 * temperature are derived on request from static helpers, not stored.
 */
#pragma once

#include "Orvane/Settings/SettingsEnums.h"
#include "Orvane/Status/CalendarConditionPresentation.h"
#include "Orvane/Status/LocationError.h"
#include "Orvane/Status/Sun.h"
#include "Orvane/Status/SunType.h"
#include "Platform/Location/LocationService.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QJsonObject>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// Forward declarations are enough because the class holds these only by reference; code that calls
// into them needs their own headers.
class Applications;
class Clock;
class DistributedNotificationCenter;
class Scheduler;
class SessionEvents;
class SettingsStore;
class UrlOpener;
class WeatherProvider;

// The application's one source of weather: finds the location, asks the
// weather provider, publishes the result, keeps the last fetch in the
// `cachedWeather` setting and reuses it while it is fresh. It also moves its
// day/night evaluation instant at each sunrise and sunset.
class WeatherManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasWeather READ hasWeather NOTIFY hasWeatherChanged)
    Q_PROPERTY(bool isRaining READ isRaining NOTIFY isRainingChanged)
    Q_PROPERTY(bool isAuthorized READ isAuthorized NOTIFY authorizationStatusChanged)
    Q_PROPERTY(QVariant precipitationChance READ precipitationChanceValue NOTIFY precipitationChanceChanged)
    Q_PROPERTY(QString conditionSymbol READ conditionSymbolText NOTIFY presentationChanged)
    Q_PROPERTY(QVariant temperatureValue READ temperatureVariant NOTIFY presentationChanged)
public:
    using Sun = ::Sun;
    using SunType = ::SunType;
    using CalendarConditionPresentation = ::CalendarConditionPresentation;
    using LocationError = ::LocationError;
    using AuthorizationStatus = LocationService::AuthorizationStatus;

    // Weather conditions keep their stored names ("mostlyClear", "rain").
    struct Weather {
        // Kept in Celsius whatever the locale; conversion happens only when a value is presented.
        std::optional<double> temperatureCelsius;
        std::optional<QString> condition;
        bool operator==(const Weather&) const = default;
    };

    // One sunrise and sunset pair is required, while the following pair may be unknown and has to
    // be checked before use.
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
        // Equality is defaulted, so two fetches at the same latitude and longitude with different
        // altitudes still compare unequal.
        double altitude = 0;
        bool operator==(const Location&) const = default;
    };

    // The optional members keep "unknown" apart from a real value: an empty precipitationChance is
    // not 0, and an empty isRaining is not false. The weather, date and location have no such
    // state.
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
    // Takes a QJsonValue, not an object, so the result of a nested lookup can be passed straight
    // in, even when the key is absent and the value is undefined.
    static std::optional<Weather> decodeWeather(const QJsonValue& value);
    static std::optional<Daylight> decodeDaylight(const QJsonValue& value);
    static std::optional<CachedWeather> decodeCachedWeather(const QJsonValue& value);

    // The stored text of a cached weather: compact JSON with sorted keys.
    static std::optional<QString> encodeText(const CachedWeather& cached, QString* error = nullptr);
    // Failure shows only as nullopt; unlike encodeText there is no reason to read.
    static std::optional<CachedWeather> decodeText(const QString& text);

    // For example, 2001-01-01 00:01:00 UTC gives 60, and Unix time 978310800 gives 3600 because
    // this epoch lies 978307200 seconds after the Unix one. Earlier dates are negative.
    static double referenceSeconds(const QDateTime& date);   // seconds since 2001-01-01 UTC
    static QDateTime dateFromReferenceSeconds(double seconds);

    // The collaborators; `isScreenLocked` is the session's screen-locked probe.
    struct Services {
        // The members down to clock are references: the manager owns none of them, and each must
        // outlive it.
        SettingsStore& settings;
        LocationService& location;
        WeatherProvider& provider;
        SessionEvents& sessionEvents;
        DistributedNotificationCenter& distributed;
        Applications& applications;
        UrlOpener& urls;
        Scheduler& scheduler;
        Clock& clock;
        // An empty std::function throws std::bad_function_call when called, and leaving this
        // member out still compiles, so always supply a probe.
        std::function<bool()> isScreenLocked;
    };
    explicit WeatherManager(Services services, QObject* parent = nullptr);
    static WeatherManager& shared();

    static constexpr double calendarConditionsTTL = 14400;
    static constexpr double locationTimeout = 5;
    // In metres, the unit QGeoCoordinate::distanceTo returns, so 16 km.
    static constexpr double reuseDistanceMeters = 16000;
    static constexpr const char* weatherApplication = "org.gnome.Weather";

    // Observable state.
    bool hasWeather() const { return m_hasWeather.value(); }
    // Hands out a reference to live state. Copy the value if it has to survive a later refresh.
    const std::optional<Weather>& weather() const { return m_weather.value(); }
    const std::optional<Daylight>& daylight() const { return m_daylight.value(); }
    QDateTime daylightEvaluationDate() const { return m_daylightEvaluationDate.value(); }
    std::optional<int> precipitationChance() const { return m_precipitationChance.value(); }
    bool isRaining() const { return m_isRaining.value(); }
    AuthorizationStatus authorizationStatus() const { return m_authorizationStatus.value(); }
    // Only authorizedAlways counts. Every other status, including the initial notDetermined, reads
    // as false.
    bool isAuthorized() const { return authorizationStatus() == AuthorizationStatus::authorizedAlways; }
    std::optional<QDateTime> lastFetchDate() const { return m_lastFetchDate; }
    int fetches() const { return m_fetches; }
    bool isFetching() const { return m_activeFetch; }
    // A handle can outlast its task, so being valid is not enough; one whose task has finished
    // does not count.
    bool hasDaylightTimer() const { return m_daylightTimer.isValid() && !m_daylightTimer.isFinished(); }

    // Refreshes when authorised; `done` runs once the refresh is over, whatever it did.
    void refreshWeather(bool forCalendar, std::function<void()> done = {});
    // Remembers which setting waits for location access and asks for access.
    void openLocationSettings(LocationPermissionTarget target);
    void openWeatherApp();
    LocationService& locationManager() { return m_location; }

    // Presentation.
    static bool isRainCondition(const QString& condition);
    static QString conditionSymbolTable(const QString& condition, bool isDay);
    static QString conditionText(const QString& condition, bool isDay);
    // Depends only on its arguments, so the caller chooses the instant and no clock is read
    // through the manager.
    static bool isDaytime(const QDateTime& instant, const Daylight& daylight);
    static std::optional<int> temperatureIn(double celsius, const QLocale& locale);
    std::optional<QString> conditionSymbol() const;
    // The default locale is looked up anew at each call, so a changed application default takes
    // effect on the next read.
    std::optional<int> temperatureValue(const QLocale& locale = QLocale()) const;
    std::optional<Sun> nextSunEvent() const;
    std::optional<CalendarConditionPresentation> calendarConditionPresentation() const;

    // Cache rules, public for their tests.
    double cacheLifetime(bool forCalendar) const;
    // The lifetime is an argument, so the answer of cacheLifetime can be passed in and each rule
    // tested alone.
    bool isCacheFresh(const CachedWeather& cached, double lifetime) const;
    // The chance of the hour nearest `now`, in whole percent (0 without hours).
    static int nearestHourChance(const QList<std::pair<QDateTime, double>>& hours, const QDateTime& now);

signals:
    // The signals from here to authorizationStatusChanged are each bound to one Observable member
    // below; change state through those members so that value and signal stay together.
    // presentationChanged has no such member and must be raised separately.
    void hasWeatherChanged();
    void weatherChanged();
    void daylightChanged();
    void daylightEvaluationDateChanged();
    void precipitationChanceChanged();
    void isRainingChanged();
    void authorizationStatusChanged();
    // Any input of the symbol or temperature changed.
    void presentationChanged();

private:
    // A LocationCompletion receives one of these even on success, so test the coordinate first.
    struct LocationFailure {
        std::optional<LocationError> locationError;
        QString message;
        QString description() const;
    };
    using LocationCompletion = std::function<void(std::optional<QGeoCoordinate>, const LocationFailure&)>;
    // The token ties an answer to its request. completeLocation takes no token, so a callback that
    // may belong to an earlier request has to be compared with this one before calling it.
    struct PendingLocation {
        quint64 token = 0;
        LocationCompletion completion;
    };

    void fetchWeather(double lifetime, std::function<void()> done);
    void requestLocation(LocationCompletion completion);
    void completeLocation(std::optional<QGeoCoordinate> coordinate, const LocationFailure& failure);
    void applyCachedWeather(const CachedWeather& cached);
    void saveWeather();
    void scheduleDaylightTimer();
    std::optional<QDateTime> nextDaylightTransition() const;
    void observeWakeAndLockScreen();
    void refreshWhileLocked();
    void authorizationDidChange();
    // Needs the earlier status as an argument because m_authorizationStatus holds only the current
    // one.
    void applyPendingLocationPermission(AuthorizationStatus previous);
    void logFailure(const LocationFailure& failure);

    // A missing symbol becomes an empty string, so readers of the property see no null.
    QString conditionSymbolText() const { return conditionSymbol().value_or(QString()); }
    QVariant temperatureVariant() const;
    QVariant precipitationChanceValue() const;

    SettingsStore& m_settings;
    LocationService& m_location;
    WeatherProvider& m_provider;
    SessionEvents& m_sessionEvents;
    DistributedNotificationCenter& m_distributed;
    Applications& m_applications;
    UrlOpener& m_urls;
    Scheduler& m_scheduler;
    Clock& m_clock;
    std::function<bool()> m_isScreenLocked;

    // Date and location are plain members, so changing them sends no signal. CachedWeather
    // requires both, so a cache entry can be built only when both are set.
    std::optional<QDateTime> m_lastFetchDate;
    std::optional<Location> m_lastFetchLocation;
    std::optional<PendingLocation> m_pendingLocation;
    quint64 m_locationTokens = 0;
    bool m_activeFetch = false;
    // Callbacks owed to callers of a refresh. Since `done` is promised whatever happens, a failed
    // fetch has to run them too.
    QList<std::function<void()>> m_fetchWaiters;
    TaskHandle m_daylightTimer;
    int m_fetches = 0;

    Observable<bool> m_hasWeather{this, &WeatherManager::hasWeatherChanged, false};
    // Notifies on every write, so storing an equal Weather still emits weatherChanged.
    Observable<std::optional<Weather>> m_weather{this, &WeatherManager::weatherChanged, std::nullopt, Notify::onEveryWrite};
    Observable<std::optional<Daylight>> m_daylight{this, &WeatherManager::daylightChanged, std::nullopt,
                                                   Notify::onEveryWrite};
    // Passing time emits nothing by itself; writing a new instant here is what tells readers that
    // day or night may have changed.
    Observable<QDateTime> m_daylightEvaluationDate{this, &WeatherManager::daylightEvaluationDateChanged};
    // Empty means no known chance, whereas 0 is a real value and also what nearestHourChance gives
    // without hours.
    Observable<std::optional<int>> m_precipitationChance{this, &WeatherManager::precipitationChanceChanged};
    // Has no unknown state, so an empty cached isRaining must be turned into true or false before
    // it is stored here.
    Observable<bool> m_isRaining{this, &WeatherManager::isRainingChanged, false};
    Observable<AuthorizationStatus> m_authorizationStatus{this, &WeatherManager::authorizationStatusChanged,
                                                          AuthorizationStatus::notDetermined};
};
