#include "NowPlayingScene.h"

#include "Orvane/NowPlaying/AudioManager.h"
#include "Platform/Players/Players.h"
#include "Platform/Processes/Processes.h"
#include "Platform/SystemEvents/SystemEvents.h"

#include <QTest>

// A capture that counts the taps it makes and can refuse the permission.
class CountingCapture final : public AudioCapture {
public:
    Permission permission = Permission::authorized;
    int taps = 0;
    int stops = 0;
    quint32 objectIdentifier = 7;

    Permission preflight() const override { return permission; }
    void request(std::function<void(bool)> done) override { done(permission == Permission::authorized); }
    std::unique_ptr<SpectrumAnalyzer> makeAnalyzer() override { return std::make_unique<SpectrumAnalyzer>(); }
    std::unique_ptr<CaptureTap> makeTap(qint32, SpectrumAnalyzer&) override
    {
        ++taps;
        struct Tap final : CaptureTap {
            CountingCapture* owner;
            quint32 id;
            Tap(CountingCapture* o, quint32 i) : owner(o), id(i) {}
            quint32 objectIdentifier() const override { return id; }
            quint32 sampleRate() const override { return 48000; }
            quint32 channelCount() const override { return 2; }
            bool start() override { return true; }
            void stop() override { ++owner->stops; }
        };
        return std::make_unique<Tap>(this, objectIdentifier);
    }
};

struct AudioScene : NowPlayingScene {
    CountingCapture capture;
    SimulatedSystemEvents events;
    std::unique_ptr<AudioManager> audio;
    AudioManager& make(MediaManager* media = nullptr)
    {
        audio = std::make_unique<AudioManager>(AudioManager::Collaborators{
            capture, *settings, scheduler, get<Workspace>(), get<Processes>(), events, media});
        return *audio;
    }
};

class AudioManagerTest : public QObject {
    Q_OBJECT
private slots:
    void ownersShareOneTapPerProcess()
    {
        AudioScene s;
        AudioManager& a = s.make();
        QCOMPARE(a.authorizationStatus(), AudioManager::AudioPermissionStatus::authorized);
        const quintptr one = a.makeSpectrumObserver(), two = a.makeSpectrumObserver();
        // The same observer twice is registered once.
        QVERIFY(a.addSpectrumObserver(one, 100, 42));
        QVERIFY(a.addSpectrumObserver(one, 100, 42));
        QCOMPARE(a.analyzer()->observers(), QList<quintptr>({one}));
        QCOMPARE(s.capture.taps, 1);
        // A second owner of the same process reuses the tap.
        QVERIFY(a.addSpectrumObserver(two, 200, 42));
        QCOMPARE(s.capture.taps, 1);
        QCOMPARE(a.analyzer()->observers(), QList<quintptr>({one, two}));
        // Another process rebuilds it and registers every observer.
        const quintptr three = a.makeSpectrumObserver();
        QVERIFY(a.addSpectrumObserver(three, 300, 43));
        QCOMPARE(s.capture.taps, 2);
        QCOMPARE(a.spectrumPID(), std::optional<qint32>(43));
        QCOMPARE(a.analyzer()->observers().size(), 3);
        // Removing one owner keeps the tap; the last one leaving stops it.
        a.removeSpectrumObserver(100);
        a.removeSpectrumObserver(200);
        QVERIFY(a.analyzer());
        a.removeSpectrumObserver(300);
        QVERIFY(!a.analyzer());
        QCOMPARE(a.spectrumPID(), std::nullopt);
        QCOMPARE(a.readSpectrumBands(one, 0), QList<float>());
    }

    void refusedStartsAndPermissions()
    {
        AudioScene s;
        s.capture.objectIdentifier = 0xFFFFFFFFu;   // no audio object
        AudioManager& a = s.make();
        const quintptr observer = a.makeSpectrumObserver();
        QVERIFY(!a.addSpectrumObserver(observer, 1, 42));
        QVERIFY(!a.analyzer());
        s.capture.objectIdentifier = 9;
        QVERIFY(a.addSpectrumObserver(observer, 1, 42));
        // A permission withdrawn stops the tap on the next activation.
        s.capture.permission = AudioCapture::Permission::denied;
        emit s.events.didBecomeActive();
        s.settle();
        QCOMPARE(a.authorizationStatus(), AudioManager::AudioPermissionStatus::denied);
        QVERIFY(!a.analyzer());
        QVERIFY(!a.addSpectrumObserver(observer, 1, 42));
        s.capture.permission = AudioCapture::Permission::notDetermined;
        a.refreshAuthorizationStatus();
        QCOMPARE(a.authorizationStatus(), AudioManager::AudioPermissionStatus::notDetermined);
        // Linux asks nothing: a request grants here.
        s.capture.permission = AudioCapture::Permission::authorized;
        a.requestPermission();
        s.settle();
        QCOMPARE(a.authorizationStatus(), AudioManager::AudioPermissionStatus::authorized);
        QVERIFY(s.settings->get(SettingsKeys::hasPromptedAudioPermission));
    }

    void nowPlayingProcess()
    {
        AudioScene s;
        MediaManager& m = s.start();
        AudioManager& a = s.make(&m);
        QCOMPARE(a.resolveNowPlayingAudioPID(), std::nullopt);   // nothing plays
        // A native player: the process that owns its name.
        SimulatedPlayers::Player spotify;
        spotify.busName = "org.mpris.MediaPlayer2.spotify";
        spotify.pid = 3131;
        spotify.properties = {{"PlaybackStatus", "Playing"}};
        dynamic_cast<SimulatedPlayers&>(s.get<Players>()).setPlayer(spotify);
        s.settings->set(SettingsKeys::musicApp, MusicApp::spotify);
        QCOMPARE(a.resolveNowPlayingAudioPID(), std::optional<qint32>(3131));
        // A Chromium-family browser plays through its audio service.
        s.settings->set(SettingsKeys::musicApp, MusicApp::system);
        auto& workspace = dynamic_cast<SimulatedWorkspace&>(s.get<Workspace>());
        workspace.launch({700, QString("chromium"), QString("/usr/lib/chromium/chromium"), QString("Chromium")});
        m.setAppBundleId(QString("com.google.Chrome"));
        auto& processes = dynamic_cast<SimulatedProcesses&>(s.get<Processes>());
        processes.add({710, 1, "chromium", "/usr/lib/chromium/chromium --type=renderer"});
        QCOMPARE(a.resolveNowPlayingAudioPID(), std::optional<qint32>(700));
        processes.add({720, 1, "chromium",
                       "/usr/lib/chromium/chromium --type=utility --utility-sub-type=audio.mojom.AudioService"});
        QCOMPARE(a.resolveNowPlayingAudioPID(), std::optional<qint32>(720));
        processes.add({730, 700, "chromium",
                       "/usr/lib/chromium/chromium --type=utility --utility-sub-type=audio.mojom.AudioService"});
        QCOMPARE(a.resolveNowPlayingAudioPID(), std::optional<qint32>(730));
        // A WebKit client with no process moves on to the browser rules.
        m.setNowPlayingAudioClientBundleIdentifier(QString("com.apple.WebKit.GPU"));
        m.setNowPlayingAudioProcessIdentifier(0);
        QCOMPARE(a.resolveNowPlayingAudioPID(), std::optional<qint32>(730));
    }
};

QTEST_MAIN(AudioManagerTest)
#include "AudioManagerTest.moc"
