// The feature panes of the settings window on the running application, on a
// screen with a camera housing: the permission gates of the Now Playing and Lock
// Screen panes, the calendar list, the About pane's failed check, the network
// path and haptic taps the check reads and gives, and every pane pictured in
// both appearances.
#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace SettingsPanesScene {
const QString screens = QStringLiteral("ORVANE_SIM_SCREENS=[{\"uuid\":\"37D8832A-2D66-02CA-B9F7-8F30A301B230\","
                                       "\"name\":\"Built-in Display\",\"frame\":[0,0,1512,982],\"builtIn\":true,"
                                       "\"main\":true,\"notch\":{\"safeAreaTop\":38,\"leftWidth\":662,\"rightWidth\":662}}]");
// Two calendars of the simulated store, full access granted.
QString calendarStore(const QString& second)
{
    return QStringLiteral("{\"status\":\"fullAccess\",\"calendars\":[{\"id\":\"work\",\"title\":\"Work\","
                          "\"color\":\"#e0483e\",\"type\":\"calDAV\"},%1]}").arg(second);
}

QJsonObject settings(AppProcess& app) { return app.state().value("settings").toObject(); }

QJsonObject row(const QJsonObject& settings, const QString& key)
{
    for (const QJsonValue& r : settings.value("pane").toArray())
        if (r.toObject().value("key").toString() == key) return r.toObject();
    return {};
}

QString dump(const QJsonObject& object) { return QString::fromUtf8(QJsonDocument(object).toJson()); }

QPointF centre(const QJsonObject& item)
{
    const QJsonArray f = item.value("frame").toArray();
    return {f.at(0).toDouble() + f.at(2).toDouble() / 2, f.at(1).toDouble() + f.at(3).toDouble() / 2};
}

QJsonArray windowFrame(AppProcess& app)
{
    for (const QJsonValue& w : app.state().value("windows").toArray())
        if (w.toObject().value("kind").toString() == "settings") return w.toObject().value("frame").toArray();
    return {};
}

void click(AppProcess& app, const QPointF& at)
{
    app.call("Click", {at.x(), at.y(), 0});
    app.advance(0.3);
}

// Scrolls the pane until the row's control stands well inside the window (below
// its title bar); false when the row is not there at all.
bool reveal(AppProcess& app, const QString& key)
{
    const QJsonArray frame = windowFrame(app);
    const double bottom = frame.at(1).toDouble(), top = bottom + frame.at(3).toDouble();
    app.call("MovePointer", {frame.at(0).toDouble() + frame.at(2).toDouble() * 0.65, (bottom + top) / 2});
    for (int i = 0; i < 40; ++i) {
        const QJsonObject r = row(settings(app), key);
        if (r.isEmpty()) return false;
        const double y = centre(r).y();
        if (y > bottom + 40 && y < top - 80) return true;
        app.call("Scroll", {0.0, y <= bottom + 40 ? -60.0 : 60.0, QStringLiteral("none"), true});
        app.advance(0.1);
    }
    return false;
}

QJsonObject popover(AppProcess& app) { return settings(app).value("popover").toObject(); }

QString popoverButton(AppProcess& app)
{
    return popover(app).value("buttons").toArray().first().toObject().value("title").toString();
}

void write(AppProcess& app, const QString& key, const QString& json) { app.call("WriteSetting", {key, json}); }

class SettingsPanesE2ETest : public QObject {
    Q_OBJECT
private slots:
    void networkPathAndHaptics()
    {
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QVERIFY(app.state().value("haptics").isArray());
        for (const char* status : {"unsatisfied", "requiresConnection", "satisfied"}) {
            QVERIFY(app.callError("SetNetworkPath", {QString::fromLatin1(status)}).isEmpty());
            app.advance(0.1);
        }
        QVERIFY(app.callError("SetNetworkPath", {QStringLiteral("offline")}).contains("unknown status"));
        QVERIFY(app.callError("SetAppearance", {QStringLiteral("sepia")}).contains("unknown appearance"));
    }

    // Audio capture denied: the live waveform reads off and takes no input; a
    // click opens the card, which offers the settings page; granting enables it.
    void nowPlayingLiveWaveformGate()
    {
        AppProcess app({screens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetAudioCapture", {QStringLiteral(R"({"permission":"denied","grants":true})")});
        write(app, "enableNowPlaying", "true");
        write(app, "useLiveWaveform", "true");
        app.call("OpenSettings", {QStringLiteral("nowPlaying")});
        app.advance(0.5);
        QVERIFY(reveal(app, "useLiveWaveform"));
        QJsonObject waveform = row(settings(app), "useLiveWaveform");
        QVERIFY2(!waveform.isEmpty(), qPrintable(dump(settings(app))));
        QCOMPARE(waveform.value("kind").toString(), QStringLiteral("toggle"));
        QCOMPARE(waveform.value("card").toString(), QStringLiteral("main"));
        QCOMPARE(waveform.value("value").toBool(), false);
        QCOMPARE(waveform.value("enabled").toBool(), false);
        QCOMPARE(waveform.value("accessory").toString(), QStringLiteral("permissionMissing"));
        QVERIFY(settings(app).value("popover").isNull());

        click(app, centre(waveform));
        QVERIFY2(!popover(app).isEmpty(), qPrintable(dump(settings(app))));
        QVERIFY2(popover(app).value("text").toString().contains("audio capture"), qPrintable(dump(popover(app))));
        QCOMPARE(popoverButton(app), QStringLiteral("Open Settings"));
        QVERIFY(!app.screenshot("settings-nowPlaying-audioCard.png").isNull());
        // The card is opaque in either appearance, over the rows beneath it.
        app.call("SetAppearance", {QStringLiteral("dark")});
        app.advance(0.5);
        QVERIFY(!popover(app).isEmpty());
        QVERIFY(!app.screenshot("settings-nowPlaying-audioCard-dark.png").isNull());
        app.call("SetAppearance", {QStringLiteral("light")});
        app.advance(0.5);
        // The click changed nothing stored.
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("useLiveWaveform")}).toString(), QStringLiteral("true"));

        app.call("SetAudioCapture", {QStringLiteral(R"({"permission":"authorized"})")});
        app.advance(0.5);
        waveform = row(settings(app), "useLiveWaveform");
        QCOMPARE(waveform.value("enabled").toBool(), true);
        QCOMPARE(waveform.value("value").toBool(), true);
        QCOMPARE(waveform.value("accessory").toString(), QStringLiteral("permissionGranted"));
        QVERIFY(settings(app).value("popover").isNull());
        // Now the switch takes the click.
        click(app, centre(waveform));
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("useLiveWaveform")}).toString(), QStringLiteral("false"));
    }

    // Location not yet decided: the weather card asks; once location is
    // authorised the widget is on and its style picker shows.
    void lockScreenWeatherAsksThenShowsStyles()
    {
        AppProcess app({screens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        // Location as at first start: not determined, never asked.
        QCOMPARE(app.state().value("weather").toObject().value("authorizationStatus").toString(),
                 QStringLiteral("notDetermined"));
        write(app, "hasPromptedLocationPermission", "false");
        // The desktop's prompt stays open until the answer below.
        app.call("SetLocation", {QStringLiteral("{\"silent\":true}")});
        write(app, "enableLockScreen", "true");
        write(app, "allowWeatherWidgetWhenLocked", "false");
        app.call("OpenSettings", {QStringLiteral("lockScreen")});
        app.advance(0.5);
        QVERIFY2(reveal(app, "allowWeatherWidgetWhenLocked"), qPrintable(dump(settings(app))));
        QJsonObject weather = row(settings(app), "allowWeatherWidgetWhenLocked");
        QCOMPARE(weather.value("card").toString(), QStringLiteral("weatherWidget"));
        QCOMPARE(weather.value("enabled").toBool(), false);
        QCOMPARE(weather.value("accessory").toString(), QStringLiteral("permissionMissing"));
        QVERIFY(row(settings(app), "weatherStyle").isEmpty());
        // The sound rows carry their previews.
        QCOMPARE(row(settings(app), "playSoundOnLock").value("accessory").toString(), QStringLiteral("soundPreview"));
        QCOMPARE(row(settings(app), "playSoundOnUnlock").value("accessory").toString(), QStringLiteral("soundPreview"));

        click(app, centre(weather));
        QVERIFY2(!popover(app).isEmpty(), qPrintable(dump(settings(app))));
        const QString ask = popoverButton(app);
        QVERIFY2(!ask.isEmpty() && ask != QLatin1String("Open Settings"), qPrintable(ask));
        QVERIFY(!app.screenshot("settings-lockScreen-locationCard.png").isNull());
        click(app, centre(popover(app).value("buttons").toArray().first().toObject()));
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("pendingLocationPermissionTarget")}).toString(),
                 QStringLiteral("\"allowWeatherWidgetWhenLocked\""));

        app.call("SetLocationAuthorization", {QStringLiteral("authorizedAlways")});
        app.advance(0.5);
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("allowWeatherWidgetWhenLocked")}).toString(),
                 QStringLiteral("true"));
        weather = row(settings(app), "allowWeatherWidgetWhenLocked");
        QCOMPARE(weather.value("enabled").toBool(), true);
        QCOMPARE(weather.value("value").toBool(), true);
        QCOMPARE(weather.value("accessory").toString(), QStringLiteral("permissionGranted"));
        const QJsonObject styles = row(settings(app), "weatherStyle");
        QCOMPARE(styles.value("kind").toString(), QStringLiteral("picker"));
        QStringList values;
        for (const QJsonValue& segment : styles.value("segments").toArray())
            values.append(segment.toObject().value("value").toString());
        QCOMPARE(values, (QStringList{"conditions", "sun", "precipitation"}));
    }

    // Two calendars: unticking one writes it into the excluded set and takes its
    // display-mode drop-down out of use.
    void calendarUntickWritesExcludedCalendars()
    {
        AppProcess app({screens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetCalendarStore",
                 {calendarStore(QStringLiteral("{\"id\":\"home\",\"title\":\"Home\",\"color\":\"#3e7be0\",\"type\":\"local\"}"))});
        app.call("PostSystemEvent", {QStringLiteral("didBecomeActive")});   // the status is read again on activation
        write(app, "enableCalendar", "true");
        write(app, "excludedCalendars", "[]");
        app.call("OpenSettings", {QStringLiteral("calendar")});
        app.advance(0.5);
        QJsonObject s = settings(app);
        QCOMPARE(row(s, "enableCalendar").value("accessory").toString(), QStringLiteral("none"));
        QCOMPARE(row(s, "playSoundOnCalendarEvent").value("accessory").toString(), QStringLiteral("soundPreview"));
        QCOMPARE(row(s, "playHourlyChime").value("accessory").toString(), QStringLiteral("soundPreview"));
        QVERIFY2(reveal(app, "calendar:home"), qPrintable(dump(settings(app))));
        s = settings(app);
        const QJsonObject work = row(s, "calendar:work"), home = row(s, "calendar:home");
        QCOMPARE(home.value("kind").toString(), QStringLiteral("checkbox"));
        QCOMPARE(home.value("card").toString(), QStringLiteral("calendars"));
        QCOMPARE(work.value("title").toString(), QStringLiteral("Work"));
        QCOMPARE(home.value("value").toBool(), true);
        QCOMPARE(work.value("value").toBool(), true);
        QCOMPARE(row(s, "calendarDisplayMode:home").value("enabled").toBool(), true);

        click(app, centre(home));
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("excludedCalendars")}).toString(), QStringLiteral("[\"home\"]"));
        s = settings(app);
        QCOMPARE(row(s, "calendar:home").value("value").toBool(), false);
        QCOMPARE(row(s, "calendar:work").value("value").toBool(), true);
        QCOMPARE(row(s, "calendarDisplayMode:home").value("enabled").toBool(), false);
        QVERIFY(!app.screenshot("settings-calendar-excluded.png").isNull());
    }

    // Offline, a check fails: the pane keeps its title and version and shows no error;
    // half a second later the tick follows, as after a check that found nothing.
    void aboutOfflineShowsNoError()
    {
        AppProcess app({screens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        write(app, "enableHaptics", "true");
        app.call("SetNetworkPath", {QStringLiteral("unsatisfied")});
        app.call("OpenSettings", {QStringLiteral("about")});
        app.advance(0.5);
        QJsonObject s = settings(app);
        const QJsonObject button = row(s, "checkForUpdates");
        QVERIFY2(!button.isEmpty(), qPrintable(dump(s)));
        // The launch's own check already failed (no update service here): the pane
        // shows no error, only its title and the running version.
        QCOMPARE(button.value("title").toString(), QStringLiteral("Check for Updates"));
        const QString version = button.value("value").toString();
        QVERIFY2(!version.isEmpty() && version.at(0).isDigit(), qPrintable(version));
        QCOMPARE(row(s, "sendFeedback").value("kind").toString(), QStringLiteral("button"));
        QCOMPARE(row(s, "joinCommunity").value("kind").toString(), QStringLiteral("button"));
        const int tapsBefore = app.state().value("haptics").toArray().size();

        click(app, centre(button));   // 0.3 s after the press
        app.advance(0.15);
        QCOMPARE(row(settings(app), "checkForUpdates").value("enabled").toBool(), false);
        QCOMPARE(app.state().value("haptics").toArray().size(), tapsBefore);
        app.advance(0.15);
        const QJsonObject failed = row(settings(app), "checkForUpdates");
        QCOMPARE(failed.value("title").toString(), QStringLiteral("Check for Updates"));
        QCOMPARE(failed.value("value").toString(), version);
        QCOMPARE(failed.value("enabled").toBool(), true);
        QCOMPARE(app.state().value("haptics").toArray().size(), tapsBefore + 1);
        QVERIFY(!app.screenshot("settings-about-offline.png").isNull());

        // The feedback links open their fixed addresses.
        click(app, centre(row(settings(app), "sendFeedback")));
        click(app, centre(row(settings(app), "joinCommunity")));
        const QJsonArray opened = app.state().value("openedUrls").toArray();
        QVERIFY2(opened.contains(QJsonValue("https://orvane.app/faq")), qPrintable(QJsonDocument(opened).toJson()));
        QVERIFY(opened.contains(QJsonValue("https://orvane.app/community")));
    }

    // Each feature pane with its features on and its permissions granted, in
    // the light and the dark appearance.
    void everyPaneInBothAppearances()
    {
        AppProcess app({screens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.call("SetAudioCapture", {QStringLiteral(R"({"permission":"authorized"})")});
        app.call("SetLocationAuthorization", {QStringLiteral("authorizedAlways")});
        app.call("SetCalendarStore", {calendarStore(QStringLiteral(
            "{\"id\":\"birthdays\",\"title\":\"Birthdays\",\"color\":\"#8e8e93\",\"type\":\"birthday\"}"))});
        app.call("PostSystemEvent", {QStringLiteral("didBecomeActive")});
        app.call("SetFocus", {QStringLiteral(R"({"identifier":"com.example.focus.work","symbol":"briefcase.fill","name":"Work"})")});
        for (const char* key : {"enableNowPlaying", "enableFocus", "replaceWaveformDuringFocus", "enableLockScreen",
                                "allowWeatherWidgetWhenLocked", "enableCalendar", "notifyWhenTimeToLeave"})
            write(app, QString::fromLatin1(key), "true");
        for (const char* appearance : {"light", "dark"}) {
            app.call("SetAppearance", {QString::fromLatin1(appearance)});
            for (const char* tab : {"nowPlaying", "focus", "lockScreen", "calendar", "about"}) {
                app.call("OpenSettings", {QString::fromLatin1(tab)});
                app.advance(0.5);
                const QJsonObject s = settings(app);
                QCOMPARE(s.value("effectiveTab").toString(), QString::fromLatin1(tab));
                QVERIFY2(!s.value("pane").toArray().isEmpty(), tab);
                QVERIFY(!app.screenshot(QStringLiteral("settings-pane-%1-%2.png").arg(tab, appearance)).isNull());
            }
        }
        // The Focus pane lists the mode the system reported, and its sleep row carries the preview.
        app.call("OpenSettings", {QStringLiteral("focus")});
        app.advance(0.5);
        const QJsonObject s = settings(app);
        QCOMPARE(row(s, "playSoundOnSleepFocus").value("accessory").toString(), QStringLiteral("soundPreview"));
        QCOMPARE(row(s, "replaceWaveformDuringFocusModeIdentifier").value("kind").toString(), QStringLiteral("dropdown"));
        QCOMPARE(row(s, "allowVolumeWhenFocused").value("card").toString(), QStringLiteral("allowedNotifications"));
    }
};
}
using SettingsPanesScene::SettingsPanesE2ETest;

QTEST_GUILESS_MAIN(SettingsPanesE2ETest)
#include "SettingsPanesE2ETest.moc"
