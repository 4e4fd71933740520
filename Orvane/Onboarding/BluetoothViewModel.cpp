#include "Orvane/Onboarding/BluetoothViewModel.h"

#include "Runtime/Scheduler.h"

#include <QPointer>

BluetoothViewModel::BluetoothViewModel(Scheduler& scheduler, std::function<void()> requestAccess, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_requestAccess(std::move(requestAccess))
{
}

BluetoothViewModel::~BluetoothViewModel() { m_timer.cancel(); }

void BluetoothViewModel::startCarousel()
{
    m_timer.cancel();
    const QPointer self(this);
    m_timer = m_scheduler.every(carouselInterval, [self] {
        if (self) self->advanceCarousel();
    });
}

void BluetoothViewModel::stopCarousel() { m_timer.cancel(); }

void BluetoothViewModel::advanceCarousel()
{
    m_index = (m_index + 1) % carouselSteps;
    emit currentIndexChanged();
}

void BluetoothViewModel::continueAction()
{
    // The answer goes to the connectivity service; the page does not wait for it.
    if (m_requestAccess) m_requestAccess();
    stopCarousel();
    emit wentOn();
}
