#include "Orvane/SettingsWindow/PaneIncubationController.h"

#include <QQmlEngine>

PaneIncubationController::PaneIncubationController(QObject* owner) : QObject(owner)
{
    // A zero interval: each slice runs once the events already waiting are answered.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &PaneIncubationController::slice);
}

void PaneIncubationController::installOn(QQmlEngine& engine)
{
    if (engine.incubationController()) return;
    engine.setIncubationController(new PaneIncubationController(&engine));
}

void PaneIncubationController::incubatingObjectCountChanged(int count)
{
    if (count > 0) m_timer.start();
    else m_timer.stop();
}

void PaneIncubationController::slice()
{
    if (incubatingObjectCount() == 0) {
        m_timer.stop();
        return;
    }
    incubateFor(sliceMs);
}
