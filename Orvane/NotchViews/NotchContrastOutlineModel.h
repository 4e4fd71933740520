#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NotchViews/NotchContrastOutlineLuminanceState.h"
#include "Orvane/NotchViews/NotchContrastOutlineMetrics.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the contrast outline of one notch draws from: the opacity it moves to
// (from the backdrop luminance its state receives), its colour and strength.
// The view attaches the state when it appears and detaches it when it goes.
class NotchContrastOutlineModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // The notch shows something the outline should frame.
    Q_PROPERTY(bool isVisible READ isVisible WRITE setIsVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(NotchContrastOutlineLuminanceState* luminanceState READ luminanceState CONSTANT)
    Q_PROPERTY(double targetOpacity READ targetOpacity NOTIFY targetOpacityChanged)
    Q_PROPERTY(QColor color READ color NOTIFY tintChanged)
    Q_PROPERTY(double strength READ strength NOTIFY tintChanged)
public:
    explicit NotchContrastOutlineModel(QObject* parent = nullptr);

    // Tests hand in the services' readings; the default reads the shared ones.
    void setServices(std::function<NotchContrastOutlineMetrics::TintServices()> read);

    NotchController* controller() const { return m_controller; }
    void setController(NotchController* controller);
    bool isVisible() const { return m_isVisible; }
    void setIsVisible(bool visible);
    NotchContrastOutlineLuminanceState* luminanceState() const { return m_state; }
    double targetOpacity() const { return m_target; }
    QColor color() const { return m_color; }
    double strength() const { return m_strength; }

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

signals:
    void controllerChanged();
    void isVisibleChanged();
    void targetOpacityChanged();
    void tintChanged();

private slots:
    void recompute();

private:
    NotchContrastOutlineMetrics::TintServices readServices();

    QPointer<NotchController> m_controller;
    QList<QMetaObject::Connection> m_connections;
    NotchContrastOutlineLuminanceState* m_state;
    std::function<NotchContrastOutlineMetrics::TintServices()> m_readServices;
    bool m_joinedServices = false;
    bool m_isVisible = false;
    double m_target = 0;
    QColor m_color = NotchContrastOutlineMetrics::defaultColor();
    double m_strength = 1;
};
