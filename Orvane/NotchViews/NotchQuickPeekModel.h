#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Runtime/Observable.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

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
public:
    explicit NotchQuickPeekModel(QObject* parent = nullptr);

    // The now-playing model (the application's unless a test sets another).
    void setMediaControls(NotchMediaControls* media);

    NotchController* controller() const { return m_controller; }
    void setController(NotchController* controller);
    QVariantMap peekMap() const { return m_peek.value(); }

public slots:
    void recompute();

signals:
    void controllerChanged();
    void peekChanged();

private:
    NotchMediaControls& media() const;

    QPointer<NotchController> m_controller;
    QList<QMetaObject::Connection> m_connections;
    QPointer<NotchMediaControls> m_media;
    QMetaObject::Connection m_mediaConnection;
    Observable<QVariantMap> m_peek{this, &NotchQuickPeekModel::peekChanged};
};
