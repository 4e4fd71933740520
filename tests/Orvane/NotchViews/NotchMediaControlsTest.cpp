// The notch's side of the application's now-playing model: the playback-position
// poll's sources, which the lock screen shares.
#include "Orvane/NotchViews/NotchMediaControls.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

using Source = MediaManager::TimerPollingSource;
using NotchSource = NotchMediaControls::PollingSource;

class NotchMediaControlsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void initTestCase()
    {
        SettingsStore::setShared(new SettingsStore(m_dir.filePath(QStringLiteral("com.pruvelkaston.Orvane.json"))));
    }

    // The notch adds and takes away only its own entry: the lock screen's stays,
    // and so does the poll while the lock screen shows the player.
    void theNotchLeavesTheLockScreensSourceAlone()
    {
        auto& controls = NotchMediaControls::shared();
        // An entry made before the media model exists reaches it once it does.
        controls.setPollingSource(NotchSource::notchExpanded, true);
        QVERIFY(!MediaManager::sharedIfMade());
        auto& media = MediaManager::shared();
        media.updatePlayingState(true, false);   // a paused track's position is not polled
        QVERIFY(media.isPlaying());
        media.timerPollingSources.insert(Source::lockscreen);
        media.sendTimerStartSignal();
        controls.sendPollingSignal();
        QCOMPARE(media.timerPollingSources, QSet<Source>({Source::lockscreen, Source::notchExpanded}));
        QVERIFY(media.isPositionTimerRunning());

        controls.setPollingSource(NotchSource::notchExpanded, false);
        controls.sendPollingSignal();
        QCOMPARE(media.timerPollingSources, QSet<Source>({Source::lockscreen}));
        QVERIFY(media.isPositionTimerRunning());

        // With the lock screen gone too, the notch's signal stops the poll.
        media.timerPollingSources.remove(Source::lockscreen);
        controls.sendPollingSignal();
        QVERIFY(!media.isPositionTimerRunning());
        controls.setPollingSource(NotchSource::notchExpanded, true);
        controls.sendPollingSignal();
        QCOMPARE(media.timerPollingSources, QSet<Source>({Source::notchExpanded}));
        QVERIFY(media.isPositionTimerRunning());
    }
};

QTEST_MAIN(NotchMediaControlsTest)
#include "NotchMediaControlsTest.moc"
