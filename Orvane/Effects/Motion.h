#pragma once

#include "Runtime/Animation.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Animations as views name them. A motion is a plain map
// {kind, response, dampingFraction, duration, delay} so that it can be passed
// around in QML and compared; the C++ side turns it into the runtime's Animation.
//
//   Motion.spring(0.4, 1.0)              response / damping fraction
//   Motion.springDuration(0.35, -0.2)    duration / bounce
//   Motion.easeInOut(0.3), Motion.easeOut(0.3), Motion.linear(0.3), Motion.none()
//   Motion.delayed(Motion.spring(0.3, 1), 0.05)
//   Motion.transaction(model, "isExpanded")  what the model used for that property
class Motion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Motion(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static QVariantMap spring(double response, double dampingFraction = 1.0);
    Q_INVOKABLE static QVariantMap springDuration(double duration, double bounce = 0.0);
    Q_INVOKABLE static QVariantMap easeInOut(double duration);
    Q_INVOKABLE static QVariantMap easeOut(double duration);
    Q_INVOKABLE static QVariantMap linear(double duration);
    Q_INVOKABLE static QVariantMap none();
    Q_INVOKABLE static QVariantMap delayed(const QVariant& motion, double delay);
    Q_INVOKABLE static QVariantMap transaction(QObject* model, const QString& property);
    // Seconds until the motion is logically complete (delay included).
    Q_INVOKABLE static double completionTime(const QVariant& motion);

    static QVariantMap fromAnimation(const Animation& animation, double delay = 0);
    // An invalid or empty value gives nullopt (no motion chosen); a map of kind
    // "none" gives Animation::none().
    static std::optional<Animation> toAnimation(const QVariant& motion, double* delay = nullptr);
};
