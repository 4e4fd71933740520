#include "NowPlayingScene.h"

#include "Shared/NowPlayingInfoKeys.h"

#include <QTest>

#include <limits>

class MediaManagerTest : public QObject {
    Q_OBJECT
private slots:
    void playShowsPauseEndsAfterTheIdleTime()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        QVERIFY(s.helper->isObserving());
        QVERIFY(m.hasCompletedInitialNowPlayingSetup);   // no player: the first refresh still completes

        s.play(NowPlayingScene::player("One", true));
        QVERIFY(m.isPlaying());
        QVERIFY(!m.isHidden());
        QCOMPARE(m.currentTrack().title, QStringLiteral("One"));
        // The first track after setup is a change too: it peeks once the activity shows.
        QCOMPARE(s.notch.take(), QStringList({"show(A)", "peek(A,2)"}));

        // A second title: one token step and the peek of the configured length.
        const int token = m.songChangeToken();
        s.settings->set(SettingsKeys::peekDuration, 5.0);
        s.play(NowPlayingScene::player("Two", true));
        QCOMPARE(m.songChangeToken(), token + 1);
        QCOMPARE(s.notch.take(), QStringList({"peek(A,5)"}));

        // The same title with a new explicit flag changes only the flag.
        auto explicitTwo = NowPlayingScene::player("Two", true);
        explicitTwo.isExplicit = true;
        s.play(explicitTwo);
        QVERIFY(m.currentTrack().isExplicit);
        QCOMPARE(m.songChangeToken(), token + 1);
        QVERIFY(s.notch.take().isEmpty());

        // Pause: the activity ends after idleDuration, hasRecentlyPaused for 0.1 s.
        s.play(NowPlayingScene::player("Two", false));
        QVERIFY(!m.isPlaying());
        QVERIFY(m.hasRecentlyPaused());
        s.advance(0.1);
        QVERIFY(!m.hasRecentlyPaused());
        s.advance(2.8);
        QVERIFY(s.notch.calls.isEmpty());
        s.advance(0.1);
        QCOMPARE(s.notch.take(), QStringList({"end"}));
    }

    void aPlayWithinTheIdleTimeKeepsTheActivity()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        s.play(NowPlayingScene::player("One", true));
        s.notch.take();
        m.updatePlayingState(false, false);
        s.advance(1);
        m.updatePlayingState(true, false);
        s.advance(5);
        QVERIFY(s.notch.take().isEmpty());
    }

    void pauseRules_data()
    {
        QTest::addColumn<bool>("skipIdleDelay");
        QTest::addColumn<bool>("outputChanged");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("pointerInside");
        QTest::addColumn<QStringList>("atOnce");
        QTest::addColumn<bool>("idleTimer");
        QTest::newRow("skip idle delay ends at once") << true << false << false << false << QStringList{"end"} << false;
        QTest::newRow("output just changed: stays, no timer") << true << true << false << false << QStringList{} << false;
        QTest::newRow("locked with the pointer inside: timer") << false << false << true << true << QStringList{} << true;
        QTest::newRow("unlocked with the pointer inside: none") << false << false << false << true << QStringList{} << false;
        QTest::newRow("plain pause: timer") << false << false << false << false << QStringList{} << true;
    }
    void pauseRules()
    {
        QFETCH(bool, skipIdleDelay);
        QFETCH(bool, outputChanged);
        QFETCH(bool, locked);
        QFETCH(bool, pointerInside);
        QFETCH(QStringList, atOnce);
        QFETCH(bool, idleTimer);
        NowPlayingScene s;
        MediaManager& m = s.start();
        m.updatePlayingState(true, false);
        s.notch.take();
        s.notch.outputChanged = outputChanged;
        s.notch.locked = locked;
        s.notch.controllers[0].isMouseInside = pointerInside;
        m.updatePlayingState(false, skipIdleDelay);
        QCOMPARE(s.notch.take(), atOnce);
        QCOMPARE(m.isIdleTimerPending(), idleTimer);
    }

    void reportsIgnoredForMessagingAndTransientMedia_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<bool>("acts");
        QTest::newRow("messaging") << "com.hnc.Discord" << QVariant(200.0) << false;
        QTest::newRow("2.5 s") << "org.example.Player" << QVariant(2.5) << false;
        QTest::newRow("3.0 s") << "org.example.Player" << QVariant(3.0) << false;
        QTest::newRow("text 2.5") << "org.example.Player" << QVariant(QStringLiteral("2.5")) << false;
        QTest::newRow("3.5 s") << "org.example.Player" << QVariant(3.5) << true;
        QTest::newRow("no duration") << "org.example.Player" << QVariant() << true;
    }
    void reportsIgnoredForMessagingAndTransientMedia()
    {
        QFETCH(QString, source);
        QFETCH(QVariant, duration);
        QFETCH(bool, acts);
        NowPlayingScene s;
        MediaManager& m = s.start();
        m.setAppBundleId(source);
        QVariantMap info{{NowPlayingInfoKeys::title, "New"}, {NowPlayingInfoKeys::playbackRate, 1.0}};
        if (duration.isValid()) info.insert(NowPlayingInfoKeys::duration, duration);
        m.setNowPlaying(info);
        const int token = m.songChangeToken();
        m.applyNowPlayingInfo(false);
        s.settle();
        QCOMPARE(m.currentTrack().title == QLatin1String("New"), acts);
        QCOMPARE(m.isPlaying(), acts);
        QCOMPARE(m.songChangeToken(), token + (acts ? 1 : 0));
        QCOMPARE(s.notch.take().contains("show(A)"), acts);
    }

    void liveStreams_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("live");
        QTest::addColumn<double>("shown");
        QTest::newRow("0") << 0.0 << true << 0.0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << true << 0.0;
        QTest::newRow("1e9") << 1e9 << true << 0.0;
        QTest::newRow("999,999,999") << 999999999.0 << false << 999999999.0;
    }
    void liveStreams()
    {
        QFETCH(double, duration);
        QFETCH(bool, live);
        QFETCH(double, shown);
        NowPlayingScene s;
        MediaManager& m = s.start();
        m.setNowPlaying({{NowPlayingInfoKeys::title, "Radio"}, {NowPlayingInfoKeys::duration, duration}});
        m.applyNowPlayingInfo(false);
        QCOMPARE(m.isLive(), live);
        QCOMPARE(m.trackDuration(), shown);
    }

    void podcastFlagsFollowTrackChangesOnly()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        auto episode = NowPlayingScene::player("Episode", true);
        episode.mediaType = QStringLiteral("podcast");
        s.play(episode);
        QVERIFY(m.isPodcast() && m.hasRewind() && m.hasFastForward());
        m.setHasRewind(false);   // an unchanged track never touches the flags
        s.play(episode);
        QVERIFY(!m.hasRewind());
        s.play(NowPlayingScene::player("Song", true));
        QVERIFY(!m.isPodcast() && !m.hasFastForward());
    }

    void peekGates_data()
    {
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QStringList>("peeks");
        QTest::newRow("peeks") << "" << QStringList{"peek(A,2)"};
        QTest::newRow("suppressed") << "suppress" << QStringList{};
        QTest::newRow("before the first refresh") << "initial" << QStringList{};
        QTest::newRow("no live activity") << "noActivity" << QStringList{};
        QTest::newRow("calendar activity") << "calendar" << QStringList{};
        QTest::newRow("whenSongChanges off") << "off" << QStringList{};
        QTest::newRow("empty title") << "emptyTitle" << QStringList{};
        QTest::newRow("all displays") << "all" << QStringList{"peek(A,2)", "peek(B,2)"};
    }
    void peekGates()
    {
        QFETCH(QString, gate);
        QFETCH(QStringList, peeks);
        NowPlayingScene s;
        MediaManager& m = s.start();
        s.notch.targets = {"A", "B"};
        auto& a = s.notch.make("A");
        a.hasLiveActivity = true;
        a.liveActivity = gate == "calendar" ? NowPlayingNeighbours::LiveActivity::isCalendar
                                            : NowPlayingNeighbours::LiveActivity::isPlaying;
        if (gate == "noActivity") a.hasLiveActivity = false;
        if (gate == "initial") m.hasCompletedInitialNowPlayingSetup = false;
        if (gate == "off") s.settings->set(SettingsKeys::whenSongChanges, false);
        if (gate == "all") s.notch.allDisplays = true;
        Track t = m.currentTrack();
        t.title = gate == "emptyTitle" ? QString() : QStringLiteral("Song");
        m.setCurrentTrack(t);
        m.showTrackChangePeek(gate == "suppress");
        QCOMPARE(s.notch.take(), peeks);
    }

    void playOnAllDisplaysShowsOnEach()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        s.notch.targets = {"A", "B"};
        s.notch.allDisplays = true;
        m.updatePlayingState(true, false);
        QCOMPARE(s.notch.take(), QStringList({"show(A)", "show(B)"}));
    }

    void hideTimer_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("hiddenAfter");
        QTest::newRow("10 minutes") << 10.0 << 600.0;
        QTest::newRow("0 hides at the pause") << 0.0 << 0.0;
        QTest::newRow("negative hides at the pause") << -1.0 << 0.0;
    }
    void hideTimer()
    {
        QFETCH(double, minutes);
        QFETCH(double, hiddenAfter);
        NowPlayingScene s;
        s.settings->set(SettingsKeys::hideIdleDuration, minutes);
        MediaManager& m = s.start();
        m.updatePlayingState(true, false);
        QVERIFY(!m.isHidden());
        m.updatePlayingState(false, false);
        QCOMPARE(m.hideIdleDeadline.has_value(), hiddenAfter > 0);
        if (hiddenAfter > 0) {
            QCOMPARE(s.clock.now().secsTo(*m.hideIdleDeadline), qint64(hiddenAfter));
            s.advance(hiddenAfter - 1);
            QVERIFY(!m.isHidden());
            s.advance(1);
        }
        QVERIFY(m.isHidden());
        // A play clears it and the deadline.
        m.updatePlayingState(true, false);
        QVERIFY(!m.isHidden());
        QVERIFY(!m.hideIdleDeadline);
    }

    void wakePastTheDeadlineHidesAtOnce()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        m.updatePlayingState(true, false);
        m.updatePlayingState(false, false);
        s.advance(10);
        // Asleep: the wall clock moves on while the monotonic timers stand still.
        s.sessionEvents.setSleeping(true);
        QVERIFY(!m.appleEventsAllowed);
        s.clock.set(s.clock.now().addSecs(3600));
        s.sessionEvents.setSleeping(false);
        QVERIFY(m.isHidden());
        QVERIFY(!m.appleEventsAllowed);   // reopened on the next turn
        s.settle();
        QVERIFY(m.appleEventsAllowed);
    }

    void resetStepsTheTokenOnceAndRestoresSkips()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        s.play(NowPlayingScene::player("One", true));
        m.setHasPreviousSkip(false);
        const int token = m.songChangeToken();
        m.resetNowPlaying();
        QCOMPARE(m.songChangeToken(), token + 1);
        QVERIFY(m.hasPreviousSkip() && m.hasNextSkip());
        QVERIFY(m.currentTrack().isEmpty());
        QVERIFY(!m.isPlaying());
    }

    void sourceFrontmostEndsAndReturnsTheActivity()
    {
        NowPlayingScene s;
        s.settings->set(SettingsKeys::hideWhileSourceIsActive, true);
        MediaManager& m = s.start();
        auto& workspace = dynamic_cast<SimulatedWorkspace&>(s.get<Workspace>());
        const RunningApplication player{42, QStringLiteral("org.example.Player"), std::nullopt, QStringLiteral("Player")};
        const RunningApplication other{43, QStringLiteral("org.example.Editor"), std::nullopt, QStringLiteral("Editor")};
        workspace.activate(other);
        s.play(NowPlayingScene::player("One", true));
        QVERIFY(s.notch.take().contains("show(A)"));
        workspace.activate(player);
        QVERIFY(m.isSourceAppActive());
        QCOMPARE(s.notch.take(), QStringList({"end"}));
        workspace.activate(other);
        QCOMPARE(s.notch.take(), QStringList({"show(A)"}));
    }

    void stoppingObservationResetsAndStartingAgainSuppressesTheFirstPeek()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        s.play(NowPlayingScene::player("One", true));
        s.notch.take();
        s.settings->set(SettingsKeys::enableNowPlaying, false);
        s.settings->set(SettingsKeys::enableLockScreen, false);
        m.updateNowPlayingObservation();
        QVERIFY(!s.helper->isObserving());
        QVERIFY(m.currentTrack().isEmpty());
        QCOMPARE(s.notch.take(), QStringList({"end"}));
        s.settings->set(SettingsKeys::enableNowPlaying, true);
        m.updateNowPlayingObservation();
        s.settle();
        // The first refresh rebuilt the track without announcing it.
        QCOMPARE(m.currentTrack().title, QStringLiteral("One"));
        QVERIFY(!s.notch.take().contains("peek(A,2)"));
    }

    void titleWithoutExtras()
    {
        Track t;
        t.title = QStringLiteral("Song (Live) [2019]");
        QCOMPARE(t.titleWithoutExtras(), QStringLiteral("Song"));
        t.title = QStringLiteral("(Intro)");
        QCOMPARE(t.titleWithoutExtras(), QStringLiteral("(Intro)"));
    }

    // The poll runs once however often it is asked for, never for a messaging source,
    // and only while the track plays: a pause stops it, playing again restarts it
    // while a view still asks for it.
    void positionPollRunsOnceWhilePlayingAndNotForMessaging()
    {
        NowPlayingScene s;
        MediaManager& m = s.start();
        s.play(NowPlayingScene::player("One", true));
        QVERIFY(m.isPlaying());
        m.setAppBundleId(QStringLiteral("us.zoom.xos"));
        m.sendTimerStartSignal();
        QVERIFY(!m.isPositionTimerRunning());
        m.setAppBundleId(QStringLiteral("org.example.Player"));
        m.timerPollingSources.insert(MediaManager::TimerPollingSource::lockscreen);
        m.sendTimerStartSignal();
        m.sendTimerStartSignal();
        QVERIFY(m.isPositionTimerRunning());

        m.updatePlayingState(false, false);
        QVERIFY(!m.isPositionTimerRunning());
        m.sendTimerStartSignal();   // a view asking while paused gets one reading, no poll
        QVERIFY(!m.isPositionTimerRunning());
        m.updatePlayingState(true, false);
        QVERIFY(m.isPositionTimerRunning());

        m.sendTimerStopSignal();
        m.timerPollingSources.clear();
        QVERIFY(!m.isPositionTimerRunning());
        m.updatePlayingState(false, false);
        m.updatePlayingState(true, false);
        QVERIFY(!m.isPositionTimerRunning());   // nothing shows the position
    }
};

QTEST_MAIN(MediaManagerTest)
#include "MediaManagerTest.moc"
