#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QString>

#include <functional>

class Scheduler;

// An animation as the model describes it. Springs carry a response (seconds per
// undamped period) and a damping fraction; curves carry a duration.
struct Animation {
    enum class Kind { none, spring, easeInOut, easeOut, linear };
    Kind kind = Kind::none;
    double response = 0;          // springs
    double dampingFraction = 1;   // springs
    double duration = 0;          // curves
    double blendDuration = 0;

    static Animation none() { return {}; }
    static Animation spring(double response, double dampingFraction, double blendDuration = 0);
    // The duration/bounce form: response = duration; damping 1 - bounce for bounce >= 0,
    // 1 / (1 + bounce) below 0.
    static Animation springWithDuration(double duration, double bounce);
    static Animation easeInOut(double duration);
    static Animation easeOut(double duration);
    static Animation linear(double duration);

    bool isNone() const { return kind == Kind::none; }
    // Seconds until the animation is logically complete: curves at their duration,
    // springs once they stay within 1 % of the distance travelled.
    double completionTime() const;
    // Progress from 0 to 1 (springs may overshoot) at `t` seconds, starting at rest.
    double progress(double t) const;

    bool operator==(const Animation& other) const = default;
};

// The damped oscillator behind spring animations (mass 1, stiffness (2π/response)²,
// damping 4πζ/response). Displacement is measured from the target.
struct SpringMotion {
    double response = 0.5;
    double dampingFraction = 1;

    // Displacement and velocity at time t, given the displacement x0 and velocity v0 at 0.
    double displacement(double x0, double v0, double t) const;
    double velocity(double x0, double v0, double t) const;
    // Time after which |displacement| stays within `fraction` of |x0| (starting at rest).
    double settlingTime(double fraction = 0.01) const;
};

// The transaction of withAnimation: which animation the model used when it last
// changed each observable property, so that views animate with the same numbers.
namespace Transaction {
// The animation of the body currently running, or nullptr outside any.
const Animation* current();
void recordChange(QObject* owner, const QMetaMethod& notifySignal);
// The animation recorded for the owner's property (by name), or none.
Animation animationFor(const QObject* owner, const QString& property);
}

// Runs `body` at once with `animation` as the transaction of every observable
// property it changes, and `completion` on the scheduler at the animation's logical
// completion (the next turn for no animation or a body that changes nothing).
void withAnimation(const Animation& animation, const std::function<void()>& body,
                   std::function<void()> completion = {});
void withAnimation(Scheduler& scheduler, const Animation& animation, const std::function<void()>& body,
                   std::function<void()> completion = {});
// Runs `body` with animations disabled.
void withoutAnimation(const std::function<void()>& body);
