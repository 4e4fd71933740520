#include "Orvane/NowPlayingViews/WaveformBandsCenter.h"

#include "Orvane/NowPlayingViews/WaveformGeometry.h"
#include "Orvane/NowPlayingViews/WaveformBandsSource.h"
#include "Orvane/NowPlayingViews/WaveformView.h"
#include "Runtime/Scheduler.h"

#include <cmath>

std::unique_ptr<WaveformBandsSession> WaveformBandsSession::make(int bandCount, WaveformBandsSource& source,
                                                                       Scheduler& scheduler)
{
    const auto analyzer = source.makeSpectrumAnalyzer();
    if (!analyzer) return nullptr;
    std::unique_ptr<WaveformBandsSession> session(
        new WaveformBandsSession(bandCount, *analyzer, source, scheduler));
    for (const auto& [from, to] : WaveformGeometry::frequencyBands(bandCount))
        if (!source.configureBand(*analyzer, from, to)) break;   // used unconfigured
    // The handler reaches the session only while it lives.
    std::weak_ptr<WaveformBandsSession*> weak = session->m_self;
    if (!source.setUpdateHandler(*analyzer, [weak, &scheduler] {
            scheduler.post([weak] {
                if (auto self = weak.lock(); self && *self) (*self)->scheduleLevelUpdate();
            });
        }))
        return nullptr;
    return session;
}

WaveformBandsSession::WaveformBandsSession(int bandCount, quintptr analyzer, WaveformBandsSource& source,
                                                 Scheduler& scheduler)
    : m_source(source), m_scheduler(scheduler), m_analyzer(analyzer), m_bandCount(bandCount),
      m_self(std::make_shared<WaveformBandsSession*>(this))
{
}

WaveformBandsSession::~WaveformBandsSession()
{
    *m_self = nullptr;
    m_source.setUpdateHandler(m_analyzer, {});
    m_source.releaseAnalyzer(m_analyzer);
}

bool WaveformBandsSession::activate()
{
    const bool wasActive = m_isActive;
    const auto pid = m_source.resolveNowPlayingAudioPID();
    if (!pid) return wasActive;
    if (m_source.addSpectrumObserver(m_analyzer, quintptr(this), *pid)) {
        m_isActive = true;
        return true;
    }
    return wasActive;
}

void WaveformBandsSession::deactivate()
{
    if (!m_isActive) return;
    m_isActive = false;
    m_source.removeSpectrumObserver(quintptr(this));
}

void WaveformBandsSession::scheduleLevelUpdate()
{
    // Runs on the main thread (the handler posts here); one update per burst.
    if (m_isUpdateScheduled) return;
    m_isUpdateScheduled = true;
    std::weak_ptr<WaveformBandsSession*> weak = m_self;
    m_scheduler.post([weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        (*self)->m_isUpdateScheduled = false;
        (*self)->updateLevels();
    });
}

void WaveformBandsSession::updateLevels()
{
    const QList<float> raw = m_source.readSpectrumBands(m_analyzer, m_bandCount);
    bool audible = false;
    for (float v : raw)
        if (std::isfinite(v) && std::abs(v) > 0.0001f) audible = true;
    QList<double> levels = audible ? WaveformGeometry::shapeSpectrum(raw) : QList<double>(m_bandCount, 0.0);
    m_lastLevels = levels;
    if (levels.isEmpty()) return;
    const auto fed = views;
    for (const auto& view : fed)
        if (view) view->receiveLiveLevels(levels);
}

WaveformBandsCenter::WaveformBandsCenter(WaveformBandsSource& source, Scheduler& scheduler)
    : m_source(source), m_scheduler(scheduler)
{
}

WaveformBandsCenter::~WaveformBandsCenter()
{
    for (auto& [count, session] : m_sessions) session->deactivate();
}

WaveformBandsCenter& WaveformBandsCenter::shared()
{
    // As the animation clock: one centre per main scheduler, an old one abandoned with its timers.
    static WaveformBandsCenter* center = nullptr;
    Scheduler& main = Scheduler::main();
    if (!center || &center->m_scheduler != &main)
        center = new WaveformBandsCenter(AudioManagerBandsSource::shared(), main);
    return *center;
}

WaveformBandsSession* WaveformBandsCenter::session(int bandCount) const
{
    const auto it = m_sessions.find(bandCount);
    return it == m_sessions.end() ? nullptr : it->second.get();
}

bool WaveformBandsCenter::registerView(WaveformView* view, int bandCount)
{
    WaveformBandsSession* session = this->session(bandCount);
    if (!session) {
        auto made = WaveformBandsSession::make(bandCount, m_source, m_scheduler);
        if (!made) return false;
        session = made.get();
        m_sessions[bandCount] = std::move(made);
    }
    if (!session->views.contains(view)) session->views.append(view);
    if (!session->lastLevels().isEmpty()) view->receiveLiveLevels(session->lastLevels());
    const bool ok = session->activate();
    if (!ok) {
        session->views.removeAll(view);
        session->views.removeIf([](const QPointer<WaveformView>& v) { return v.isNull(); });
        if (session->views.isEmpty()) m_sessions.erase(bandCount);
    }
    return ok;
}

void WaveformBandsCenter::unregisterView(WaveformView* view, int bandCount)
{
    WaveformBandsSession* session = this->session(bandCount);
    if (!session) return;
    session->views.removeAll(view);
    session->views.removeIf([](const QPointer<WaveformView>& v) { return v.isNull(); });
    if (session->views.isEmpty()) {
        session->deactivate();
        m_sessions.erase(bandCount);
    }
}
