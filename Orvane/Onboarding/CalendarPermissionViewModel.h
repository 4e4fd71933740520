#pragma once

#include <QObject>
#include <QQmlEngine>

#include <functional>
#include <optional>

// The calendar page: the access request its Continue waits for. (Its badge shows
// the calendar model's day number.)
class CalendarPermissionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page's controller")
    Q_PROPERTY(bool isRequesting READ isRequesting NOTIFY isRequestingChanged)
public:
    // The calendar applications of the row, by raw value.
    enum class CalendarApp { calendar, fantastical, notionCalendar };
    Q_ENUM(CalendarApp)
    static std::optional<CalendarApp> calendarApp(const QString& rawValue);
    static QString rawValue(CalendarApp app);

    // `requestAccess` asks for calendar access and calls back once with the answer.
    using AccessRequest = std::function<void(std::function<void(bool)> done)>;
    explicit CalendarPermissionViewModel(AccessRequest requestAccess, QObject* parent = nullptr);

    bool isRequesting() const { return m_requesting; }

    // Presses while a request is in flight are not taken.
    Q_INVOKABLE void continueAction();
    // The page closed (a reset, say): an answer still on its way opens nothing.
    Q_INVOKABLE void stop();

signals:
    void isRequestingChanged();
    void wentOn();

private:
    AccessRequest m_requestAccess;
    bool m_requesting = false;
    bool m_closed = false;
};
