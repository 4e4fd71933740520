#include "ShellFixture.h"

#include "Orvane/App/GameManager.h"
#include "Orvane/App/MissionControlManager.h"
#include "Orvane/App/ScreenManager.h"
#include "Orvane/App/SpaceManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/WindowSpaces.h"
#include "Platform/Workspace/Workspace.h"

#include <QTest>
#include <QWindow>

Q_DECLARE_METATYPE(ScreenManager::Conditions)
Q_DECLARE_METATYPE(RunningApplication)

namespace {
ScreenInfo screenInfo(const QString& uuid, double x, bool main, bool builtIn = false)
{
    ScreenInfo s;
    s.uuid = uuid;
    s.displayID = quint32(x / 100 + 1);
    s.name = uuid;
    s.frame = QRectF(x, 0, 1440, 900);
    s.visibleFrame = s.frame;
    s.main = main;
    s.builtIn = builtIn;
    return s;
}

const QString mainUUID = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString otherUUID = QStringLiteral("22222222-2222-2222-2222-222222222222");
}

class ScreenObserverTest : public QObject {
    Q_OBJECT

    struct Harness : ShellFixture {
        SimulatedScreens& screens = dynamic_cast<SimulatedScreens&>(get<Screens>());
        SimulatedWindowSpaces& spaces = dynamic_cast<SimulatedWindowSpaces&>(get<WindowSpaces>());
        SimulatedWorkspace& workspace = dynamic_cast<SimulatedWorkspace&>(get<Workspace>());
        LockManager lock{*settings, get<DistributedNotificationCenter>(), scheduler};
        int gameRefreshes = 0;
        GameManager games{*settings, workspace, scheduler, [this] { ++gameRefreshes; }};
        MissionControlManager missionControl{*settings, workspace, get<Processes>(), get<LogSource>(), scheduler};
        QStringList actions;
        std::unique_ptr<ScreenManager> observer;

        Harness()
        {
            screens.setScreens({screenInfo(mainUUID, 0, true), screenInfo(otherUUID, 1440, false)});
            observer = std::make_unique<ScreenManager>(
                *settings, screens, spaces, get<DistributedNotificationCenter>(), lock, games, missionControl,
                scheduler,
                ScreenManager::Actions{[this] { actions << "updateVisibility"; },
                                       [this] { actions << "reloadDisplays(false)"; },
                                       [this] { actions << "refreshBrightness"; }});
            scheduler.runUntilIdle();
            actions.clear();
        }
    };

private slots:
    void predicates_data()
    {
        QTest::addColumn<ScreenManager::Conditions>("c");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<bool>("suppress");
        ScreenManager::Conditions none;
        auto with = [](auto change) {
            ScreenManager::Conditions c;
            change(c);
            return c;
        };
        QTest::newRow("nothing, simulated notch") << none << false << false;
        QTest::newRow("locked without widgets, simulated notch")
            << with([](auto& c) { c.isLocked = true; }) << true << false;
        QTest::newRow("locked without widgets, real notch")
            << with([](auto& c) { c.isLocked = true; c.hasNotch = true; }) << false << true;
        QTest::newRow("full screen, real notch")
            << with([](auto& c) { c.hideWhileInFullscreen = c.isFullscreenSpace = c.hasNotch = true; }) << false << true;
        QTest::newRow("full screen, simulated notch")
            << with([](auto& c) { c.hideWhileInFullscreen = c.isFullscreenSpace = true; }) << true << true;
        QTest::newRow("full screen under the lock-screen widgets")
            << with([](auto& c) { c.hideWhileInFullscreen = c.isFullscreenSpace = c.hasNotch = c.lockScreenActive = c.isLocked = true; })
            << false << false;
        QTest::newRow("Mission Control, simulated notch")
            << with([](auto& c) { c.hideWhileInMissionControl = c.isMissionControlActive = true; }) << true << false;
        QTest::newRow("Mission Control, real notch")
            << with([](auto& c) { c.hideWhileInMissionControl = c.isMissionControlActive = c.hasNotch = true; })
            << false << true;
        QTest::newRow("Mission Control under the lock-screen widgets")
            << with([](auto& c) { c.hideWhileInMissionControl = c.isMissionControlActive = c.lockScreenActive = c.isLocked = true; })
            << true << false;
        QTest::newRow("game, but hiding while gaming is off") << with([](auto& c) { c.isGaming = true; }) << false << false;
        QTest::newRow("game, simulated notch")
            << with([](auto& c) { c.isGaming = c.hideWhileGaming = true; }) << true << true;
        QTest::newRow("screensaver not shown over")
            << with([](auto& c) { c.hasScreensaver = true; }) << true << false;
        QTest::newRow("screensaver shown over")
            << with([](auto& c) { c.hasScreensaver = c.showOnScreenSaver = true; }) << false << false;
    }
    void predicates()
    {
        QFETCH(ScreenManager::Conditions, c);
        QFETCH(bool, hide);
        QFETCH(bool, suppress);
        QCOMPARE(ScreenManager::shouldHide(c), hide);
        QCOMPARE(ScreenManager::shouldSuppress(c), suppress);
    }

    void goneDisplayIsNeitherHiddenNorSuppressed()
    {
        Harness h;
        h.settings->set(SettingsKeys::hideWhileInFullscreen, true);
        h.spaces.setFullscreen(mainUUID, true);
        QVERIFY(h.observer->shouldHideNotch(h.screens.screen(mainUUID), false));
        QVERIFY(!h.observer->shouldHideNotch(std::nullopt, false));
        QVERIFY(!h.observer->shouldSuppressNotch(std::nullopt, true));
    }

    void fullscreenFollowsTheChosenDisplay()
    {
        Harness h;
        h.spaces.setFullscreen(otherUUID, true);
        h.settings->set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
        h.observer->update();
        QVERIFY(!h.observer->isFullscreen());   // only the main display counts here
        QVERIFY(h.observer->shouldSuppressNotch(h.screens.screen(otherUUID), true));

        h.settings->set(SettingsKeys::showOnDisplay, DisplayType::specificDisplay);
        h.settings->set(SettingsKeys::showOnDisplayUUID, otherUUID.toLower());
        h.observer->update();
        QVERIFY(h.observer->isFullscreen());

        h.settings->set(SettingsKeys::showOnDisplayUUID, QStringLiteral("33333333-3333-3333-3333-333333333333"));
        h.observer->update();
        QVERIFY(!h.observer->isFullscreen());
    }

    void everyChangeQueuesItsOwnPass()
    {
        Harness h;
        h.spaces.setFullscreen(mainUUID, true);
        QVERIFY(h.observer->isFullscreen());   // recomputed at delivery
        QVERIFY(h.actions.isEmpty());          // the pass runs later
        emit h.missionControl.stateDidChange(&h.missionControl);
        h.get<DistributedNotificationCenter>().post("com.apple.screenLockUIIsShown");
        h.get<DistributedNotificationCenter>().post("com.apple.screenIsLocked");   // not the lock UI
        h.scheduler.runUntilIdle();
        QCOMPARE(h.actions, QStringList({"updateVisibility", "updateVisibility", "updateVisibility"}));

        h.actions.clear();
        h.screens.setScreens({screenInfo(mainUUID, 0, true)});
        h.scheduler.runUntilIdle();
        QCOMPARE(h.actions, QStringList({"refreshBrightness", "reloadDisplays(false)", "updateVisibility"}));
    }

    void spaceMembershipMovesTheDifference()
    {
        ShellFixture f;
        auto& server = dynamic_cast<SimulatedWindowSpaces&>(f.get<WindowSpaces>());
        QWindow a, b;
        {
            SpaceManager space(400, server);
            QCOMPARE(server.spaces().value(space.spaceID()).level, 400);
            QVERIFY(server.spaces().value(space.spaceID()).shown);
            space.setWindows({&a, &b});
            server.clearCalls();
            space.setWindows({&a, &b});
            QCOMPARE(server.calls(), QStringList({QStringLiteral("remove [] from %1").arg(space.spaceID()),
                                                  QStringLiteral("add [] to %1").arg(space.spaceID())}));
            server.clearCalls();
            space.setWindows({&a});
            QCOMPARE(server.calls().size(), 2);
            QVERIFY(server.calls().first().startsWith("remove [0x"));
            QCOMPARE(server.calls().last(), QStringLiteral("add [] to %1").arg(space.spaceID()));
            QVERIFY(server.spaces().value(space.spaceID()).windows == QList<QPointer<QWindow>>{&a});
        }
        QVERIFY(server.spaces().isEmpty());   // hidden and destroyed with its owner
    }

    void fullscreenSpaceFallsBack_data()
    {
        QTest::addColumn<QVariant>("layout");
        QTest::addColumn<quint32>("activeType");
        QTest::addColumn<bool>("expected");
        auto display = [](const QString& uuid, const QVariant& space) {
            QVariantMap d{{WindowSpaces::displayIdentifierKey, uuid}};
            if (space.isValid()) d.insert(WindowSpaces::currentSpaceKey, space);
            return QVariant(d);
        };
        auto space = [](int type) { return QVariant(QVariantMap{{WindowSpaces::spaceTypeKey, type}}); };
        QTest::newRow("own record, type 5") << QVariant(QVariantList{display(mainUUID, space(5))}) << 0u << true;
        QTest::newRow("own record, type 6") << QVariant(QVariantList{display(mainUUID, space(6))}) << 0u << true;
        QTest::newRow("own record, type 2 wins over others")
            << QVariant(QVariantList{display(mainUUID, space(2)), display(otherUUID, space(4))}) << 4u << false;
        QTest::newRow("no current space: another display is full screen")
            << QVariant(QVariantList{display(mainUUID, {}), display(otherUUID, space(4))}) << 0u << true;
        QTest::newRow("no current space, none elsewhere: the active space")
            << QVariant(QVariantList{display(mainUUID, {}), display(otherUUID, space(0))}) << 4u << true;
        QTest::newRow("no display records") << QVariant(QVariantList{}) << 4u << true;
        QTest::newRow("malformed layout") << QVariant(QStringLiteral("nonsense")) << 0u << false;
    }
    void fullscreenSpaceFallsBack()
    {
        QFETCH(QVariant, layout);
        QFETCH(quint32, activeType);
        QFETCH(bool, expected);
        ShellFixture f;
        auto& server = dynamic_cast<SimulatedWindowSpaces&>(f.get<WindowSpaces>());
        server.setLayoutOverride(layout);
        server.setActiveSpaceOverride(77);
        server.setSpaceType(77, activeType);
        QCOMPARE(SpaceManager::isFullscreenSpace(screenInfo(mainUUID, 0, true), server), expected);
    }

    void activeSpaceDisplay()
    {
        Harness h;
        h.spaces.setActiveDisplay(otherUUID);
        QCOMPARE(SpaceManager::activeSpaceDisplayID(h.spaces, h.screens), h.screens.screen(otherUUID)->displayID);
        // The display that shows the active space has just gone.
        h.spaces.setLayoutOverride(h.spaces.managedDisplaySpaces());
        h.spaces.setActiveSpaceOverride(h.spaces.activeSpace());
        h.screens.setScreens({screenInfo(mainUUID, 0, true)});
        QCOMPARE(SpaceManager::activeSpaceDisplayID(h.spaces, h.screens), std::nullopt);
    }

    void gameDetection_data()
    {
        QTest::addColumn<RunningApplication>("app");
        QTest::addColumn<bool>("game");
        QTest::newRow("league client, capitals") << RunningApplication{1, "com.RiotGames.LeagueClient", {}, {}} << true;
        QTest::newRow("cloud gaming") << RunningApplication{1, "com.nvidia.gfnpc.mall", {}, {}} << true;
        QTest::newRow("minecraft runtime path")
            << RunningApplication{1, "org.other", "/home/u/Library/Application Support/Minecraft/Runtime/java", {}} << true;
        QTest::newRow("untracked") << RunningApplication{1, "org.mozilla.firefox", "/usr/bin/firefox", {}} << false;
        QTest::newRow("nothing to go by") << RunningApplication{1, {}, {}, {}} << false;
    }
    void gameDetection()
    {
        QFETCH(RunningApplication, app);
        QFETCH(bool, game);
        Harness h;
        QCOMPARE(h.games.isGame(app), game);
    }

    void gamingFollowsTheSettingAndActivations()
    {
        Harness h;
        const RunningApplication league{1, "com.riotgames.leagueclient", {}, {}};
        h.workspace.activate(league);
        QVERIFY(!h.games.isGaming());   // not watched while the setting is off
        h.settings->set(SettingsKeys::hideWhileGaming, true);
        h.games.updateMonitoring();
        h.games.updateMonitoring();   // one observer only
        QVERIFY(h.games.isGaming());  // the game already in front counts at once
        h.scheduler.runUntilIdle();
        QCOMPARE(h.gameRefreshes, 1);
        h.workspace.activate(RunningApplication{2, "com.nvidia.gfnpc.mall", {}, {}});
        h.scheduler.runUntilIdle();
        QCOMPARE(h.gameRefreshes, 1);   // still a game: nothing queued
        h.workspace.activate(RunningApplication{3, "org.gnome.Nautilus", {}, {}});
        h.scheduler.runUntilIdle();
        QVERIFY(!h.games.isGaming());
        QCOMPARE(h.gameRefreshes, 2);
        h.workspace.activate(league);
        h.settings->set(SettingsKeys::hideWhileGaming, false);
        h.games.updateMonitoring();
        QVERIFY(!h.games.isGaming());
        QVERIFY(!h.games.isObserving());
        h.scheduler.runUntilIdle();
        QCOMPARE(h.gameRefreshes, 4);
    }
};

QTEST_MAIN(ScreenObserverTest)
#include "ScreenObserverTest.moc"
