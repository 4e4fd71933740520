// Weather and wallpaper changes on the running application, driven through the
// simulated location, weather provider and wallpaper.
#include "e2e/AppProcess.h"

#include <QJsonObject>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace WeatherScene {
// Bare JSON: each test puts ORVANE_SIM_SCREENS= in front before handing it over as an environment
// entry. The left and right widths leave 1512 - 662 - 662 = 188 points between them for the notch.
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

// The default start is 09:00 UTC: day until the 16:00 sunset.
const QString kWeather = QStringLiteral(
    R"({"temperatureCelsius":21.5,"condition":"clear",)"
    R"("hourly":[{"time":"2026-01-05T08:40:00+00:00","chance":0.125},{"time":"2026-01-05T09:40:00+00:00","chance":0.9}],)"
    R"("daily":[{"sunrise":"2026-01-05T08:00:00+00:00","sunset":"2026-01-05T16:00:00+00:00"},)"
    R"({"sunrise":"2026-01-06T08:00:00+00:00","sunset":"2026-01-06T16:00:00+00:00"}]})");

// Asks the program for its state on every call, so a stored result is a snapshot that must be read
// again after each step. An absent object would come back empty, and its fields would convert to
// false, 0 or an empty string.
QJsonObject weather(AppProcess& app) { return app.state().value("weather").toObject(); }

// Each test starts a program of its own, so its counters begin at zero. Within a test the steps
// build on one another, and their order matters.
class WeatherE2ETest : public QObject {
    Q_OBJECT
private slots:
    void weatherFillsAndTurnsToNight()
    {
        // Under the German locale decimals are written with a comma, while the JSON passed in
        // keeps its points.
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens, "LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QCOMPARE(weather(app).value("authorizationStatus").toString(), "notDetermined");
        QCOMPARE(weather(app).value("hasWeather").toBool(), false);

        // Not authorised: a refresh asks nobody.
        app.call("RefreshWeather", {false});
        app.advance(0.1);
        QCOMPARE(weather(app).value("fetches").toInt(), 0);

        app.call("SetLocationAuthorization", {"authorizedAlways"});
        app.call("SetLocation", {R"({"latitude":52.52,"longitude":13.40,"altitude":34})"});
        app.call("SetWeather", {kWeather});
        app.advance(0.1);
        QCOMPARE(weather(app).value("authorizationStatus").toString(), "authorizedAlways");
        app.call("RefreshWeather", {false});
        app.advance(0.1);
        QJsonObject w = weather(app);
        QCOMPARE(w.value("hasWeather").toBool(), true);
        // The count is a running total: the refused refresh, the setters and this refresh together
        // must have led to one fetch.
        QCOMPARE(w.value("fetches").toInt(), 1);
        QCOMPARE(w.value("condition").toString(), "clear");
        QCOMPARE(w.value("conditionSymbol").toString(), "sun.max.fill");
        // At about 09:00 the 08:40 entry applies: 0.125 is 12.5 percent, rounded up to 13.
        // Choosing the 09:40 entry would give 90.
        QCOMPARE(w.value("precipitationChance").toInt(), 13);
        QCOMPARE(w.value("isRaining").toBool(), false);
        QVERIFY(w.value("temperature").isDouble());
        QCOMPARE(w.value("nextSunEvent").toObject().value("type").toString(), "sunset");

        // A fresh cache: a second refresh asks nobody.
        app.call("RefreshWeather", {true});
        app.advance(0.1);
        QCOMPARE(weather(app).value("fetches").toInt(), 1);

        // Past sunset the symbol turns to night.
        app.advance(7 * 3600.0);
        // The clock started at 09:00 and the short advances above add a little, so seven more
        // hours land just after the 16:00 sunset.
        QCOMPARE(weather(app).value("conditionSymbol").toString(), "moon.stars.fill");
        // Today's sunrise and sunset are both past, so this comes from the second daily entry,
        // 08:00 on the next day.
        QCOMPARE(weather(app).value("nextSunEvent").toObject().value("type").toString(), "sunrise");

        // A provider error keeps the last good weather.
        app.call("SetWeather", {R"({"error":"service down"})"});
        app.call("RefreshWeather", {false});   // the cache is stale by now
        app.advance(0.1);
        w = weather(app);
        // The failed request counts as well, which shows that the provider was really asked and
        // the old condition was not merely served from the cache.
        QCOMPARE(w.value("fetches").toInt(), 2);
        QCOMPARE(w.value("condition").toString(), "clear");

        // Malformed input must be refused with an error naming the offending field, down to the
        // array index. Here a chance of 2 is out of range.
        QVERIFY(app.callError("SetWeather", {R"({"hourly":[{"time":"2026-01-05T08:40:00+00:00","chance":2}]})"})
                    .contains("hourly[0].chance"));
        QVERIFY(app.callError("SetLocation", {R"({"latitude":"north","longitude":1})"}).contains("latitude"));
        QVERIFY(app.callError("SetLocationAuthorization", {"maybe"}).contains("status"));
    }

    void setWallpaperCountsAChange()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QCOMPARE(app.state().value("wallpaper").toObject().value("changes").toInt(), 0);
        app.call("SetWallpaper", {QStringLiteral("{\"color\":\"#ffffff\"}")});
        app.advance(0.1);
        QCOMPARE(app.state().value("wallpaper").toObject().value("changes").toInt(), 1);
        // The JSON text null is accepted as a wallpaper value and counts as a second change.
        app.call("SetWallpaper", {"null"});
        app.advance(0.1);
        QCOMPARE(app.state().value("wallpaper").toObject().value("changes").toInt(), 2);
        QVERIFY(app.callError("SetWallpaper", {R"({"color":"white"})"}).contains("color"));
        QVERIFY(app.callError("SetWallpaper", {R"({"png":"not base64!"})"}).contains("png"));
        app.advance(0.1);
        // Neither rejected call may move the count; the advance before this gives a late change
        // time to show.
        QCOMPARE(app.state().value("wallpaper").toObject().value("changes").toInt(), 2);
    }
};
}
using WeatherScene::WeatherE2ETest;

// The test process itself needs no GUI application object. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(WeatherE2ETest)
#include "WeatherE2ETest.moc"
