#pragma once

#include <QList>
#include <QMap>
#include <QPointer>

#include <map>
#include <memory>

class Scheduler;
class WaveformBandsSource;
class WaveformView;

// One analyzer for every live waveform of one bar count: it is configured with
// one band per bar, attached to the process that plays the now-playing audio,
// and its magnitudes, shaped into levels, go to every view of that count.
class WaveformBandsSession {
public:
    // None when no analyzer can be made or it cannot report updates.
    static std::unique_ptr<WaveformBandsSession> make(int bandCount, WaveformBandsSource& source,
                                                         Scheduler& scheduler);
    ~WaveformBandsSession();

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
    WaveformBandsSession(int bandCount, quintptr analyzer, WaveformBandsSource& source, Scheduler& scheduler);
    WaveformBandsSource& m_source;
    Scheduler& m_scheduler;
    quintptr m_analyzer = 0;
    int m_bandCount = 0;
    bool m_isActive = false;
    bool m_isUpdateScheduled = false;
    QList<double> m_lastLevels;
    std::shared_ptr<WaveformBandsSession*> m_self;   // cleared when the session goes
};

class WaveformBandsCenter {
public:
    WaveformBandsCenter(WaveformBandsSource& source, Scheduler& scheduler);
    ~WaveformBandsCenter();
    static WaveformBandsCenter& shared();

    bool registerView(WaveformView* view, int bandCount);
    void unregisterView(WaveformView* view, int bandCount);

    WaveformBandsSession* session(int bandCount) const;
    int sessionCount() const { return int(m_sessions.size()); }

private:
    WaveformBandsSource& m_source;
    Scheduler& m_scheduler;
    std::map<int, std::unique_ptr<WaveformBandsSession>> m_sessions;
};
