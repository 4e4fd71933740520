#include "../App/ShellFixture.h"

#include "Orvane/App/AppCommands.h"
#include "Orvane/App/AppEngine.h"
#include "Orvane/App/ModalControllers.h"
#include "Orvane/Onboarding/BluetoothViewModel.h"
#include "Orvane/Onboarding/CalendarPermissionViewModel.h"
#include "Orvane/Onboarding/OnboardingTargets.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/Urls/UrlOpener.h"

#include <QQmlComponent>
#include <QTest>

namespace {
struct Chain {
    const char* name;
    OnboardingPageController* controller;
};
QList<Chain> chain()
{
    return {{"music", &MusicController::shared()},       {"browser", &BrowserController::shared()},
            {"calendar", &CalendarController::shared()}, {"bluetooth", &BluetoothController::shared()},
            {"accessibility", &AccessibilityController::shared()}, {"intro", &IntroController::shared()}};
}
QStringList openPages()
{
    QStringList open;
    for (const Chain& c : chain())
        if (c.controller->windowController()) open.append(QString::fromLatin1(c.name));
    return open;
}
void closeAll()
{
    for (const Chain& c : chain()) c.controller->closeWindow();
}
}

// One platform for the whole run: the shared models the pages reach (calendar,
// connectivity, notch) keep the services they were made with.
class OnboardingChainTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> m_fixture;

private slots:
    void initTestCase() { m_fixture = std::make_unique<ShellFixture>(); }
    void cleanupTestCase()
    {
        closeAll();
        m_fixture.reset();
    }

    // Every page and the wallpaper preview load (a page that fails to load leaves the chain with no window).
    void pagesLoad()
    {
        for (const char* file : {"Onboarding/MusicView.qml", "Onboarding/BrowserView.qml",
                                 "Onboarding/CalendarPermissionView.qml", "Onboarding/BluetoothView.qml",
                                 "Onboarding/AccessibilityView.qml", "Onboarding/IntroView.qml",
                                 "SettingsWindow/PreviewContainer.qml", "SettingsWindow/PreviewWallpaperBackground.qml",
                                 "Updates/AmbianceParticles.qml"}) {
            QQmlComponent component(&AppEngine::qml(), QUrl(QStringLiteral("qrc:/Orvane/") + file));
            QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        }
    }

    void targetsFollowTheInstalledSet_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("defaultBrowser");
        QTest::addColumn<QString>("music");
        QTest::addColumn<QString>("browser");
        QTest::newRow("both players: Spotify only") << QStringList{"com.spotify.client", "com.apple.Music"} << ""
                                                   << "com.spotify.client" << "";
        QTest::newRow("only Music") << QStringList{"com.apple.Music"} << "" << "com.apple.Music" << "";
        QTest::newRow("players by their desktop ids") << QStringList{"spotify", "org.gnome.Music"} << ""
                                                     << "com.spotify.client" << "";
        QTest::newRow("nothing installed") << QStringList{} << "com.google.Chrome" << "" << "";
        QTest::newRow("default Safari") << QStringList{"com.apple.Safari", "com.google.Chrome"} << "com.apple.Safari"
                                        << "" << "com.apple.Safari";
        QTest::newRow("default Chrome by desktop id") << QStringList{"google-chrome"} << "google-chrome" << ""
                                                      << "com.google.Chrome";
        QTest::newRow("default browser outside the list") << QStringList{"org.mozilla.firefox"}
                                                          << "org.mozilla.firefox" << "" << "";
        QTest::newRow("default, but its program is gone") << QStringList{} << "company.thebrowser.dia" << "" << "";
    }
    void targetsFollowTheInstalledSet()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, defaultBrowser);
        QFETCH(QString, music);
        QFETCH(QString, browser);
        QTemporaryDir dir;
        const QString program = dir.filePath("program");
        QFile(program).open(QIODevice::WriteOnly);
        SimulatedApplications applications;
        for (const QString& id : installed) applications.install(id, program);
        // A registered application whose file is gone.
        applications.install("company.thebrowser.dia", dir.filePath("missing"));
        if (!defaultBrowser.isEmpty()) applications.setDefaultBrowser(defaultBrowser);
        QCOMPARE(OnboardingTargets::musicTarget(applications).value_or(QString()), music);
        QCOMPARE(OnboardingTargets::browserTarget(applications).value_or(QString()), browser);
    }

    void eachContinueOpensTheNextPage()
    {
        ShellFixture& f = *m_fixture;
        f.scheduler.setDrainPostsOnEventLoop(true);
        auto& music = MusicController::shared();
        music.show();
        ModalWindow* first = music.windowController();
        music.show();   // one window, brought forward again
        QCOMPARE(music.windowController(), first);
        QCOMPARE(openPages(), QStringList{"music"});
        // Every page after it shows in the same native window.
        const QPointer<ModalWindow> window(first);
        const WId native = first->winId();
        const auto sameWindow = [&](OnboardingPageController& page) {
            return page.windowController() == window && window && window->winId() == native;
        };

        music.continueAction();
        f.scheduler.runUntilIdle();
        QCOMPARE(openPages(), QStringList{"browser"});
        QVERIFY(sameWindow(BrowserController::shared()));
        BrowserController::shared().continueAction();
        f.scheduler.runUntilIdle();
        QCOMPARE(openPages(), QStringList{"calendar"});
        QVERIFY(sameWindow(CalendarController::shared()));
        // The calendar page waits for its answer (granted here: the store is decided).
        auto* calendar = qobject_cast<CalendarPermissionViewModel*>(CalendarController::shared().page());
        QVERIFY(calendar);
        calendar->continueAction();
        QTRY_COMPARE(openPages(), QStringList{"bluetooth"});
        QVERIFY(sameWindow(BluetoothController::shared()));
        QPointer bluetooth = qobject_cast<BluetoothViewModel*>(BluetoothController::shared().page());
        QVERIFY(bluetooth && bluetooth->isCarouselRunning());
        BluetoothController::shared().continueOnboarding();
        QCOMPARE(openPages(), QStringList{"accessibility"});
        QVERIFY(sameWindow(AccessibilityController::shared()));
        QVERIFY(!bluetooth || !bluetooth->isCarouselRunning());   // stopped with its window
        QTRY_VERIFY(!bluetooth);   // and gone with its content
        AccessibilityController::shared().continueOnboarding();
        QCOMPARE(openPages(), QStringList{"intro"});
        QVERIFY(sameWindow(IntroController::shared()));
        // No page follows the last: its window goes.
        closeAll();
        f.scheduler.runUntilIdle();
        QTRY_VERIFY(!window);
    }

    void resetLeavesOnlyTheMusicPage()
    {
        ShellFixture& f = *m_fixture;
        AppCommands commands(*f.settings, f.scheduler, f.get<UrlOpener>());
        for (const Chain& open : chain()) {
            f.settings->set(SettingsKeys::isFirstLaunch, false);
            open.controller->show();
            commands.resetOnboarding();
            QVERIFY(f.settings->get(SettingsKeys::isFirstLaunch));
            f.scheduler.runUntilIdle();
            QCOMPARE(openPages(), QStringList{"music"});
            closeAll();
        }
    }

    void getStartedRefreshesBeforeTheClose()
    {
        ShellFixture& f = *m_fixture;
        auto& intro = IntroController::shared();
        QStringList order;
        intro.setShellHooks({[&] { order << (intro.windowController() ? "refresh, window open" : "refresh, closed"); },
                             [&] { order << "monitor"; }});
        intro.show();
        intro.getStarted();
        QVERIFY(!f.settings->get(SettingsKeys::isFirstLaunch));
        f.scheduler.runUntilIdle();
        QVERIFY(!intro.windowController());
        QCOMPARE(order, (QStringList{"refresh, window open", "monitor"}));
        // With the window already gone, the flag and the refresh still happen.
        f.settings->set(SettingsKeys::isFirstLaunch, true);
        intro.getStarted();
        QVERIFY(!f.settings->get(SettingsKeys::isFirstLaunch));
        QCOMPARE(order.size(), 4);
        intro.setShellHooks({});
    }
};

QTEST_MAIN(OnboardingChainTest)
#include "OnboardingChainTest.moc"
