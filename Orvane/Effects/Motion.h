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
    // Starts slowly and ends at full speed (the curve 0.42, 0, 1, 1).
    Q_INVOKABLE static QVariantMap easeIn(double duration);
    Q_INVOKABLE static QVariantMap linear(double duration);
    Q_INVOKABLE static QVariantMap none();
    Q_INVOKABLE static QVariantMap delayed(const QVariant& motion, double delay);
    Q_INVOKABLE static QVariantMap transaction(QObject* model, const QString& property);
    // Seconds until the motion is logically complete (delay included).
    Q_INVOKABLE static double completionTime(const QVariant& motion);

    // A spring given by its physics (mass, stiffness, damping) with an initial
    // velocity relative to the distance travelled (positive: towards the target).
    // With a positive `cutoff` it stops there and snaps to its target.
    Q_INVOKABLE static QVariantMap physicalSpring(double mass, double stiffness, double damping,
                                                  double initialVelocity = 0, double cutoff = 0);
    // Progress 0...1 (springs may overshoot) of a motion `seconds` after it began.
    Q_INVOKABLE static double progressAt(const QVariant& motion, double seconds);

    static QVariantMap fromAnimation(const Animation& animation, double delay = 0);
    // An invalid or empty value gives nullopt (no motion chosen); a map of kind
    // "none" gives Animation::none().
    static std::optional<Animation> toAnimation(const QVariant& motion, double* delay = nullptr);
};

// The physical form of a spring, as Motion.physicalSpring describes it.
struct PhysicalSpring {
    double mass = 1;
    double stiffness = 100;
    double damping = 10;
    double initialVelocity = 0;
    double cutoff = 0;   // seconds; 0 = runs until it settles

    double progress(double t) const;
    // When the displacement and velocity stay below a thousandth of the distance.
    double settlingDuration() const;
    double completionTime() const { return cutoff > 0 ? cutoff : settlingDuration(); }
    SpringMotion motion() const;
    static std::optional<PhysicalSpring> from(const QVariant& motion);
};
