#include "Runtime/Clock.h"

#include "Runtime/Scheduler.h"

#include <cmath>

namespace {
Clock* g_clock = nullptr;
}

Clock& Clock::main()
{
    if (!g_clock) {
        static RealClock real;
        g_clock = &real;
    }
    return *g_clock;
}

void Clock::setMain(Clock* clock) { g_clock = clock; }

SettableClock::SettableClock(QDateTime start, const Scheduler* follow)
    : m_base(std::move(start)), m_follow(follow), m_zone(m_base.timeZone())
{
    if (m_follow) m_followOrigin = m_follow->now();
}

QDateTime SettableClock::now() const
{
    QDateTime result = m_base;
    if (m_follow)
        result = result.addMSecs(qint64(std::llround((m_follow->now() - m_followOrigin) * 1000.0)));
    return result.toTimeZone(m_zone);
}

void SettableClock::set(const QDateTime& time)
{
    m_base = time;
    if (m_follow) m_followOrigin = m_follow->now();
}

void SettableClock::advance(double seconds) { m_base = m_base.addMSecs(qint64(std::llround(seconds * 1000.0))); }
