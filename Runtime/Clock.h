#pragma once

#include <QDateTime>
#include <QTimeZone>

class Scheduler;

// Wall time with a time zone. Calendar, weather and update logic ask it for "now".
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual QTimeZone timeZone() const = 0;

    static Clock& main();
    static void setMain(Clock* clock);
};

class RealClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime().toTimeZone(timeZone()); }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }
};

// A clock that tests set by hand. When given a scheduler, it also moves with that
// scheduler's monotonic time, so virtual time moves both together.
class SettableClock final : public Clock {
public:
    explicit SettableClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()),
                           const Scheduler* follow = nullptr);
    QDateTime now() const override;
    QTimeZone timeZone() const override { return m_zone; }

    void set(const QDateTime& time);
    void advance(double seconds);
    void setTimeZone(const QTimeZone& zone) { m_zone = zone; }

private:
    QDateTime m_base;
    double m_followOrigin = 0;
    const Scheduler* m_follow = nullptr;
    QTimeZone m_zone;
};
