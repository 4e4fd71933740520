// The weather service over the simulated location and weather provider, in
// virtual time.
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Status/WeatherManager.h"
#include "Platform/Location/LocationService.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/Urls/UrlOpener.h"
#include "Platform/WeatherProvider/WeatherProvider.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QTemporaryDir>
#include <QTest>

using W = WeatherManager;

namespace {
using Hours = QList<std::pair<QDateTime, double>>;
// Monday 10:00 UTC, the zero point from which the forecast, cache and sun times below are counted.
const QDateTime start(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc());

// Owns the simulated services and the manager that refers to them. A test scripts the services and
// settings, calls make() or authorised(), and then drives time through the scheduler; nothing here
// waits for real time.
struct Fixture {
    QTemporaryDir dir;
    ManualScheduler scheduler;
    // Tied to the scheduler, so advancing it also moves the time the manager reads.
    SettableClock clock{start, &scheduler};
    std::unique_ptr<SettingsStore> settings;
    SimulatedLocationService location;
    SimulatedWeatherProvider provider;
    SimulatedSessionEvents session;
    std::unique_ptr<DistributedNotificationCenter> distributed;
    SimulatedApplications applications;
    RecordingUrlOpener urls;
    bool locked = false;
    std::unique_ptr<WeatherManager> manager;

    Fixture()
    {
        // Puts the platform layer into simulated mode before the services that depend on it are
        // created.
        Platform::reset(Platform::Mode::simulated);
        Scheduler::setMain(&scheduler);
        settings = std::make_unique<SettingsStore>(dir.filePath("prefs.json"));
        distributed = DistributedNotificationCenter::create(Platform::Mode::simulated);
        location.setAnswer({SimulatedLocationService::Answer::Kind::position, QGeoCoordinate(48.85, 2.35), {}});
        provider.setAnswer(answer("partlyCloudy", 21.5));
    }
    ~Fixture()
    {
        // The manager goes first, while the scheduler and the services it refers to still exist.
        manager.reset();
        Scheduler::setMain(nullptr);
    }
    // Kept apart from the constructor because the manager reads stored settings when it is
    // created: a test that wants a cached weather or an earlier prompt must write it before this
    // call.
    WeatherManager& make()
    {
        // The last service is a callback that reads `locked` on each call, so a test can flip the
        // flag after the manager exists.
        manager = std::make_unique<WeatherManager>(W::Services{*settings, location, provider, session, *distributed,
                                                               applications, urls, scheduler, clock,
                                                               [this] { return locked; }});
        return *manager;
    }
    // The status changes after the manager exists, so it arrives as a change, and the scheduler
    // then runs what follows from it. The grant alone fetches no weather; tests can count fetches
    // from 0.
    WeatherManager& authorised()
    {
        make();
        location.setAuthorizationStatus(LocationService::AuthorizationStatus::authorizedAlways);
        scheduler.runUntilIdle();
        return *manager;
    }
    // Sunrise 07:00, sunset 18:00 today; tomorrow 07:01 and 18:01.
    static WeatherProvider::Result answer(const QString& condition, double celsius)
    {
        WeatherProvider::Report report;
        report.temperatureCelsius = celsius;
        report.condition = condition;
        // Hours at 09:40 and 10:40. At 10:00 the first is nearer, 20 minutes against 40, so the
        // expected chance is 30 and not 90.
        report.hourly = {{start.addSecs(-1200), 0.3}, {start.addSecs(2400), 0.9}};
        report.daily = {{start.addSecs(-3 * 3600), start.addSecs(8 * 3600)},
                        {start.addSecs(21 * 3600 + 60), start.addSecs(32 * 3600 + 60)}};
        WeatherProvider::Result result;
        result.report = report;
        return result;
    }
    // Builds a cache entry fetched `age` seconds ago; a negative age puts the fetch in the future.
    // Daylight stays unset, which matters to tests that ask for a symbol.
    W::CachedWeather cache(double age, std::optional<QString> condition = QStringLiteral("clear"),
                           QGeoCoordinate at = QGeoCoordinate(48.85, 2.35)) const
    {
        W::CachedWeather cached;
        cached.weather = {3.0, condition};
        // Goes to milliseconds so that fractions of a second survive.
        cached.lastFetchDate = clock.now().addMSecs(qint64(-age * 1000));
        cached.lastFetchLocation = {at.latitude(), at.longitude(), 0};
        return cached;
    }
};
}

class WeatherManagerTest : public QObject {
    Q_OBJECT
private slots:
    void lifetimes_data();
    void lifetimes();
    void freshness_data();
    void freshness();
    void fetchFillsStateAndCache();
    void rainLeavesNoChance();
    void refreshesShareOneFetch();
    void unauthorisedRefreshDoesNothing();
    void reuseDistance_data();
    void reuseDistance();
    void nearestHour_data();
    void nearestHour();
    void daylightTimerMovesAtSunset();
    void timeoutFailsOnlyItsOwnRequest();
    void lateLocationIsDropped();
    void permissionFollowUp();
    void wakeRefreshNeedsTheSetting();
    void symbolsAndTexts_data();
    void symbolsAndTexts();
    void daytimeEdges();
    void temperatures_data();
    void temperatures();
    void calendarPresentation();
    void weatherAppFallsBackToLink();
};

// The calendar has a fixed four hours whatever the style; conditions last 90 minutes and
// precipitation two hours. The sun style lasts until local midnight, which is 30 s away at
// 23:59:30.
void WeatherManagerTest::lifetimes_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("forCalendar");
    QTest::addColumn<QTime>("at");
    QTest::addColumn<double>("lifetime");
    QTest::newRow("calendar") << "sun" << true << QTime(23, 59, 30) << 14400.0;
    QTest::newRow("conditions") << "conditions" << false << QTime(12, 0) << 5400.0;
    QTest::newRow("precipitation") << "precipitation" << false << QTime(12, 0) << 7200.0;
    QTest::newRow("sun at 23:59:30") << "sun" << false << QTime(23, 59, 30) << 30.0;
}

void WeatherManagerTest::lifetimes()
{
    QFETCH(QString, style);
    QFETCH(bool, forCalendar);
    QFETCH(QTime, at);
    QFETCH(double, lifetime);
    Fixture f;
    // The clock gets the zone too, since the day ends at local midnight. 23:59:30 in Berlin is
    // 22:59:30 UTC on this date, so counting to UTC midnight would give 3630 s instead of 30.
    f.clock.setTimeZone(QTimeZone("Europe/Berlin"));
    f.clock.set(QDateTime(QDate(2026, 3, 2), at, QTimeZone("Europe/Berlin")));
    // The style text must be a raw value of the enum, because the optional is unwrapped without a
    // check.
    f.settings->set(SettingsKeys::weatherStyle, *enumFromRawValue<WeatherStyle>(style));
    QCOMPARE(f.make().cacheLifetime(forCalendar), lifetime);
}

// All rows are judged against a lifetime of 5400 s. The limit itself is already stale, and an
// entry without a condition is stale however young.
void WeatherManagerTest::freshness_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<bool>("hasCondition");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("a second younger") << 5399.0 << true << true;
    QTest::newRow("exactly the lifetime") << 5400.0 << true << false;
    QTest::newRow("no condition") << 10.0 << false << false;
    // Without a lower bound, an entry dated ahead of the clock would have an age below the
    // lifetime and pass as fresh.
    QTest::newRow("fetched in the future") << -60.0 << true << false;
}

void WeatherManagerTest::freshness()
{
    QFETCH(double, age);
    QFETCH(bool, hasCondition);
    QFETCH(bool, fresh);
    Fixture f;
    auto& m = f.make();
    QCOMPARE(m.isCacheFresh(f.cache(age, hasCondition ? std::optional<QString>("clear") : std::nullopt), 5400), fresh);
}

void WeatherManagerTest::fetchFillsStateAndCache()
{
    Fixture f;
    // The altitude of 812 m is there so that the stored 0 proves it was dropped and not merely
    // missing.
    f.location.setAnswer({SimulatedLocationService::Answer::Kind::position, QGeoCoordinate(48.85, 2.35, 812), {}});
    auto& m = f.authorised();
    bool done = false;
    m.refreshWeather(false, [&] { done = true; });
    f.scheduler.runUntilIdle();
    QVERIFY(done);
    QCOMPARE(m.fetches(), 1);
    QVERIFY(m.hasWeather());
    QCOMPARE(m.weather()->condition, QStringLiteral("partlyCloudy"));
    // From the 09:40 hour: 0.3 becomes 30 per cent.
    QCOMPARE(m.precipitationChance(), 30);
    QVERIFY(!m.isRaining());
    // At 10:00 today's sunrise is past, so the next one is taken from the second day of the
    // report, 07:01 tomorrow.
    QCOMPARE(m.daylight()->nextSunrise, start.addSecs(21 * 3600 + 60));
    QCOMPARE(m.conditionSymbol(), QStringLiteral("cloud.sun.fill"));
    const auto stored = f.settings->get(SettingsKeys::cachedWeather);
    QVERIFY(stored);
    QCOMPARE(stored->isRaining, false);
    QCOMPARE(stored->lastFetchLocation.altitude, 0.0);   // the height is never stored
    QCOMPARE(stored->lastFetchLocation.latitude, 48.85);

    // Fresh cache: the next refresh asks nobody.
    m.refreshWeather(false);
    f.scheduler.runUntilIdle();
    QCOMPARE(m.fetches(), 1);
    // Still one location request: the cache is checked before the location is asked for, not only
    // before the provider.
    QCOMPARE(f.location.locationRequests(), 1);
}

void WeatherManagerTest::rainLeavesNoChance()
{
    Fixture f;
    // The report still carries the 0.3 and 0.9 hours, so the missing chance below comes from the
    // condition being rain.
    f.provider.setAnswer(Fixture::answer("rain", 9));
    auto& m = f.authorised();
    m.refreshWeather(false);
    f.scheduler.runUntilIdle();
    QVERIFY(m.isRaining());
    QCOMPARE(m.precipitationChance(), std::nullopt);
}

void WeatherManagerTest::refreshesShareOneFetch()
{
    Fixture f;
    auto& m = f.authorised();
    int done = 0;
    m.refreshWeather(false, [&] { ++done; });
    m.refreshWeather(false, [&] { ++done; });
    // Set as soon as refreshWeather is called, before the scheduler runs. That is how the second
    // call knows to join the first, and both callbacks still run when the one fetch ends.
    QVERIFY(m.isFetching());
    f.scheduler.runUntilIdle();
    QCOMPARE(done, 2);
    QCOMPARE(f.provider.requests(), 1);
    QVERIFY(!m.isFetching());
}

void WeatherManagerTest::unauthorisedRefreshDoesNothing()
{
    Fixture f;
    // About 28 hours old, past the longest fixed lifetime of four hours. Old weather is still
    // shown; age only decides whether to fetch again.
    f.settings->set(SettingsKeys::cachedWeather, f.cache(99999));
    auto& m = f.make();
    QVERIFY(m.hasWeather());   // applied at creation whatever its age
    m.refreshWeather(false);
    f.scheduler.runUntilIdle();
    // The refresh stops before the location step, so an unauthorised manager does not trigger a
    // request by itself.
    QCOMPARE(f.location.locationRequests(), 0);
    QCOMPARE(m.fetches(), 0);
}

void WeatherManagerTest::reuseDistance_data()
{
    QTest::addColumn<double>("meters");
    QTest::addColumn<int>("fetches");
    // The limit is exclusive: a cache is reused below 16000 m, and at exactly 16000 m the weather
    // is fetched again.
    QTest::newRow("15999 m: the cache") << 15999.0 << 0;
    QTest::newRow("16000 m: a fetch") << 16000.0 << 1;
}

// Covers the second look at the cache, made once the location is known. The first look finds no
// cache at all, so the distance decides the outcome.
void WeatherManagerTest::reuseDistance()
{
    QFETCH(double, meters);
    QFETCH(int, fetches);
    Fixture f;
    auto& m = f.authorised();
    // The location is answered through the scheduler, which has not run yet. That gap lets the
    // write below land between request and answer.
    m.refreshWeather(false);   // no cache: asks for the location
    // Another writer leaves a fresh cache while the location is on its way.
    const QGeoCoordinate here(48.85, 2.35);
    // Only 60 s old, so age cannot rule it out; it lies the given distance due east of the
    // answered position.
    f.settings->set(SettingsKeys::cachedWeather, f.cache(60, "clear", here.atDistanceAndAzimuth(meters, 90)));
    f.scheduler.runUntilIdle();
    QCOMPARE(m.fetches(), fetches);
    // Holds in both rows: when nothing is fetched, the weather comes from the entry that was
    // written meanwhile.
    QVERIFY(m.hasWeather());
}

void WeatherManagerTest::nearestHour_data()
{
    QTest::addColumn<Hours>("hours");
    QTest::addColumn<int>("chance");
    QTest::newRow("20 minutes ago beats 40 ahead")
        << Hours{{start.addSecs(-1200), 0.2}, {start.addSecs(2400), 0.8}} << 20;
    // Both hours are 1800 s away. The first listed wins although it is the later in time, so the
    // order of the list matters and not the clock.
    QTest::newRow("a tie takes the earlier in the list")
        << Hours{{start.addSecs(1800), 0.4}, {start.addSecs(-1800), 0.6}} << 40;
    // 0.125 is exact in binary, so 12.5 is a true half and goes up to 13.
    QTest::newRow("0.125 rounds up") << Hours{{start, 0.125}} << 13;
    QTest::newRow("0.124 rounds down") << Hours{{start, 0.124}} << 12;
    // An empty list gives 0, not an empty answer.
    QTest::newRow("no hours") << Hours{} << 0;
}

void WeatherManagerTest::nearestHour()
{
    QFETCH(Hours, hours);
    QFETCH(int, chance);
    QCOMPARE(W::nearestHourChance(hours, start), chance);
}

// The symbol depends on a stored evaluation date rather than on the current time, so it changes
// only when the timer moves that date. This walks the timer over today's sunset and past
// tomorrow's events.
void WeatherManagerTest::daylightTimerMovesAtSunset()
{
    Fixture f;
    auto& m = f.authorised();
    m.refreshWeather(false);
    f.scheduler.runUntilIdle();
    QCOMPARE(m.conditionSymbol(), QStringLiteral("cloud.sun.fill"));
    QVERIFY(m.hasDaylightTimer());
    f.scheduler.advance(8 * 3600);   // 18:00:00, not yet past
    // At exactly 18:00:00 the date still stands at 10:00: the timer is set for just after the
    // event, so that the new evaluation falls clearly on its far side.
    QCOMPARE(m.daylightEvaluationDate(), start);
    f.scheduler.advance(0.1);
    // 8 h is 28800000 ms, plus the 100 ms just advanced.
    QCOMPARE(m.daylightEvaluationDate(), start.addMSecs(8 * 3600 * 1000 + 100));
    QCOMPARE(m.conditionSymbol(), QStringLiteral("cloud.moon.fill"));
    QCOMPARE(m.nextSunEvent()->type, SunType::sunrise);
    QVERIFY(m.hasDaylightTimer());   // re-armed for tomorrow's sunrise
    // Passes tomorrow's sunrise at 07:01 and sunset at 18:01. The report knows no later event, so
    // there is nothing left to arm the timer for.
    f.scheduler.advance(2 * 86400);
    QVERIFY(!m.hasDaylightTimer());   // past the last known event
    QCOMPARE(m.nextSunEvent(), std::nullopt);
}

// Each request has its own 5 s deadline. The first starts at 0 s and would expire at 5 s, the
// second starts at 3 s and expires at 8 s.
void WeatherManagerTest::timeoutFailsOnlyItsOwnRequest()
{
    Fixture f;
    auto& m = f.authorised();
    m.refreshWeather(true);   // answered at once
    f.scheduler.runUntilIdle();
    QCOMPARE(m.fetches(), 1);
    // Without this the second refresh would be answered from the first one's fresh cache and never
    // wait for a location.
    f.settings->set(SettingsKeys::cachedWeather, std::nullopt);
    // With no answer coming, only the deadline can end the request.
    f.location.setAnswer({SimulatedLocationService::Answer::Kind::silent, {}, {}});
    f.scheduler.advance(3);
    bool done = false;
    m.refreshWeather(true, [&] { done = true; });
    // Now at 5.5 s. A leftover timer of the first request would have ended the second one here.
    f.scheduler.advance(2.5);   // the first request's deadline passes
    QVERIFY(!done);
    f.scheduler.advance(2.5);   // the second's own deadline
    // At 8 s the callback runs although nothing was fetched: callers are told that the refresh is
    // over, not that it succeeded.
    QVERIFY(done);
    QCOMPARE(m.fetches(), 1);
}

void WeatherManagerTest::lateLocationIsDropped()
{
    Fixture f;
    auto& m = f.authorised();
    f.location.setAnswer({SimulatedLocationService::Answer::Kind::silent, {}, {}});
    bool done = false;
    m.refreshWeather(false, [&] { done = true; });
    f.scheduler.advance(5);
    QVERIFY(done);
    // Sends the position straight from the service after the request has timed out. With no
    // request open it must not start a fetch.
    emit f.location.didUpdateLocation(QGeoCoordinate(1, 1));
    f.scheduler.runUntilIdle();
    QCOMPARE(m.fetches(), 0);
}

// The pending target records which setting the user wanted when permission was asked for. It has
// to outlast a refusal and is used up by a grant.
void WeatherManagerTest::permissionFollowUp()
{
    Fixture f;
    auto& m = f.make();
    f.settings->set(SettingsKeys::pendingLocationPermissionTarget, LocationPermissionTarget::notifyWhenTimeToLeave);
    f.location.setAuthorizationStatus(LocationService::AuthorizationStatus::denied);
    f.scheduler.runUntilIdle();
    // A refusal counts as an answer to the prompt, but the target stays so that a later grant can
    // still complete it.
    QVERIFY(f.settings->get(SettingsKeys::hasPromptedLocationPermission));
    QCOMPARE(f.settings->get(SettingsKeys::pendingLocationPermissionTarget), LocationPermissionTarget::notifyWhenTimeToLeave);
    f.location.setAuthorizationStatus(LocationService::AuthorizationStatus::authorizedAlways);
    f.scheduler.runUntilIdle();
    QVERIFY(m.isAuthorized());
    // The grant turns on the setting named by the target, and the target is then cleared so that
    // it cannot act twice.
    QVERIFY(f.settings->get(SettingsKeys::notifyWhenTimeToLeave));
    QCOMPARE(f.settings->get(SettingsKeys::pendingLocationPermissionTarget), std::nullopt);

    // Asking through the manager stores the target and asks the service.
    Fixture g;
    auto& n = g.make();
    n.openLocationSettings(LocationPermissionTarget::showWeatherOnEmptyDay);
    // Asks the service directly; the empty URL list checked below shows that no settings page was
    // opened instead.
    QCOMPARE(g.location.authorizationRequests(), 1);
    g.scheduler.runUntilIdle();   // the scripted position grants
    QVERIFY(g.settings->get(SettingsKeys::showWeatherOnEmptyDay));
    QVERIFY(g.urls.opened.isEmpty());

    // Once asked, a new start asks again, since Linux keeps no answer.
    Fixture h;
    // Written before make(), because the manager looks at it while being created. The request
    // counted below comes from the creation alone.
    h.settings->set(SettingsKeys::hasPromptedLocationPermission, true);
    h.make();
    QCOMPARE(h.location.authorizationRequests(), 1);
}

// A fetch on waking or on the lock screen needs both the setting and a locked session. Each of the
// first two steps lacks one of them and leaves the count at 0.
void WeatherManagerTest::wakeRefreshNeedsTheSetting()
{
    Fixture f;
    auto& m = f.authorised();
    f.locked = true;
    // Going to sleep and back raises the wake event, here with the session locked but the setting
    // not yet turned on.
    f.session.setSleeping(true);
    f.session.setSleeping(false);
    f.scheduler.runUntilIdle();
    QCOMPARE(m.fetches(), 0);
    f.settings->set(SettingsKeys::allowWeatherWidgetWhenLocked, true);
    f.locked = false;
    f.distributed->post(QStringLiteral("com.apple.screenLockUIIsShown"));
    f.scheduler.runUntilIdle();
    QCOMPARE(m.fetches(), 0);   // the session is not locked
    // Only the lock state differs from the step before, so the single fetch can be put down to it.
    f.locked = true;
    f.distributed->post(QStringLiteral("com.apple.screenLockUIIsShown"));
    f.scheduler.runUntilIdle();
    QCOMPARE(m.fetches(), 1);
}

// Day or night changes the symbol of some conditions, but among these rows the text changes only
// for clear: Sunny by day, Clear by night.
void WeatherManagerTest::symbolsAndTexts_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("isDay");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("text");
    QTest::newRow("clear by day") << "clear" << true << "sun.max.fill" << "Sunny";
    QTest::newRow("clear by night") << "clear" << false << "moon.stars.fill" << "Clear";
    QTest::newRow("mostly clear by night") << "mostlyClear" << false << "moon.stars.fill" << "Mostly Clear";
    QTest::newRow("partly cloudy by night") << "partlyCloudy" << false << "cloud.moon.fill" << "Partly Cloudy";
    QTest::newRow("sun showers by day") << "sunShowers" << true << "cloud.sun.rain.fill" << "Sun Showers";
    QTest::newRow("hot") << "hot" << false << "thermometer.sun.fill" << "Hot";
    // An unknown condition still gets a readable text, split at the capital letter, beside the
    // question mark symbol.
    QTest::newRow("unknown") << "volcanicAsh" << true << "questionmark" << "Volcanic Ash";
    QTest::newRow("empty") << "" << true << "questionmark" << "";
}

void WeatherManagerTest::symbolsAndTexts()
{
    QFETCH(QString, condition);
    QFETCH(bool, isDay);
    QFETCH(QString, symbol);
    QFETCH(QString, text);
    QCOMPARE(W::conditionSymbolTable(condition, isDay), symbol);
    QCOMPARE(W::conditionText(condition, isDay), text);
}

// Two days in seconds from `start`: light from 0 to 3600 and from 86400 to 90000. Sunrise belongs
// to the day and sunset to the night.
void WeatherManagerTest::daytimeEdges()
{
    const W::Daylight d{start, start.addSecs(3600), start.addSecs(86400), start.addSecs(90000)};
    QVERIFY(W::isDaytime(start, d));                     // exactly at sunrise
    QVERIFY(!W::isDaytime(start.addSecs(3600), d));      // exactly at sunset, next sunrise known
    QVERIFY(W::isDaytime(start.addSecs(87000), d));      // tomorrow's day
    QVERIFY(!W::isDaytime(start.addSecs(90001), d));     // after tomorrow's sunset
    // One second before the first known sunrise counts as night.
    QVERIFY(!W::isDaytime(start.addSecs(-1), d));
}

void WeatherManagerTest::temperatures_data()
{
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("value");
    QTest::newRow("21.5 °C") << 21.5 << "de_DE" << 22;
    // Halves round away from zero, so -0.5 becomes -1 and not 0.
    QTest::newRow("-0.5 °C") << -0.5 << "de_DE" << -1;
    // Converted first and rounded after: 21.5 × 1.8 + 32 = 70.7, so 71. Rounding to 22 first would
    // give 71.6 and then 72.
    QTest::newRow("21.5 °C as 70.7 °F") << 21.5 << "en_US" << 71;
}

void WeatherManagerTest::temperatures()
{
    QFETCH(double, celsius);
    QFETCH(QString, locale);
    QFETCH(int, value);
    QCOMPARE(W::temperatureIn(celsius, QLocale(locale)), value);
}

void WeatherManagerTest::calendarPresentation()
{
    Fixture f;
    f.provider.setAnswer(Fixture::answer("sunShowers", 12));
    auto cached = f.cache(10, "sunShowers");
    // Light from 09:00 to 11:00 with the clock at 10:00, so the day symbol applies. The next day's
    // times may be left empty.
    cached.daylight = W::Daylight{start.addSecs(-3600), start.addSecs(3600), std::nullopt, std::nullopt};
    f.settings->set(SettingsKeys::cachedWeather, cached);
    auto& m = f.make();
    // The plain symbol comes from the cache even without permission; the calendar presentation is
    // held back until it is granted.
    QCOMPARE(m.conditionSymbol(), QStringLiteral("cloud.sun.rain.fill"));
    QCOMPARE(m.calendarConditionPresentation(), std::nullopt);   // not authorised
    f.location.setAuthorizationStatus(LocationService::AuthorizationStatus::authorizedAlways);
    f.scheduler.runUntilIdle();
    const W::CalendarConditionPresentation expected{"cloud.sun.rain.fill", "Sun Showers", true, true, true};
    QCOMPARE(m.calendarConditionPresentation(), expected);
    auto other = expected;
    // Changes a single flag, to show that equality also covers the flags and not only symbol and
    // text.
    other.hasCloud = false;
    QVERIFY(!(other == expected));

    // A condition without daylight has no symbol and no presentation.
    Fixture g;
    // cache() leaves daylight unset, so day and night cannot be told apart and no symbol is
    // chosen.
    g.settings->set(SettingsKeys::cachedWeather, g.cache(10, "clear"));
    auto& n = g.authorised();
    QCOMPARE(n.conditionSymbol(), std::nullopt);
    QCOMPARE(n.calendarConditionPresentation(), std::nullopt);
}

void WeatherManagerTest::weatherAppFallsBackToLink()
{
    Fixture f;
    auto& m = f.make();
    m.openWeatherApp();
    // With the application not installed, the link is opened instead.
    QCOMPARE(f.urls.opened, QList<QUrl>{QUrl("weather://")});
    f.applications.install(W::weatherApplication, "/usr/bin/gnome-weather");
    m.openWeatherApp();
    QCOMPARE(f.applications.launched, QStringList{W::weatherApplication});
    // Still the one link from the first call: launching the application replaces the link and does
    // not add to it.
    QCOMPARE(f.urls.opened.size(), 1);
}

QTEST_GUILESS_MAIN(WeatherManagerTest)
#include "WeatherManagerTest.moc"
