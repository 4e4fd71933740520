#include "NowPlayingScene.h"

#include "Platform/Permissions/Applications.h"
#include "Platform/Players/Players.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Shared/OutsideText.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTest>
#include <QThread>

namespace {
const QString spotifyBus = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString musicBus = QStringLiteral("org.mpris.MediaPlayer2.GnomeMusic");
}

// The model over the simulated players: the same links, reads and commands as
// over the session bus, with the players' answers coming from the simulated list.
struct PlayersScene : NowPlayingScene {
    // The reads in flight end before the players they read go away.
    ~PlayersScene() { Scripting::waiters().waitForDone(); }
    SimulatedPlayers& players() { return dynamic_cast<SimulatedPlayers&>(get<Players>()); }

    void setPlayer(const QString& busName, const QString& status, const QString& title, double seconds,
                   const QVariantMap& extra = {}, const QVariantMap& metadata = {})
    {
        SimulatedPlayers::Player p;
        p.busName = busName;
        p.desktopEntry = busName.section('.', -1);
        p.pid = 4242;
        QVariantMap meta{{"xesam:title", title}, {"xesam:artist", QStringList{"Artist"}}, {"xesam:album", "Album"},
                         {"mpris:length", qlonglong(seconds * 1e6)}};
        for (auto it = metadata.begin(); it != metadata.end(); ++it) meta.insert(it.key(), it.value());
        p.properties = {{"PlaybackStatus", status}, {"Metadata", meta}, {"Position", qlonglong(0)}};
        for (auto it = extra.begin(); it != extra.end(); ++it) p.properties.insert(it.key(), it.value());
        players().setPlayer(p);
    }
    // The reads run on worker threads; time moves on in small steps until the model shows the result.
    bool waitFor(const std::function<bool()>& done, int ms = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            settle();
            scheduler.advance(0.05);
            QThread::msleep(2);
        }
        settle();
        return done();
    }
    void idle(int ms = 150) { waitFor([] { return false; }, ms); }
};

class PlayersModelTest : public QObject {
    Q_OBJECT
private slots:
    // Long Spotify items are shows: the album names them and the skips become 15/30 s.
    void spotifyLongTracks_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("isLong");
        QTest::newRow("an hour") << 3600.0 << true;
        QTest::newRow("exactly half an hour") << 1800.0 << false;
    }
    void spotifyLongTracks()
    {
        QFETCH(double, seconds);
        QFETCH(bool, isLong);
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        MediaManager& m = s.start();
        s.setPlayer(spotifyBus, "Playing", "Episode", seconds, {{"Shuffle", true}}, {{"xesam:url", "https://open.spotify.com/track/abc123"}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("Episode"); }));
        QCOMPARE(m.currentTrack().artist, isLong ? QStringLiteral("Album") : QStringLiteral("Artist"));
        QCOMPARE(m.isPodcast(), isLong);
        QCOMPARE(m.hasRewind(), isLong);
        QCOMPARE(m.hasFastForward(), isLong);
        QCOMPARE(m.trackDuration(), seconds);
        QVERIFY(m.isPlaying());
        QVERIFY(m.hasShuffle());
        QCOMPARE(m.trackUri(), std::optional<QString>("spotify:track:abc123"));
        QCOMPARE(m.shareUrl(), std::optional<QString>("https://open.spotify.com/track/abc123"));
        // The player tells no favourite: with a URI the control is left as it is.
        QVERIFY(!m.isLoved());
    }

    void spotifyPausedNewTrackWaitsUntilPlaying()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        MediaManager& m = s.start();
        s.setPlayer(spotifyBus, "Playing", "One", 200);
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("One"); }));
        const int token = m.songChangeToken();
        s.setPlayer(spotifyBus, "Paused", "Two", 200);
        QVERIFY(s.waitFor([&] { return !m.isPlaying(); }));
        QCOMPARE(m.currentTrack().title, QStringLiteral("One"));
        QCOMPARE(m.songChangeToken(), token);
        s.setPlayer(spotifyBus, "Playing", "Two", 200);
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("Two"); }));
        QCOMPARE(m.songChangeToken(), token + 1);
    }

    void musicPausedNewTrackIsTaken()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::music);
        MediaManager& m = s.start();
        s.setPlayer(musicBus, "Paused", "Song", 240, {{"LoopStatus", "Track"}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("Song"); }));
        QVERIFY(!m.isPlaying());
        QVERIFY(m.isRepeatingOne());
        QCOMPARE(m.currentTrack().artist, QStringLiteral("Artist"));
        // Reading the same track again is no change.
        const int token = m.songChangeToken();
        m.fetchFromScriptingSource(false, false);
        s.idle();
        QCOMPARE(m.songChangeToken(), token);
        // A stopped Music only clears the playing flag.
        s.setPlayer(musicBus, "Playing", "Song", 240, {{"LoopStatus", "Track"}});
        QVERIFY(s.waitFor([&] { return m.isPlaying(); }));
        s.setPlayer(musicBus, "Stopped", "Song", 240, {{"LoopStatus", "Track"}});
        QVERIFY(s.waitFor([&] { return !m.isPlaying(); }));
        QCOMPARE(m.currentTrack().title, QStringLiteral("Song"));
    }

    // A remembered single-track repeat outlives a "not repeating" reading; a remembered context does not.
    void spotifyRememberedRepeat_data()
    {
        QTest::addColumn<int>("remembered");
        QTest::addColumn<bool>("repeating");
        QTest::addColumn<bool>("repeatingOne");
        QTest::newRow("track") << int(Scripting::SpotifyRepeatMode::track) << true << true;
        QTest::newRow("context") << int(Scripting::SpotifyRepeatMode::context) << false << false;
    }
    void spotifyRememberedRepeat()
    {
        QFETCH(int, remembered);
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        MediaManager& m = s.start();
        s.setPlayer(spotifyBus, "Playing", "One", 200, {{"LoopStatus", "Playlist"}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("One"); }));
        m.spotifyRepeatMode = Scripting::SpotifyRepeatMode(remembered);
        s.setPlayer(spotifyBus, "Playing", "Two", 200, {{"LoopStatus", "None"}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("Two"); }));
        QTEST(m.isRepeating(), "repeating");
        QTEST(m.isRepeatingOne(), "repeatingOne");
    }

    void notificationRules()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::music);
        MediaManager& m = s.start();
        // With the source Music, Spotify's notifications are not its own.
        s.setPlayer(spotifyBus, "Playing", "Elsewhere", 200);
        s.idle();
        QVERIFY(m.currentTrack().isEmpty());
        QCOMPARE(s.settings->get(SettingsKeys::musicApp), MusicApp::music);
        // With the automatic choice a playing Spotify takes over from its notification.
        s.settings->set(SettingsKeys::automaticMusicApp, true);
        s.setPlayer(spotifyBus, "Playing", "Here", 200);
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("Here"); }));
        QCOMPARE(s.settings->get(SettingsKeys::musicApp), MusicApp::spotify);
        // Music announcing itself while Spotify plays changes nothing.
        s.setPlayer(musicBus, "Paused", "Quiet", 200);
        s.idle();
        QCOMPARE(s.settings->get(SettingsKeys::musicApp), MusicApp::spotify);
        // A terminated state in capitals with a newline is a quit: no switch, the model resets.
        m.handlePlayerInfoChanged("com.apple.Music.playerInfo", "com.apple.Music", {{"Player State", "TERMINATED\n"}});
        QCOMPARE(s.settings->get(SettingsKeys::musicApp), MusicApp::spotify);
        QCOMPARE(m.currentTrack().title, QStringLiteral("Here"));
        m.handlePlayerInfoChanged("com.spotify.client.PlaybackStateChanged", "com.spotify.client",
                                  {{"Player State", "TERMINATED\n"}});
        QVERIFY(m.currentTrack().isEmpty());
        QVERIFY(!m.isPlaying());
    }

    // A player announces a change of its playback state or track, nothing else: Music
    // appearing stopped, or changing only its volume, leaves a playing browser the source.
    void aQuietPlayerLeavesThePlayingSourceAlone()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::automaticMusicApp, true);
        MediaManager& m = s.start();
        s.play(NowPlayingScene::player("Song", true));
        QVERIFY(m.isPlaying());
        s.notch.take();
        s.setPlayer(musicBus, "Stopped", "Queued", 200, {{"Volume", 1.0}});
        s.setPlayer(musicBus, "Stopped", "Queued", 200, {{"Volume", 0.5}});
        s.idle();
        QCOMPARE(s.settings->get(SettingsKeys::musicApp), MusicApp::system);
        QVERIFY(m.isPlaying());
        QCOMPARE(m.currentTrack().title, QStringLiteral("Song"));
        QVERIFY(!s.notch.take().contains("end"));
        // Starting to play is news: Music takes over.
        s.setPlayer(musicBus, "Playing", "Queued", 200, {{"Volume", 0.5}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("Queued"); }));
        QCOMPARE(s.settings->get(SettingsKeys::musicApp), MusicApp::music);
    }

    void ownerLeavingResets()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        MediaManager& m = s.start();
        s.setPlayer(spotifyBus, "Playing", "One", 200);
        QVERIFY(s.waitFor([&] { return m.isPlaying() && m.currentTrack().title == QLatin1String("One"); }));
        s.notch.take();
        s.players().removePlayer(spotifyBus);
        s.settle();
        QVERIFY(m.currentTrack().isEmpty());
        QVERIFY(!m.isPlaying());
        QVERIFY(!m.isPositionTimerRunning());
        QVERIFY(s.notch.take().contains("end"));
    }

    void playerPositionIsClamped_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("shown");
        QTest::newRow("past the end") << 240.0 << 250.0 << 240.0;
        QTest::newRow("negative") << 240.0 << -3.0 << 0.0;
        QTest::newRow("no duration: no cap") << 0.0 << 250.0 << 250.0;
    }
    void playerPositionIsClamped()
    {
        QFETCH(double, duration);
        QFETCH(double, position);
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::music);
        MediaManager& m = s.start();
        s.setPlayer(musicBus, "Playing", "Song", duration, {{"Position", qlonglong(position * 1e6)}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("Song"); }));
        m.refreshPlaybackPosition();
        QFETCH(double, shown);
        QVERIFY(s.waitFor([&] { return m.seekerPosition() == shown; }));
    }

    void helperSeekerReply()
    {
        PlayersScene s;
        MediaManager& m = s.start();
        auto p = NowPlayingScene::player("Song", true, 200);
        p.elapsed = 97;
        p.rate = 1.25;
        s.play(p);
        // While a seek settles, a position 2 s or more off the slider is ignored.
        m.setSeekerPosition(100);
        m.beginSeeking();
        m.refreshPlaybackPosition();
        s.settle();
        QCOMPARE(m.seekerPosition(), 100.0);
        QCOMPARE(m.playbackSpeed(), std::optional(1.25));
        p.elapsed = 99;
        s.helper->setPlayer(p);
        s.settle();
        m.refreshPlaybackPosition();
        s.settle();
        QCOMPARE(m.seekerPosition(), 99.0);
        // Newer systems show the rate to one decimal place.
        dynamic_cast<FixedSystemVersion&>(s.get<SystemVersion>()).setVersion(QVersionNumber(26, 0));
        m.refreshPlaybackPosition();
        s.settle();
        QCOMPARE(m.playbackSpeed(), std::optional(1.3));
        // A reply without a duration clears it.
        p.duration = 0;
        s.helper->setPlayer(p);
        s.settle();
        m.refreshPlaybackPosition();
        s.settle();
        QCOMPARE(m.trackDuration(), 0.0);
    }

    // A player's texts are cut and cannot reorder what is shown, through the helper and through a link.
    void outsideTextsAreShownAsText()
    {
        const QString title = QStringLiteral("\u202E") + QString(100'000, u'T');
        const QString shown(OutsideText::maximumLength - 1, u'T');
        {
            PlayersScene s;
            MediaManager& m = s.start();
            s.play(NowPlayingScene::player(title, true));
            QCOMPARE(m.currentTrack().title, shown);
        }
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        MediaManager& m = s.start();
        s.setPlayer(spotifyBus, "Playing", title, 200, {}, {{"xesam:artist", QStringList(1000, QString(600, u'a'))}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == shown; }));
        QCOMPARE(m.currentTrack().artist, QString(OutsideText::maximumLength, u'a'));
    }

    void transportRouting()
    {
        PlayersScene s;
        MediaManager& m = s.start();
        s.play(NowPlayingScene::player("Song", true, 180));
        // The system's source: the skips move the position within the track.
        m.setHasRewind(true);
        m.setHasFastForward(true);
        m.setSeekerPosition(10);
        m.previousTrack();
        QCOMPARE(m.seekerPosition(), 0.0);
        QVERIFY(m.isSeeking());
        m.setSeekerPosition(170);
        m.nextTrack();
        QCOMPARE(m.seekerPosition(), 180.0);
        const QStringList requests = s.helper->requests();
        QVERIFY(requests.contains("previousTrack") && requests.contains("nextTrack"));
        // Two seeks 1 s apart hold until 1.5 s after the second.
        s.advance(1.0);
        m.seek();
        s.advance(1.0);
        QVERIFY(m.isSeeking());
        s.advance(0.6);
        QVERIFY(!m.isSeeking());
    }

    void spotifySkipsStayInTheTrack()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        MediaManager& m = s.start();
        s.setPlayer(spotifyBus, "Playing", "Show", 3600, {{"Position", qlonglong(10e6)}},
                    {{"mpris:trackid", "/com/spotify/track/abc"}});
        QVERIFY(s.waitFor([&] { return m.hasRewind(); }));
        m.setSeekerPosition(10);
        m.previousTrack();
        QCOMPARE(m.seekerPosition(), 10.0);   // the model waits for the player
        QVERIFY(s.waitFor([&] { return s.players().player(spotifyBus)->properties.value("Position").toLongLong() == 0; }));
        QCOMPARE(m.spotify()->calls().last(), QStringLiteral("SetPosition"));
        // A seek past either end stays in the track.
        for (const auto& [asked, kept] : {std::pair(1e308, 3600.0), std::pair(-1.0, 0.0)}) {
            m.setSeekerPosition(asked);
            m.seek();
            QCOMPARE(m.seekerPosition(), kept);
            QVERIFY(s.waitFor([&, kept = kept] {
                return s.players().player(spotifyBus)->properties.value("Position").toLongLong() == qlonglong(kept * 1e6);
            }));
        }
        // Music's previous is always the player's own.
        s.settings->set(SettingsKeys::musicApp, MusicApp::music);
        s.setPlayer(musicBus, "Playing", "Song", 200);
        s.idle();
        m.previousTrack();
        QCOMPARE(m.music()->calls().last(), QStringLiteral("Previous"));
    }

    void browserSessionRaised()
    {
        PlayersScene s;
        MediaManager& m = s.start();
        dynamic_cast<SimulatedApplications&>(s.get<Applications>()).install("google-chrome", "/usr/bin/google-chrome");
        auto p = NowPlayingScene::player("A \"quoted\" song", true, 200);
        p.bundleIdentifier = "google-chrome";
        s.play(p);
        QCOMPARE(m.appBundleId(), std::optional<QString>("com.google.Chrome"));
        s.setPlayer("org.mpris.MediaPlayer2.chromium.instance11", "Playing", "Other", 100);
        s.setPlayer("org.mpris.MediaPlayer2.chromium.instance12", "Playing", "A \"quoted\" song - Video", 100);
        m.openSourceApp();
        QVERIFY(s.waitFor([&] { return s.players().sent().contains("org.mpris.MediaPlayer2.chromium.instance12 Raise"); }));
        QVERIFY(!s.players().sent().contains("org.mpris.MediaPlayer2.chromium.instance11 Raise"));
    }

    void musicTogglesCycleAndPend()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::music);
        MediaManager& m = s.start();
        s.setPlayer(musicBus, "Playing", "Song", 200, {{"LoopStatus", "None"}, {"Shuffle", false}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("Song"); }));
        const QList<std::pair<bool, bool>> cycle{{true, false}, {true, true}, {false, false}};
        for (const auto& [repeating, one] : cycle) {
            m.toggleRepeat();
            QCOMPARE(m.isRepeating(), repeating);
            QCOMPARE(m.isRepeatingOne(), one);
        }
        // Two quick shuffle toggles start the second from the pending value.
        m.toggleShuffle();
        m.toggleShuffle();
        QVERIFY(!m.isShuffled());
        QCOMPARE(m.pendingMusicShuffleEnabled, std::optional(false));
        // Both writes reach the player before it is read: a read between them would
        // rightly keep the pending value until the player reports it.
        s.settle();
        m.fetchFromScriptingSource(false, false);
        QVERIFY(s.waitFor([&] { return !m.pendingMusicShuffleEnabled; }));
        QVERIFY(!m.isShuffled());
        // Music's player cannot mark a favourite: its control is off while it runs.
        QVERIFY(m.isMusicRunning());
        QVERIFY(!m.canLove());
    }

    void spotifyRepeatRollsBack()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        MediaManager& m = s.start();
        s.setPlayer(spotifyBus, "Playing", "One", 200, {{"LoopStatus", "Playlist"}},
                    {{"mpris:trackid", "/com/spotify/track/abc"}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("One"); }));
        // No remembered mode and repeating: the toggle goes on to the single track.
        m.toggleRepeat();
        QVERIFY(m.isRepeating() && m.isRepeatingOne());
        QVERIFY(s.waitFor([&] { return s.players().player(spotifyBus)->properties.value("LoopStatus") == "Track"; }));
        // A failing command puts the mode back.
        m.setSpotifyExecutableRunner([](const QStringList&, double) { return std::optional(Scripting::ExecutableResult{1, {}}); },
                                     [] { return std::optional<QString>("/bridge"); });
        m.toggleRepeat();
        QVERIFY(!m.isRepeating());
        QVERIFY(s.waitFor([&] { return m.isRepeatingOne(); }));
        QCOMPARE(m.spotifyRepeatMode, std::optional(Scripting::SpotifyRepeatMode::track));
        // ... unless the source changed meanwhile.
        m.toggleRepeat();
        s.settings->set(SettingsKeys::musicApp, MusicApp::music);
        s.idle();
        QVERIFY(!m.isRepeating());
    }

    void spotifyFavouriteRollsBack()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        MediaManager& m = s.start();
        QVERIFY(!m.canLove());
        m.toggleLoved();   // no track URI: nothing happens
        QVERIFY(!m.isLoved());
        s.setPlayer(spotifyBus, "Playing", "One", 200, {}, {{"mpris:trackid", "/com/spotify/track/abc"}});
        QVERIFY(s.waitFor([&] { return m.trackUri().has_value(); }));
        QVERIFY(m.canLove());
        // Saving is not supported by the player: the toggle rolls back.
        m.toggleLoved();
        QVERIFY(m.isLoved());
        QVERIFY(s.waitFor([&] { return !m.isLoved(); }));
        QVERIFY(!m.pendingSpotifyLoved);
    }

    // Spotify's artwork comes only from its own image host over https.
    void spotifyArtworkHost()
    {
        PlayersScene s;
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        s.http.setResponder([](const QUrl&) { return std::optional(NowPlayingScene::png(Qt::red)); });
        MediaManager& m = s.start();
        s.setPlayer(spotifyBus, "Playing", "Elsewhere", 200, {}, {{"mpris:artUrl", "https://images.example.com/a.png"}});
        QVERIFY(s.waitFor([&] { return m.currentTrack().title == QLatin1String("Elsewhere"); }));
        s.idle();
        QVERIFY(s.http.requested().isEmpty());
        QVERIFY(m.currentTrack().albumArt.isNull());
        s.setPlayer(spotifyBus, "Playing", "Home", 200, {}, {{"mpris:artUrl", "https://i.scdn.co/image/ab67616d"}});
        QVERIFY(s.waitFor([&] { return !m.currentTrack().albumArt.isNull(); }));
        QCOMPARE(s.http.requested(), QList<QUrl>({QUrl("https://i.scdn.co/image/ab67616d")}));
        QVERIFY(!m.isArtworkFetchRunning());
    }

    void systemSourceTogglesDoNothing()
    {
        PlayersScene s;
        MediaManager& m = s.start();
        s.play(NowPlayingScene::player("Song", true));
        m.setHasShuffle(true);
        m.toggleLoved();
        m.toggleShuffle();
        m.toggleRepeat();
        QVERIFY(!m.isLoved() && !m.isShuffled() && !m.isRepeating());
        QVERIFY(!m.canLove());
        QVERIFY(!m.isShuffleAvailable());
    }
};

QTEST_MAIN(PlayersModelTest)
#include "PlayersModelTest.moc"
