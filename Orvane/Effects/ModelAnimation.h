#pragma once

#include "Orvane/Effects/MotionTrack.h"

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQmlProperty>
#include <QQmlPropertyValueSource>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ModelAnimationClock;

// Moves a view property to `to` with the animation the model used, or with an
// explicit motion. It is a property value source:
//
//   ModelAnimation on width { to: notch.closedWidth; model: notch; modelProperty: "closedWidth" }
//   ModelAnimation on opacity { to: shown ? 1 : 0; animation: Motion.spring(0.3, 1.0) }
//
// The motion is chosen at each change of `to`: `animation` when one is set, else
// the transaction the model recorded for `modelProperty` (none: the value jumps).
// Time comes from Qt's animation timer, so a virtual animation driver moves it.
class ModelAnimation : public QObject, public QQmlPropertyValueSource, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlPropertyValueSource QQmlParserStatus)
    Q_PROPERTY(QVariant to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString modelProperty READ modelProperty WRITE setModelProperty NOTIFY modelPropertyChanged)
    Q_PROPERTY(QVariant animation READ animation WRITE setAnimation NOTIFY animationChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
public:
    explicit ModelAnimation(QObject* parent = nullptr);
    ~ModelAnimation() override;

    QVariant to() const { return m_to; }
    void setTo(const QVariant& to);
    QObject* model() const { return m_model; }
    void setModel(QObject* model);
    QString modelProperty() const { return m_modelProperty; }
    void setModelProperty(const QString& name);
    QVariant animation() const { return m_animation; }
    void setAnimation(const QVariant& animation);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isRunning() const { return m_track.isRunning(); }

    // Moves to `value` with `motion` (a Motion map), whatever the other settings say.
    Q_INVOKABLE void animateTo(const QVariant& value, const QVariant& motion);
    // Puts the property at `value` at once.
    Q_INVOKABLE void snapTo(const QVariant& value);

    void setTarget(const QQmlProperty& property) override;
    void classBegin() override {}
    void componentComplete() override;

    // On the real clock the views' motions keep up with the wall clock when frames
    // come late; under a virtual clock they follow the animation driver alone.
    static void setFollowsWallClock(bool follows);

    // The motion a change of `to` uses now (for tests and for composite views).
    QVariantMap currentMotion() const;

signals:
    void toChanged();
    void modelChanged();
    void modelPropertyChanged();
    void animationChanged();
    void enabledChanged();
    void runningChanged();
    // The property reached its target and rests.
    void settled();

private:
    friend class ModelAnimationClock;
    void tick(double seconds);
    void move(const QVariant& value, const QVariantMap& motion);
    void write(const QVariant& value);
    QVariant readCurrent() const;
    // The device pixels one unit of the property spans on screen; 0 where unknown.
    double devicePixelsPerUnit() const;
    QVariant typed(const QVariant& value) const;

    QQmlProperty m_property;
    QVariant m_to;
    QPointer<QObject> m_model;
    QString m_modelProperty;
    QVariant m_animation;
    bool m_enabled = true;
    bool m_complete = false;
    MotionTrack m_track;
    ModelAnimationClock* m_clock = nullptr;
};
