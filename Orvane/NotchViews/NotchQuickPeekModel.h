#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NotchViews/NotchCalendarSource.h"
#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QDateTime>

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Clock;
class NotchMediaControls;

// The state behind the quick peek under one display's closed notch: its frame,
// its press feedback and its content for the peek the controller shows (the
// adjustment value, or the playing track's text and symbol).
class NotchQuickPeekModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // {kind, frameWidth, peekWidth, offsetY, scale, hitTesting, adjustmentText,
    //  trackText, trackSymbol, trackSymbolPadding}
    Q_PROPERTY(QVariantMap peek READ peekMap NOTIFY peekChanged)
    // The next event's peek: {hasEvent, title, indicatorColor, showsDuration,
    //  running, symbol, hourglass, durationText}
    Q_PROPERTY(QVariantMap calendar READ calendarMap NOTIFY calendarChanged)
public:
    explicit NotchQuickPeekModel(QObject* parent = nullptr);
    ~NotchQuickPeekModel() override;
    void setCalendarSource(NotchCalendarSource* calendar);
    void setClock(Clock* clock) { m_clock = clock; }

    // The now-playing model (the application's unless a test sets another).
    void setMediaControls(NotchMediaControls* media);

    NotchController* controller() const { return m_controller; }
    void setController(NotchController* controller);
    QVariantMap peekMap() const { return m_peek.value(); }
    QVariantMap calendarMap() const { return m_calendar.value(); }

public slots:
    void recompute();

signals:
    void controllerChanged();
    void peekChanged();
    void calendarChanged();

private:
    NotchMediaControls& media() const;
    NotchCalendarSource& calendarSource();
    QVariantMap computeCalendar();
    void scheduleWake(const std::optional<QDateTime>& at);

    QPointer<NotchController> m_controller;
    QList<QMetaObject::Connection> m_connections;
    QPointer<NotchMediaControls> m_media;
    QMetaObject::Connection m_mediaConnection;
    Observable<QVariantMap> m_peek{this, &NotchQuickPeekModel::peekChanged};
    Observable<QVariantMap> m_calendar{this, &NotchQuickPeekModel::calendarChanged};
    QPointer<NotchCalendarSource> m_calendarSource;
    QMetaObject::Connection m_calendarConnection;
    Clock* m_clock = nullptr;
    // Wakes at the event's start and just after its end, when "running" changes.
    TaskHandle m_wake;
    std::optional<QDateTime> m_wakeAt;
};
