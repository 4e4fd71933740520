#include "Platform/AudioCapture/AudioCapture.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int windowSize = 2048;
constexpr double lowestFrequency = 40.0;
constexpr double highestFrequency = 16000.0;
}

void SpectrumAnalyzer::addObserver(quintptr observer)
{
    std::lock_guard lock(m_mutex);
    if (!m_observers.contains(observer)) m_observers.append(observer);
}

void SpectrumAnalyzer::removeObserver(quintptr observer)
{
    std::lock_guard lock(m_mutex);
    m_observers.removeAll(observer);
}

bool SpectrumAnalyzer::hasObserver(quintptr observer) const
{
    std::lock_guard lock(m_mutex);
    return m_observers.contains(observer);
}

QList<quintptr> SpectrumAnalyzer::observers() const
{
    std::lock_guard lock(m_mutex);
    return m_observers;
}

float SpectrumAnalyzer::bandLevel(quintptr observer, int index) const
{
    std::lock_guard lock(m_mutex);
    if (!m_observers.contains(observer) || index < 0 || index >= m_levels.size())
        return -std::numeric_limits<float>::infinity();
    return m_levels.at(index);
}

void SpectrumAnalyzer::setFormat(double sampleRate, int channels)
{
    std::lock_guard lock(m_mutex);
    m_sampleRate = sampleRate > 0 ? sampleRate : 48000;
    m_channels = std::max(1, channels);
    m_window.clear();
}

void SpectrumAnalyzer::setLevels(const QList<float>& levels)
{
    std::lock_guard lock(m_mutex);
    m_levels = levels;
}

void SpectrumAnalyzer::feed(const float* samples, qsizetype frames)
{
    std::lock_guard lock(m_mutex);
    for (qsizetype f = 0; f < frames; ++f) {
        float mono = 0;
        for (int c = 0; c < m_channels; ++c) mono += samples[f * m_channels + c];
        m_window.append(mono / float(m_channels));
    }
    if (m_window.size() < windowSize) return;
    // The newest full window; half of it stays for the next one.
    const QList<float> window = m_window.mid(m_window.size() - windowSize);
    m_window = window.mid(windowSize / 2);

    // One transform plan per feeding thread, freed when that thread ends.
    struct Plan {
        kiss_fftr_cfg config = kiss_fftr_alloc(windowSize, 0, nullptr, nullptr);
        ~Plan() { kiss_fftr_free(config); }
    };
    static thread_local Plan plan;
    std::vector<float> input(windowSize);
    double gain = 0;
    for (int i = 0; i < windowSize; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (windowSize - 1));
        input[size_t(i)] = float(window.at(i) * hann);
        gain += hann;
    }
    std::vector<kiss_fft_cpx> spectrum(windowSize / 2 + 1);
    kiss_fftr(plan.config, input.data(), spectrum.data());

    const double top = std::min(highestFrequency, m_sampleRate / 2);
    const double binWidth = m_sampleRate / windowSize;
    QList<float> levels;
    for (int band = 0; band < bandCount; ++band) {
        const double from = lowestFrequency * std::pow(top / lowestFrequency, double(band) / bandCount);
        const double to = lowestFrequency * std::pow(top / lowestFrequency, double(band + 1) / bandCount);
        const int first = std::max(1, int(std::floor(from / binWidth)));
        const int last = std::max(first, std::min(windowSize / 2, int(std::ceil(to / binWidth)) - 1));
        double peak = 0;
        for (int bin = first; bin <= last; ++bin)
            peak = std::max(peak, 2.0 * std::hypot(spectrum[size_t(bin)].r, spectrum[size_t(bin)].i) / gain);
        levels.append(peak > 0 ? float(std::min(0.0, 20.0 * std::log10(peak))) : -std::numeric_limits<float>::infinity());
    }
    m_levels = levels;
}

std::unique_ptr<AudioCapture> AudioCapture::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedAudioCapture>();
    return std::make_unique<PulseAudioCapture>();
}

// simulated

namespace {
class SimulatedTap final : public CaptureTap {
public:
    explicit SimulatedTap(qint32 pid) : m_pid(pid) {}
    quint32 objectIdentifier() const override { return quint32(m_pid) + 1; }
    quint32 sampleRate() const override { return 48000; }
    quint32 channelCount() const override { return 2; }
    bool start() override { return true; }
    void stop() override {}

private:
    qint32 m_pid;
};
}

void SimulatedAudioCapture::request(std::function<void(bool)> done)
{
    if (m_grants) m_permission = Permission::authorized;
    else m_permission = Permission::denied;
    done(m_grants);
}

std::unique_ptr<SpectrumAnalyzer> SimulatedAudioCapture::makeAnalyzer()
{
    auto analyzer = std::make_unique<SpectrumAnalyzer>();
    analyzer->setLevels(m_levels);
    return analyzer;
}

std::unique_ptr<CaptureTap> SimulatedAudioCapture::makeTap(qint32 pid, SpectrumAnalyzer& analyzer)
{
    if (pid <= 0) return nullptr;
    analyzer.setLevels(m_levels);
    return std::make_unique<SimulatedTap>(pid);
}

void SimulatedAudioCapture::setLevels(const QList<float>& levels) { m_levels = levels; }
