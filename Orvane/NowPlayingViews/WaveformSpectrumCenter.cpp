/*
 * Shares one spectrum analyzer among the views that have the same bar count. Registering a view
 * finds or makes the session for its count and attaches it to the playing process; the last view
 * to leave detaches and destroys it. The source's handler posts to the scheduler, where a burst is
 * folded into one posted update that reads the bands, shapes them and feeds the views. Sessions
 * and their flags are touched from the scheduler's side, not from the handler's thread.
 */
#include "Orvane/NowPlayingViews/WaveformSpectrumCenter.h"

#include "Orvane/NowPlayingViews/WaveformGeometry.h"
#include "Orvane/NowPlayingViews/WaveformSpectrumSource.h"
#include "Orvane/NowPlayingViews/WaveformView.h"
#include "Runtime/Scheduler.h"

#include <cmath>

std::unique_ptr<WaveformSpectrumSession> WaveformSpectrumSession::make(int bandCount, WaveformSpectrumSource& source,
                                                                       Scheduler& scheduler)
{
    const auto analyzer = source.makeSpectrumAnalyzer();
    if (!analyzer) return nullptr;
    std::unique_ptr<WaveformSpectrumSession> session(
        new WaveformSpectrumSession(bandCount, *analyzer, source, scheduler));
    for (const auto& [from, to] : WaveformGeometry::frequencyBands(bandCount))
        if (!source.configureBand(*analyzer, from, to)) break;   // used unconfigured
    // The handler reaches the session only while it lives.
    std::weak_ptr<WaveformSpectrumSession*> weak = session->m_self;
    // The handler touches nothing of the session itself, because it may run on another thread; the
    // pointer is checked inside the posted task. On failure the session's destructor releases the
    // analyzer.
    if (!source.setUpdateHandler(*analyzer, [weak, &scheduler] {
            scheduler.post([weak] {
                if (auto self = weak.lock(); self && *self) (*self)->scheduleLevelUpdate();
            });
        }))
        return nullptr;
    return session;
}

WaveformSpectrumSession::WaveformSpectrumSession(int bandCount, quintptr analyzer, WaveformSpectrumSource& source,
                                                 Scheduler& scheduler)
    : m_source(source), m_scheduler(scheduler), m_analyzer(analyzer), m_bandCount(bandCount),
      m_self(std::make_shared<WaveformSpectrumSession*>(this))
{
}

// This does not detach the observer, so an active session must be deactivated before it is
// destroyed, as the center does.
WaveformSpectrumSession::~WaveformSpectrumSession()
{
    *m_self = nullptr;
    // The handler is emptied before the release, so the source holds no callback for an analyzer
    // on its way out.
    m_source.setUpdateHandler(m_analyzer, {});
    m_source.releaseAnalyzer(m_analyzer);
}

bool WaveformSpectrumSession::activate()
{
    // Every registering view comes through here, so an active session is attached again to the
    // process resolved now. If that fails, the earlier attachment still counts and the result
    // stays true; a session that was never attached returns false.
    const bool wasActive = m_isActive;
    const auto pid = m_source.resolveNowPlayingAudioPID();
    if (!pid) return wasActive;
    if (m_source.addSpectrumObserver(m_analyzer, quintptr(this), *pid)) {
        m_isActive = true;
        return true;
    }
    return wasActive;
}

void WaveformSpectrumSession::deactivate()
{
    if (!m_isActive) return;
    m_isActive = false;
    m_source.removeSpectrumObserver(quintptr(this));
}

void WaveformSpectrumSession::scheduleLevelUpdate()
{
    // Runs on the main thread (the handler posts here); one update per burst.
    if (m_isUpdateScheduled) return;
    m_isUpdateScheduled = true;
    std::weak_ptr<WaveformSpectrumSession*> weak = m_self;
    // The flag is cleared before the update runs, so a notice that arrives during the update can
    // schedule the next one.
    m_scheduler.post([weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        (*self)->m_isUpdateScheduled = false;
        (*self)->updateLevels();
    });
}

void WaveformSpectrumSession::updateLevels()
{
    const QList<float> raw = m_source.readSpectrumBands(m_analyzer, m_bandCount);
    // Silence is decided here because shapeSpectrum would take a linear zero for 0 dB and draw
    // full bars. The absolute value lets negative decibels count as sound, and minus infinity is
    // skipped.
    bool audible = false;
    for (float v : raw)
        if (std::isfinite(v) && std::abs(v) > 0.0001f) audible = true;
    // An unreadable, empty result also ends up as zeros, so the bars sink instead of freezing at
    // their last height.
    QList<double> levels = audible ? WaveformGeometry::shapeSpectrum(raw) : QList<double>(m_bandCount, 0.0);
    m_lastLevels = levels;
    if (levels.isEmpty()) return;
    // The loop runs over a copy, so a change to the list of views during the calls cannot disturb
    // it.
    const auto fed = views;
    for (const auto& view : fed)
        if (view) view->receiveLiveLevels(levels);
}

WaveformSpectrumCenter::WaveformSpectrumCenter(WaveformSpectrumSource& source, Scheduler& scheduler)
    : m_source(source), m_scheduler(scheduler)
{
}

WaveformSpectrumCenter::~WaveformSpectrumCenter()
{
    for (auto& [count, session] : m_sessions) session->deactivate();
}

WaveformSpectrumCenter& WaveformSpectrumCenter::shared()
{
    // As the animation clock: one centre per main scheduler, an old one abandoned with its timers.
    static WaveformSpectrumCenter* center = nullptr;
    Scheduler& main = Scheduler::main();
    if (!center || &center->m_scheduler != &main)
        center = new WaveformSpectrumCenter(AudioManagerSpectrumSource::shared(), main);
    return *center;
}

WaveformSpectrumSession* WaveformSpectrumCenter::session(int bandCount) const
{
    const auto it = m_sessions.find(bandCount);
    return it == m_sessions.end() ? nullptr : it->second.get();
}

// Returns false when the view gets no live levels, and then it is not left registered. The same
// count must be passed to unregisterView, as it is the key to the session.
bool WaveformSpectrumCenter::registerView(WaveformView* view, int bandCount)
{
    WaveformSpectrumSession* session = this->session(bandCount);
    if (!session) {
        auto made = WaveformSpectrumSession::make(bandCount, m_source, m_scheduler);
        if (!made) return false;
        session = made.get();
        m_sessions[bandCount] = std::move(made);
    }
    if (!session->views.contains(view)) session->views.append(view);
    // A view that joins a running session shows the latest levels at once instead of waiting for
    // the next update.
    if (!session->lastLevels().isEmpty()) view->receiveLiveLevels(session->lastLevels());
    const bool ok = session->activate();
    if (!ok) {
        session->views.removeAll(view);
        // Views destroyed without unregistering leave null pointers, which would otherwise keep
        // the session alive.
        session->views.removeIf([](const QPointer<WaveformView>& v) { return v.isNull(); });
        // No deactivation is needed, since activate fails only for a session that is not attached.
        // The session pointer dangles after the erase.
        if (session->views.isEmpty()) m_sessions.erase(bandCount);
    }
    return ok;
}

void WaveformSpectrumCenter::unregisterView(WaveformView* view, int bandCount)
{
    WaveformSpectrumSession* session = this->session(bandCount);
    if (!session) return;
    session->views.removeAll(view);
    session->views.removeIf([](const QPointer<WaveformView>& v) { return v.isNull(); });
    if (session->views.isEmpty()) {
        // Detaching must come before the erase, because the owner key is the session's address and
        // its destructor does not detach. An update still posted then finds the session gone and
        // does nothing.
        session->deactivate();
        m_sessions.erase(bandCount);
    }
}
