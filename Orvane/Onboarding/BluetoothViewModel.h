#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QQmlEngine>

#include <functional>

class Scheduler;

// The Bluetooth page: the colour carousel of its third device and the access
// request of its Continue.
class BluetoothViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page's controller")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
public:
    static constexpr double carouselInterval = 3.0;
    static constexpr int carouselSteps = 5;

    // `requestAccess` makes the connectivity service's Bluetooth access.
    BluetoothViewModel(Scheduler& scheduler, std::function<void()> requestAccess, QObject* parent = nullptr);
    ~BluetoothViewModel() override;

    int currentIndex() const { return m_index; }
    bool isCarouselRunning() const { return m_timer.isValid() && !m_timer.isCancelled(); }

    Q_INVOKABLE void startCarousel();
    Q_INVOKABLE void stopCarousel();
    void advanceCarousel();
    Q_INVOKABLE void continueAction();
    Q_INVOKABLE void stop() { stopCarousel(); }

signals:
    void currentIndexChanged();
    void wentOn();

private:
    Scheduler& m_scheduler;
    std::function<void()> m_requestAccess;
    int m_index = 0;
    TaskHandle m_timer;
};
