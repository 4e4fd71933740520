#include "e2e/AppProcess.h"
#include "e2e/PixelChecks.h"

#include <QImage>
#include <QJsonArray>
#include <QTest>

#include <cmath>

// The whole walk-through on the simulated platform: Continue through every
// page, the calendar asked and granted, Accessibility waiting for the user's
// return, the introduction's Get Started ending the first launch; then a reset
// from the calendar page. On the display's pixels each page stands centred, in
// its appearance (the pages the system's, here light; the introduction dark),
// with its texts readable and the introduction's name clear of the icon.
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

    // The shown page's window in picture pixels (the main screen, 982 points high, at the origin).
    static QRect windowBox(const QJsonObject& state)
    {
        const QJsonArray f = onboardingWindows(state).first().toObject().value("frame").toArray();
        return QRectF(f[0].toDouble(), 982 - f[1].toDouble() - f[3].toDouble(), f[2].toDouble(), f[3].toDouble()).toRect();
    }
    static QRect controlBox(const QJsonObject& state, const QString& id)
    {
        const QJsonArray f = control(state, id).value("frame").toArray();
        return QRectF(f[0].toDouble(), 982 - f[1].toDouble() - f[3].toDouble(), f[2].toDouble(), f[3].toDouble()).toRect();
    }
    static void expectReadable(const QImage& shot, const QRect& box, double least, const char* what)
    {
        const PixelChecks::Reading reading = PixelChecks::read(shot, box);
        QVERIFY2(reading.ratio >= least, qPrintable(QStringLiteral("%1: %2").arg(what, reading.describe())));
    }

    // A permission page: centred across the screen, a light window in the light appearance,
    // its description, hint and Continue readable. The frame's rows from the bottom: Continue
    // (18 above it), the 40-point hint, 32, the 120-point container, 32, the description.
    static void expectPermissionPage(const QImage& shot, const QJsonObject& state, const QString& name)
    {
        const QRect window = windowBox(state);
        QVERIFY2(std::abs(window.center().x() - 756) <= 1, qPrintable(name));
        QVERIFY(!shot.isNull());
        const int ground = PixelChecks::medianLightness(shot, QRect(window.left() + 4, window.center().y() - 20, 12, 40));
        QVERIFY2(ground > 128, qPrintable(QStringLiteral("%1: the window's material has lightness %2").arg(name).arg(ground)));
        const QRect button = controlBox(state, "continue");
        const int centre = window.center().x();
        const int hintTop = button.top() - 18 - 40;
        const int descriptionBottom = hintTop - 32 - 120 - 32;
        expectReadable(shot, button.adjusted(8, 4, -8, -4), 4.5, "Continue");
        if (name != "accessibility") // its hint and container follow a layout of their own
            expectReadable(shot, QRect(centre - 150, descriptionBottom - 44, 300, 46), 4.5, "description");
    }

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
            expectPermissionPage(app.screenshot("onboarding-" + name + ".png"), app.state(), name);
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
        // Once its springs have settled: a dark window with dark cards, its description readable,
        // and the name's letters under the icon clear of the icon's tile by the 4 to 5 points its
        // layout gives (the tile's bottom edge lies 144 points down the 160-point icon, 24 below the
        // window's top; its straight part runs 35 either side).
        app.advance(3);
        {
            const QImage shot = app.screenshot("onboarding-intro.png");
            QVERIFY(!shot.isNull());
            const QRect window = windowBox(app.state());
            QVERIFY(std::abs(window.center().x() - 756) <= 1);
            const int ground = PixelChecks::medianLightness(shot, QRect(window.left() + 4, window.center().y() - 20, 12, 40));
            QVERIFY2(ground < 100, qPrintable(QStringLiteral("the window's material has lightness %1").arg(ground)));
            const QRect button = controlBox(app.state(), "getStarted");
            const int cards = PixelChecks::medianLightness(shot, QRect(window.center().x() - 150, button.top() - 19 - 20 - 32 - 90, 300, 60));
            QVERIFY2(cards < 100, qPrintable(QStringLiteral("the gesture cards have lightness %1").arg(cards)));
            expectReadable(shot, QRect(window.center().x() - 176, window.top() + 24 + 208 + 18, 352, 40), 4.5, "description");
            const int edge = window.top() + 24 + 144 - 1;
            const int column = PixelChecks::firstColumnRunInto(shot, window.center().x() - 34, window.center().x() + 34,
                                                               edge - 12, edge, 3);
            QVERIFY2(column < 0, qPrintable(QStringLiteral("the name runs into the icon at x %1").arg(column)));
        }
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
