#include "Runtime/VirtualAnimationDriver.h"

#include <cmath>

void VirtualAnimationDriver::advanceBy(double seconds)
{
    const qint64 target = m_elapsedMs + qint64(std::llround(std::max(0.0, seconds) * 1000.0));
    constexpr qint64 frame = 16;
    while (m_elapsedMs < target) {
        m_elapsedMs = std::min(target, m_elapsedMs + frame);
        advance();
    }
}

void VirtualAnimationDriver::start()
{
    m_startedAtMs = m_elapsedMs;
    QAnimationDriver::start();
}
