#pragma once

#include <QAnimationDriver>

#include <memory>

class QAbstractAnimation;

// Drives every Qt animation (and the views' springs) from virtual time, so that
// a picture taken after advancing t seconds shows each animation t seconds on.
class VirtualAnimationDriver final : public QAnimationDriver {
    Q_OBJECT
public:
    explicit VirtualAnimationDriver(QObject* parent = nullptr);
    ~VirtualAnimationDriver() override;

    // Installs the driver in place of Qt's, before the first Quick window: Qt keeps
    // the first driver installed, and the threaded render loop's own driver, offered
    // when the loop is made with that window, is refused (Qt says so once). Hides
    // QAnimationDriver::install to keep Qt's animation timer running (below).
    void install();
    void uninstall();

    qint64 elapsed() const override { return m_elapsedMs - m_startedAtMs; }
    // Moves animation time forward in frame-sized steps.
    void advanceBy(double seconds);

protected:
    void start() override;

private:
    qint64 m_elapsedMs = 0;
    qint64 m_startedAtMs = 0;
    // Keeps Qt's animation timer running while the driver is installed. Stopped, Qt
    // reads its own clock: time that passed between two Advances (or a pause with no
    // other animation running, timed by a real timer) would move an animation started
    // afterwards forward by that much real time.
    std::unique_ptr<QAbstractAnimation> m_keepAlive;
};
