/*
 * Drives the audio-capture model through the spectrum-source interface the waveform uses, with
 * capture, system events and time all under the test's control. The source hands out an analyzer
 * handle, bands are configured on it, and an observer is attached before levels can be read.
 * Update callbacks come from the scene's scheduler, so they arrive only when the test advances it.
 * Removing the observer stops them, and releasing the handle makes later reads empty.
 */
#include "Orvane/NowPlaying/NowPlayingScene.h"

#include "Orvane/NowPlaying/AudioManager.h"
#include "Orvane/NowPlayingViews/WaveformGeometry.h"
#include "Orvane/NowPlayingViews/WaveformBandsSource.h"
#include "Platform/Processes/Processes.h"
#include "Platform/SystemEvents/SystemEvents.h"

#include <QTest>

#include <cmath>
#include <limits>

// A capture that always grants and taps.
class GrantingCapture final : public AudioCapture {
public:
    Permission preflight() const override { return Permission::authorized; }
    void request(std::function<void(bool)> done) override { done(true); }
    std::unique_ptr<SpectrumAnalyzer> makeAnalyzer() override { return std::make_unique<SpectrumAnalyzer>(); }
    std::unique_ptr<CaptureTap> makeTap(qint32, SpectrumAnalyzer&) override
    {
        struct Tap final : CaptureTap {
            quint32 objectIdentifier() const override { return 9; }
            quint32 sampleRate() const override { return 48000; }
            quint32 channelCount() const override { return 2; }
            bool start() override { return true; }
            void stop() override {}
        };
        return std::make_unique<Tap>();
    }
};

// The audio-capture model seen as the waveform's spectrum source.
class BandsSourceTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheSessionsBandsAndHearsUpdatesOnlyWhileAttached()
    {
        NowPlayingScene scene;
        GrantingCapture capture;
        SimulatedSystemEvents events;
        AudioManager audio(AudioManager::Collaborators{capture, *scene.settings, scene.scheduler,
                                                       scene.get<Workspace>(), scene.get<Processes>(), events, nullptr});
        AudioManagerBandsSource source(audio, scene.scheduler);

        const quintptr analyzer = *source.makeSpectrumAnalyzer();
        // Bands are configured before any read, because a read is answered per configured band.
        // Six are set up here, which matters for the read of eight below.
        for (const auto& [from, to] : WaveformGeometry::frequencyBands(6)) QVERIFY(source.configureBand(analyzer, from, to));
        int updates = 0;
        QVERIFY(source.setUpdateHandler(analyzer, [&updates] { ++updates; }));
        QVERIFY(source.readSpectrumBands(analyzer, 6).isEmpty());   // nothing attached yet
        QVERIFY(source.addSpectrumObserver(analyzer, 100, 42));

        // The analyzer's own bands at -b dB: each session band takes its loudest.
        QList<float> levels;
        // Levels fall by 1 dB per analyzer band (0, -1, -2 and so on), so a value read back tells
        // which analyzer band it came from.
        for (int b = 0; b < SpectrumAnalyzer::bandCount; ++b) levels.append(-float(b));
        audio.analyzer()->setLevels(levels);
        const QList<float> read = source.readSpectrumBands(analyzer, 8);
        QCOMPARE(read.size(), 8);
        QCOMPARE(read.at(0), 0.0f);    // 20-81 Hz holds the two lowest analyzer bands
        QCOMPARE(read.at(1), -2.0f);   // 81-170 Hz starts at the third
        for (int i = 0; i < 6; ++i) QVERIFY(read.at(i) <= 0);
        // Asking for eight still returns eight entries; those past the six configured are negative
        // infinity.
        QVERIFY(std::isinf(read.at(7)) && read.at(7) < 0);   // beyond the configured bands: silence

        scene.scheduler.advance(0.1);
        // At least four updates in 0.1 s of virtual time.
        QVERIFY(updates >= 4);
        source.removeSpectrumObserver(100);
        const int afterRemoval = updates;
        scene.scheduler.advance(0.1);
        // The count is compared with its value at removal, since its exact size doesn't matter.
        QCOMPARE(updates, afterRemoval);
        source.releaseAnalyzer(analyzer);   // a released analyzer is read as nothing
        QVERIFY(source.readSpectrumBands(analyzer, 6).isEmpty());
    }
};

QTEST_MAIN(BandsSourceTest)
#include "BandsSourceTest.moc"
