#pragma once

#include <QList>
#include <QMap>
#include <QPointer>

#include <map>
#include <memory>

class Scheduler;
class WaveformSpectrumSource;
class WaveformView;

// One analyzer for every live waveform of one bar count: it is configured with
// one band per bar, attached to the process that plays the now-playing audio,
// and its magnitudes, shaped into levels, go to every view of that count.
class WaveformSpectrumSession {
public:
    // None when no analyzer can be made or it cannot report updates.
    static std::unique_ptr<WaveformSpectrumSession> make(int bandCount, WaveformSpectrumSource& source,
                                                         Scheduler& scheduler);
    ~WaveformSpectrumSession();

    bool activate();
    // The analyzer's handler: may come from any thread; bursts make one update.
    void scheduleLevelUpdate();
    void updateLevels();
    void deactivate();

    QList<QPointer<WaveformView>> views;
    bool isActive() const { return m_isActive; }
    const QList<double>& lastLevels() const { return m_lastLevels; }
    int bandCount() const { return m_bandCount; }

private:
    WaveformSpectrumSession(int bandCount, quintptr analyzer, WaveformSpectrumSource& source, Scheduler& scheduler);
    WaveformSpectrumSource& m_source;
    Scheduler& m_scheduler;
    quintptr m_analyzer = 0;
    int m_bandCount = 0;
    bool m_isActive = false;
    bool m_isUpdateScheduled = false;
    QList<double> m_lastLevels;
    std::shared_ptr<WaveformSpectrumSession*> m_self;   // cleared when the session goes
};

class WaveformSpectrumCenter {
public:
    WaveformSpectrumCenter(WaveformSpectrumSource& source, Scheduler& scheduler);
    ~WaveformSpectrumCenter();
    static WaveformSpectrumCenter& shared();

    bool registerView(WaveformView* view, int bandCount);
    void unregisterView(WaveformView* view, int bandCount);

    WaveformSpectrumSession* session(int bandCount) const;
    int sessionCount() const { return int(m_sessions.size()); }

private:
    WaveformSpectrumSource& m_source;
    Scheduler& m_scheduler;
    std::map<int, std::unique_ptr<WaveformSpectrumSession>> m_sessions;
};
