#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QTest>

// The whole walk-through on the simulated platform: Continue through every
// page, the calendar asked and granted, Accessibility waiting for the user's
// return, the introduction's Get Started ending the first launch; then a reset
// from the calendar page.
class OnboardingE2ETest : public QObject {
    Q_OBJECT

    static QJsonArray onboardingWindows(const QJsonObject& state)
    {
        QJsonArray shown;
        for (const auto& w : state.value("windows").toArray())
            if (w.toObject().value("kind").toString() == "onboarding" && w.toObject().value("visible").toBool())
                shown.append(w);
        return shown;
    }
    static QJsonObject control(const QJsonObject& state, const QString& id)
    {
        for (const auto& w : onboardingWindows(state))
            for (const auto& c : w.toObject().value("controls").toArray())
                if (c.toObject().value("id").toString() == id) return c.toObject();
        return {};
    }
    static QString page(const QJsonObject& state) { return state.value("onboarding").toObject().value("page").toString(); }

    // Clicks the named button of the shown page at its centre.
    static void press(AppProcess& app, const QString& id)
    {
        const QJsonObject button = control(app.state(), id);
        QVERIFY2(!button.isEmpty(), qPrintable("no " + id + " button"));
        const QJsonArray f = button.value("frame").toArray();
        app.call("MovePointer", {f[0].toDouble() + f[2].toDouble() / 2, f[1].toDouble() + f[3].toDouble() / 2});
        app.call("Click", {f[0].toDouble() + f[2].toDouble() / 2, f[1].toDouble() + f[3].toDouble() / 2, 0});
    }

private slots:
    void walksTheWholeChain()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=[{\"uuid\":\"5B0F7D3E-9C1A-4E2B-8D6F-1A2B3C4D5E6F\",\"name\":\"Main\","
                                       "\"frame\":[0,0,1512,982],\"builtIn\":true,\"main\":true,"
                                       "\"notch\":{\"safeAreaTop\":32,\"leftWidth\":660,\"rightWidth\":660}}]")});
        QVERIFY2(app.start(), qPrintable(app.output()));
        app.call("SetCalendarStore", {QStringLiteral("{\"status\":\"notDetermined\",\"grantOnRequest\":true,\"calendars\":[]}")});
        app.call("SetAccessibilityTrust", {false});
        app.call("SetWallpaper", {QStringLiteral("{\"color\":\"#3a5f8f\"}")});
        app.advance(1);

        const QStringList pages{"music", "browser", "calendar", "bluetooth", "accessibility"};
        for (const QString& name : pages) {
            QJsonObject state = app.state();
            QCOMPARE(page(state), name);
            QCOMPARE(onboardingWindows(state).size(), 1);
            if (name == "bluetooth") {
                app.advance(6);   // two colour steps
                QCOMPARE(app.state().value("onboarding").toObject().value("carouselIndex").toInt(), 2);
            }
            QVERIFY(!app.screenshot("onboarding-" + name + ".png").isNull());
            press(app, "continue");
            app.advance(1);
            if (name == "calendar") {
                QCOMPARE(app.call("ReadSetting", {"enableCalendar"}).toString(), QStringLiteral("true"));
                QCOMPARE(app.call("ReadSetting", {"idleActivity"}).toString(), QStringLiteral("\"calendar\""));
            }
        }
        // Not trusted: the page asked and waits for the user's return.
        QJsonObject state = app.state();
        QCOMPARE(page(state), QStringLiteral("accessibility"));
        const QJsonObject onboarding = state.value("onboarding").toObject();
        QVERIFY(onboarding.value("isWaitingForAccessibilityReturn").toBool());
        QCOMPARE(onboarding.value("requests").toObject().value("accessibility").toInt(), 1);
        QCOMPARE(onboarding.value("requests").toObject().value("calendar").toInt(), 1);
        QCOMPARE(onboarding.value("requests").toObject().value("bluetooth").toInt(), 1);
        QVERIFY(!control(state, "continue").value("enabled").toBool());
        QVERIFY(!app.screenshot("onboarding-accessibility-waiting.png").isNull());
        app.advance(3);
        QCOMPARE(page(app.state()), QStringLiteral("accessibility"));
        app.call("ActivateApplication", {QStringLiteral("com.pruvelkaston.Orvane")});
        app.advance(1);
        QCOMPARE(page(app.state()), QStringLiteral("intro"));

        // The introduction enters, then lights up under the pointer.
        app.advance(2);
        state = app.state();
        for (const auto& flag : state.value("onboarding").toObject().value("entered").toArray()) QVERIFY(flag.toBool());
        QVERIFY(!app.screenshot("onboarding-intro.png").isNull());
        const QJsonObject button = control(state, "getStarted");
        QVERIFY(!button.isEmpty());
        const QJsonArray f = button.value("frame").toArray();
        // The header sits well above the button: its icon is near the window's top.
        const QJsonArray window = onboardingWindows(state).first().toObject().value("frame").toArray();
        const double headerY = window[1].toDouble() + window[3].toDouble() - 24 - 100;
        app.call("MovePointer", {f[0].toDouble() + f[2].toDouble() / 2, headerY});
        app.advance(1);
        QVERIFY(app.state().value("onboarding").toObject().value("isHovering").toBool());
        QVERIFY(!app.screenshot("onboarding-intro-hovered.png").isNull());

        press(app, "getStarted");
        app.advance(3);
        state = app.state();
        QCOMPARE(state.value("isFirstLaunch").toBool(), false);
        QCOMPARE(onboardingWindows(state).size(), 0);
        QVERIFY(!state.value("notches").toArray().isEmpty());

        // A reset from the calendar page leaves only the music page.
        app.call("RunCommand", {QStringLiteral("resetOnboarding")});
        app.advance(1);
        QCOMPARE(page(app.state()), QStringLiteral("music"));
        press(app, "continue");
        app.advance(1);
        press(app, "continue");
        app.advance(1);
        QCOMPARE(page(app.state()), QStringLiteral("calendar"));
        app.call("RunCommand", {QStringLiteral("resetOnboarding")});
        app.advance(1);
        state = app.state();
        QCOMPARE(onboardingWindows(state).size(), 1);
        QCOMPARE(page(state), QStringLiteral("music"));
        QVERIFY(!app.callError("RunCommand", {QStringLiteral("reboot")}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(OnboardingE2ETest)
#include "OnboardingE2ETest.moc"
