#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NotchViews/NotchSkipChevronMetrics.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the skip chevron row draws from: the controller's sideways swipe and the
// now-playing model's rewind and fast-forward abilities.
class NotchSkipChevronsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // An object with `hasRewind` and `hasFastForward`; none: the application's now-playing model.
    Q_PROPERTY(QObject* media READ media WRITE setMedia NOTIFY mediaChanged)
    Q_PROPERTY(bool usesNotchMetrics READ usesNotchMetrics WRITE setUsesNotchMetrics NOTIFY valuesChanged)
    // symbol, isPrimary, offsetX, blur, opacity, scaleX
    Q_PROPERTY(QVariantMap previous READ previous NOTIFY valuesChanged)
    Q_PROPERTY(QVariantMap next READ next NOTIFY valuesChanged)
    Q_PROPERTY(double pointSize READ pointSize NOTIFY valuesChanged)
    Q_PROPERTY(double frameSize READ frameSize NOTIFY valuesChanged)
    Q_PROPERTY(double groupScaleX READ groupScaleX NOTIFY valuesChanged)
    Q_PROPERTY(double groupScaleY READ groupScaleY NOTIFY valuesChanged)
public:
    explicit NotchSkipChevronsModel(QObject* parent = nullptr);

    NotchController* controller() const { return m_controller; }
    void setController(NotchController* controller);
    QObject* media() const { return m_media; }
    void setMedia(QObject* media);
    bool usesNotchMetrics() const { return m_usesNotchMetrics; }
    void setUsesNotchMetrics(bool uses);

    QVariantMap previous() const { return map(NotchSkipChevronMetrics::Side::previous); }
    QVariantMap next() const { return map(NotchSkipChevronMetrics::Side::next); }
    double pointSize() const { return NotchSkipChevronMetrics::pointSize(m_usesNotchMetrics); }
    double frameSize() const { return NotchSkipChevronMetrics::frameSize(m_usesNotchMetrics); }
    double groupScaleX() const;
    double groupScaleY() const;

signals:
    void controllerChanged();
    void mediaChanged();
    void valuesChanged();

private:
    QVariantMap map(NotchSkipChevronMetrics::Side side) const;
    QObject* mediaSource() const;

    QPointer<NotchController> m_controller;
    QPointer<QObject> m_media;
    QList<QMetaObject::Connection> m_controllerConnections;
    QList<QMetaObject::Connection> m_mediaConnections;
    bool m_usesNotchMetrics = true;
    bool m_mediaWasSet = false;
};
