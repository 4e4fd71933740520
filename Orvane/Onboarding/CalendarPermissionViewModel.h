#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QQmlEngine>

#include <functional>
#include <optional>

class Clock;
class Scheduler;

// The calendar page: the day number of its badge and the access request its
// Continue waits for.
class CalendarPermissionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page's controller")
    Q_PROPERTY(QString dayNumber READ dayNumber NOTIFY dayNumberChanged)
    Q_PROPERTY(bool isRequesting READ isRequesting NOTIFY isRequestingChanged)
public:
    // The calendar applications of the row, by raw value.
    enum class CalendarApp { calendar, fantastical, notionCalendar };
    Q_ENUM(CalendarApp)
    static std::optional<CalendarApp> calendarApp(const QString& rawValue);
    static QString rawValue(CalendarApp app);

    // `requestAccess` asks for calendar access and calls back once with the answer.
    using AccessRequest = std::function<void(std::function<void(bool)> done)>;
    CalendarPermissionViewModel(Scheduler& scheduler, Clock& clock, AccessRequest requestAccess,
                                QObject* parent = nullptr);
    ~CalendarPermissionViewModel() override;

    QString dayNumber() const { return m_dayNumber; }
    bool isRequesting() const { return m_requesting; }

    // Presses while a request is in flight are not taken.
    Q_INVOKABLE void continueAction();
    // The page closed (a reset, say): an answer still on its way opens nothing.
    Q_INVOKABLE void stop();

signals:
    void dayNumberChanged();
    void isRequestingChanged();
    void wentOn();

private:
    void renewDayNumber();

    Scheduler& m_scheduler;
    Clock& m_clock;
    AccessRequest m_requestAccess;
    QString m_dayNumber;
    bool m_requesting = false;
    bool m_closed = false;
    TaskHandle m_midnight;
};
