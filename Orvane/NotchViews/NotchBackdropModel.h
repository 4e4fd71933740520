#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NotchViews/NotchBackdropMetrics.h"
#include "Runtime/Observable.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the backdrop panel of one notch draws from: the blur's size and whether it
// shows, and whether and where the two luminance readers sit. Follows the
// controller, the settings and the system version.
class NotchBackdropModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // Where the readers report: the controller's luminance aggregator.
    Q_PROPERTY(QObject* aggregator READ aggregator NOTIFY controllerChanged)
    // progressiveBlur, hasProgressiveBlur, expandedWidth, blurHeight, blurOutset,
    // blurEdgeClearance, isSampling, lumaWidth, stripHeight, stripOffset, frameHeight
    Q_PROPERTY(QVariantMap values READ valuesMap NOTIFY valuesChanged)
public:
    struct Values {
        bool progressiveBlur = true;
        bool hasProgressiveBlur = false;
        double expandedWidth = 0;
        double blurHeight = 1;
        NotchBackdropMetrics::LumaGeometry luma;
        bool operator==(const Values&) const = default;
    };

    explicit NotchBackdropModel(QObject* parent = nullptr);

    NotchController* controller() const { return m_controller; }
    QObject* aggregator() const;
    void setController(NotchController* controller);
    const Values& values() const { return m_values.value(); }
    QVariantMap valuesMap() const;

    // The reader inputs as this controller and the settings give them.
    static NotchBackdropMetrics::LumaInputs lumaInputs(const NotchController& controller);

signals:
    void controllerChanged();
    void valuesChanged();

private slots:
    void recompute();

private:
    QPointer<NotchController> m_controller;
    QList<QMetaObject::Connection> m_connections;
    Observable<Values> m_values{this, &NotchBackdropModel::valuesChanged};
    double m_lastScroll = 0;
    NotchSwipeDirection m_lastDirection = NotchSwipeDirection::down;
};
