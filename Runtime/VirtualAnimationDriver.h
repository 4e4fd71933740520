#pragma once

#include <QAnimationDriver>

// Drives every Qt animation (and the views' springs) from virtual time, so that
// a picture taken after advancing t seconds shows each animation t seconds on.
class VirtualAnimationDriver final : public QAnimationDriver {
    Q_OBJECT
public:
    explicit VirtualAnimationDriver(QObject* parent = nullptr) : QAnimationDriver(parent) {}
    qint64 elapsed() const override { return m_elapsedMs; }
    // Moves animation time forward in frame-sized steps.
    void advanceBy(double seconds);

private:
    qint64 m_elapsedMs = 0;
};
