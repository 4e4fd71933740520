#pragma once

#include <QAnimationDriver>

// Drives every Qt animation (and the views' springs) from virtual time, so that
// a picture taken after advancing t seconds shows each animation t seconds on.
class VirtualAnimationDriver final : public QAnimationDriver {
    Q_OBJECT
public:
    explicit VirtualAnimationDriver(QObject* parent = nullptr) : QAnimationDriver(parent) {}
    // Time since the driver last started: Qt's animation timer adds it to the
    // moment of that start, so counting from the first start instead would move
    // every animation begun after an idle spell forward by all the time before it.
    qint64 elapsed() const override { return m_elapsedMs - m_startedAtMs; }
    // Moves animation time forward in frame-sized steps.
    void advanceBy(double seconds);

protected:
    void start() override;

private:
    qint64 m_elapsedMs = 0;
    qint64 m_startedAtMs = 0;
};
