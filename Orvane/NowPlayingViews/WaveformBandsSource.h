#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class AudioManager;
class Scheduler;

// What the waveform's spectrum sessions need of the audio-capture model: make
// an analyzer, configure its bands, hear when new magnitudes are ready, attach
// it to the process that plays the now-playing audio, and read it.
class WaveformBandsSource {
public:
    virtual ~WaveformBandsSource() = default;
    virtual std::optional<quintptr> makeSpectrumAnalyzer() = 0;
    // False when the analyzer cannot be configured (it is then used as it is).
    virtual bool configureBand(quintptr analyzer, float startFrequency, float endFrequency) = 0;
    // False when the analyzer cannot report updates; the handler may run on any thread.
    virtual bool setUpdateHandler(quintptr analyzer, std::function<void()> handler) = 0;
    virtual void releaseAnalyzer(quintptr analyzer) = 0;
    virtual std::optional<qint32> resolveNowPlayingAudioPID() = 0;
    virtual bool addSpectrumObserver(quintptr analyzer, quintptr owner, qint32 pid) = 0;
    virtual void removeSpectrumObserver(quintptr owner) = 0;
    // One value per band (linear, or decibels at or below 0); empty when unreadable.
    virtual QList<float> readSpectrumBands(quintptr analyzer, int count) = 0;
};

// The audio-capture model as a spectrum source. Its analyzer measures fixed
// logarithmic bands; a session's bands are read as the loudest analyzer band
// whose centre lies inside each. Updates are heard by reading at the analyzer's
// own pace (48 times a second) while an observer is attached, and only then.
class AudioManagerBandsSource final : public WaveformBandsSource {
public:
    AudioManagerBandsSource(AudioManager& audio, Scheduler& scheduler);
    ~AudioManagerBandsSource() override;
    static AudioManagerBandsSource& shared();

    std::optional<quintptr> makeSpectrumAnalyzer() override;
    bool configureBand(quintptr analyzer, float startFrequency, float endFrequency) override;
    bool setUpdateHandler(quintptr analyzer, std::function<void()> handler) override;
    void releaseAnalyzer(quintptr analyzer) override;
    std::optional<qint32> resolveNowPlayingAudioPID() override;
    bool addSpectrumObserver(quintptr analyzer, quintptr owner, qint32 pid) override;
    void removeSpectrumObserver(quintptr owner) override;
    QList<float> readSpectrumBands(quintptr analyzer, int count) override;

    // The analyzer's own band edges (hertz), lowest first.
    static std::pair<double, double> analyzerBand(int index);

private:
    struct State;
    std::unique_ptr<State> d;
};
