#pragma once

#include "Platform/Platform.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Band levels of the audio a tap hands in: an FFT over the newest window,
// log-spaced bands, each in decibels (at most 0; silence is minus infinity).
// Observers are the readers that want the levels; the capture thread feeds.
class SpectrumAnalyzer {
public:
    static constexpr int bandCount = 20;
    virtual ~SpectrumAnalyzer() = default;

    void addObserver(quintptr observer);
    void removeObserver(quintptr observer);
    bool hasObserver(quintptr observer) const;
    QList<quintptr> observers() const;
    // The observer's level of one band, in decibels.
    float bandLevel(quintptr observer, int index) const;

    // Interleaved float samples from the tap, at the format the tap reports.
    void setFormat(double sampleRate, int channels);
    void feed(const float* samples, qsizetype frames);
    // Sets the levels directly (the simulated capture's analyzer).
    void setLevels(const QList<float>& levels);

protected:
    mutable std::mutex m_mutex;
    QList<quintptr> m_observers;
    QList<float> m_levels;
    double m_sampleRate = 48000;
    int m_channels = 2;
    QList<float> m_window;   // mono samples of the newest window
};

// A capture of the audio one process plays.
class CaptureTap {
public:
    virtual ~CaptureTap() = default;
    // The audio object the tap records; 0 and 0xFFFFFFFF mean none.
    virtual quint32 objectIdentifier() const = 0;
    virtual quint32 sampleRate() const = 0;
    virtual quint32 channelCount() const = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
};

// The audio-capture service: the capture permission and taps on a process's audio.
class AudioCapture : public QObject {
    Q_OBJECT
public:
    enum class Permission { notDetermined, denied, authorized };
    static std::unique_ptr<AudioCapture> create(Platform::Mode mode);

    virtual Permission preflight() const = 0;
    // Asks for the permission; `done` may come on any thread.
    virtual void request(std::function<void(bool granted)> done) = 0;
    virtual std::unique_ptr<SpectrumAnalyzer> makeAnalyzer() = 0;
    // A tap on the process's audio feeding the analyzer; none when the process plays nothing.
    virtual std::unique_ptr<CaptureTap> makeTap(qint32 pid, SpectrumAnalyzer& analyzer) = 0;
};

// Stand-in: permission and grant as the simulator sets them; taps on any pid,
// their analyzer handing out the levels given.
class SimulatedAudioCapture final : public AudioCapture {
    Q_OBJECT
public:
    Permission preflight() const override { return m_permission; }
    void request(std::function<void(bool)> done) override;
    std::unique_ptr<SpectrumAnalyzer> makeAnalyzer() override;
    std::unique_ptr<CaptureTap> makeTap(qint32 pid, SpectrumAnalyzer& analyzer) override;

    void setPermission(Permission permission) { m_permission = permission; }
    void setGrants(bool grants) { m_grants = grants; }
    void setLevels(const QList<float>& levels);
    QList<float> levels() const { return m_levels; }

private:
    Permission m_permission = Permission::authorized;
    bool m_grants = true;
    QList<float> m_levels;
    QList<SpectrumAnalyzer*> m_analyzers;
    friend class SimulatedAnalyzer;
};

// PulseAudio: Linux asks no capture permission; a tap records the monitor of the
// sink that plays the process's sink input, limited to that input.
class PulseAudioCapture final : public AudioCapture {
    Q_OBJECT
public:
    PulseAudioCapture();
    ~PulseAudioCapture() override;
    Permission preflight() const override { return Permission::authorized; }
    void request(std::function<void(bool)> done) override { done(true); }
    std::unique_ptr<SpectrumAnalyzer> makeAnalyzer() override;
    std::unique_ptr<CaptureTap> makeTap(qint32 pid, SpectrumAnalyzer& analyzer) override;

    struct Connection;

private:
    std::shared_ptr<Connection> connection();
    std::shared_ptr<Connection> m_connection;
    bool m_loggedAbsent = false;
};
