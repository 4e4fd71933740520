/*
 * Adapts the audio manager's fixed-band spectrum to callers that want bands of their own and a
 * regular call to read them. An analyzer is made first, then given its bands and a handler, then
 * attached to a process under an owner key. Attaching starts a repeating task that calls the
 * handler without magnitudes; those come from a separate read. Detaching stops the task but keeps
 * the analyzer and its setup, while releasing drops both.
 */
#include "Orvane/NowPlayingViews/WaveformBandsSource.h"

#include "Orvane/NowPlaying/AudioManager.h"
#include "Runtime/Scheduler.h"
#include "Runtime/TaskHandle.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace {
// The capture analyzer's bands: logarithmic from 40 Hz to 16 kHz.
constexpr double analyzerLowest = 40.0;
constexpr double analyzerHighest = 16000.0;
constexpr double pollInterval = 1.0 / 48;
}

struct AudioManagerBandsSource::State {
    AudioManager& audio;
    Scheduler& scheduler;
    struct Analyzer {
        QList<std::pair<float, float>> bands;
        std::function<void()> handler;
        quintptr owner = 0;
        TaskHandle poll;
    };
    QHash<quintptr, Analyzer> analyzers;
    QHash<quintptr, quintptr> owners;   // owner -> analyzer
};

// Edges are spaced by an equal ratio over a range that spans a factor of 400: edge 0 is 40 Hz, a
// halfway edge would be 40 * sqrt(400) = 800 Hz and edge n is 16 kHz. The index must stay below n,
// as the upper end is edge(index + 1).
std::pair<double, double> AudioManagerBandsSource::analyzerBand(int index)
{
    const int n = SpectrumAnalyzer::bandCount;
    auto edge = [n](int i) { return analyzerLowest * std::pow(analyzerHighest / analyzerLowest, double(i) / n); };
    return {edge(index), edge(index + 1)};
}

AudioManagerBandsSource::AudioManagerBandsSource(AudioManager& audio, Scheduler& scheduler)
    : d(new State{audio, scheduler, {}, {}})
{
}

AudioManagerBandsSource::~AudioManagerBandsSource()
{
    // The polling tasks capture this object, so they must not outlive it.
    for (auto& analyzer : d->analyzers) analyzer.poll.cancel();
}

AudioManagerBandsSource& AudioManagerBandsSource::shared()
{
    // Lives for the process, like the centre that uses it.
    static auto* source = new AudioManagerBandsSource(AudioManager::shared(), Scheduler::main());
    return *source;
}

std::optional<quintptr> AudioManagerBandsSource::makeSpectrumAnalyzer()
{
    const quintptr id = d->audio.makeSpectrumObserver();
    d->analyzers.insert(id, {});
    return id;
}

bool AudioManagerBandsSource::configureBand(quintptr analyzer, float startFrequency, float endFrequency)
{
    auto it = d->analyzers.find(analyzer);
    if (it == d->analyzers.end()) return false;
    // The order of these calls matters: the band added at position i is the one read back as value
    // i.
    it->bands.append({startFrequency, endFrequency});
    return true;
}

bool AudioManagerBandsSource::setUpdateHandler(quintptr analyzer, std::function<void()> handler)
{
    auto it = d->analyzers.find(analyzer);
    if (it == d->analyzers.end()) return false;
    it->handler = std::move(handler);
    return true;
}

void AudioManagerBandsSource::releaseAnalyzer(quintptr analyzer)
{
    auto it = d->analyzers.find(analyzer);
    if (it == d->analyzers.end()) return;
    it->poll.cancel();
    d->analyzers.erase(it);
}

std::optional<qint32> AudioManagerBandsSource::resolveNowPlayingAudioPID()
{
    return d->audio.resolveNowPlayingAudioPID();
}

bool AudioManagerBandsSource::addSpectrumObserver(quintptr analyzer, quintptr owner, qint32 pid)
{
    auto it = d->analyzers.find(analyzer);
    if (it == d->analyzers.end() || !d->audio.addSpectrumObserver(analyzer, owner, pid)) return false;
    it->owner = owner;
    d->owners.insert(owner, analyzer);
    // Attaching again keeps the running task, so one analyzer is not polled twice; a task
    // cancelled by a detach is replaced.
    if (!it->poll.isValid() || it->poll.isCancelled()) {
        it->poll = d->scheduler.every(pollInterval, [this, analyzer] {
            // Looked up by id on each tick, because the hash may move its entries or lose this one
            // between ticks.
            const auto found = d->analyzers.constFind(analyzer);
            if (found != d->analyzers.cend() && found->handler) found->handler();
        });
    }
    return true;
}

void AudioManagerBandsSource::removeSpectrumObserver(quintptr owner)
{
    d->audio.removeSpectrumObserver(owner);
    const quintptr analyzer = d->owners.take(owner);
    auto it = d->analyzers.find(analyzer);
    if (it != d->analyzers.end()) it->poll.cancel();
}

QList<float> AudioManagerBandsSource::readSpectrumBands(quintptr analyzer, int count)
{
    const auto it = d->analyzers.constFind(analyzer);
    if (it == d->analyzers.cend() || count <= 0) return {};
    // The whole spectrum is read whatever the count, since a requested band may draw on any part
    // of it. An empty result is passed on, which keeps unreadable apart from silent.
    const QList<float> raw = d->audio.readSpectrumBands(analyzer, SpectrumAnalyzer::bandCount);
    if (raw.isEmpty()) return {};
    QList<float> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Bands beyond the configured ones are filled with minus infinity, which shapes to level
        // 0, so the result keeps the length asked for.
        if (i >= it->bands.size()) {
            values.append(-std::numeric_limits<float>::infinity());
            continue;
        }
        const auto [from, to] = it->bands.at(i);
        float loudest = -std::numeric_limits<float>::infinity();
        for (int b = 0; b < raw.size(); ++b) {
            const auto [lo, hi] = analyzerBand(b);
            // The geometric mean is the middle on a logarithmic scale: 200 Hz for a band from 100
            // to 400. With the upper end excluded below, a centre on a shared edge counts for one
            // band only.
            const double centre = std::sqrt(lo * hi);
            if (centre >= from && centre < to) loudest = std::max(loudest, raw.at(b));
        }
        // A band narrower than the analyzer's takes the analyzer band it falls in.
        if (std::isinf(loudest) && loudest < 0) {
            // Any overlap is enough here, and the louder of two straddled bands wins. A band
            // wholly outside 40 Hz to 16 kHz still stays at minus infinity.
            for (int b = 0; b < raw.size(); ++b) {
                const auto [lo, hi] = analyzerBand(b);
                if (hi > from && lo < to) loudest = std::max(loudest, raw.at(b));
            }
        }
        values.append(loudest);
    }
    return values;
}
