#include "Runtime/VirtualAnimationDriver.h"

#include <QAbstractAnimation>

#include <cmath>

namespace {
// An animation without end that changes nothing.
class KeepAliveAnimation final : public QAbstractAnimation {
public:
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override {}
};
}

VirtualAnimationDriver::VirtualAnimationDriver(QObject* parent)
    : QAnimationDriver(parent), m_keepAlive(std::make_unique<KeepAliveAnimation>())
{
}

VirtualAnimationDriver::~VirtualAnimationDriver() = default;

void VirtualAnimationDriver::install()
{
    QAnimationDriver::install();
    m_keepAlive->start();
}

void VirtualAnimationDriver::uninstall()
{
    m_keepAlive->stop();
    QAnimationDriver::uninstall();
}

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
    // Qt's animation timer adds the time since this start to the moment it started.
    m_startedAtMs = m_elapsedMs;
    QAnimationDriver::start();
}
