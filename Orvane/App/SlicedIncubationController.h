#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

// Builds what a view asked to build asynchronously (a Loader with
// `asynchronous: true`) a few milliseconds at a time, between the events the
// interface answers, so that a large view never holds it up in one piece. It
// wakes only while something is being built.
//   SlicedIncubationController::installOn(engine);   // for the engine's life
class SlicedIncubationController : public QObject, public QQmlIncubationController {
public:
    // How long each slice of building may take.
    static constexpr int sliceMs = 4;

    // Gives `engine` a controller of its own unless it has one already.
    static void installOn(QQmlEngine& engine);

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    explicit SlicedIncubationController(QObject* owner);
    void slice();

    QTimer m_timer;
};
