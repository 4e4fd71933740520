#include "Orvane/App/SlicedIncubationController.h"

#include <QQmlEngine>

SlicedIncubationController::SlicedIncubationController(QObject* owner) : QObject(owner)
{
    // A zero interval: each slice runs once the events already waiting are answered.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SlicedIncubationController::slice);
}

void SlicedIncubationController::installOn(QQmlEngine& engine)
{
    if (engine.incubationController()) return;
    engine.setIncubationController(new SlicedIncubationController(&engine));
}

void SlicedIncubationController::incubatingObjectCountChanged(int count)
{
    if (count > 0) m_timer.start();
    else m_timer.stop();
}

void SlicedIncubationController::slice()
{
    if (incubatingObjectCount() == 0) {
        m_timer.stop();
        return;
    }
    incubateFor(sliceMs);
}
