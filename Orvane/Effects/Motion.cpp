#include "Orvane/Effects/Motion.h"

#include <cmath>

namespace {
// The ease-in curve: a cubic Bézier through (0.42, 0) and (1, 1), solved for x.
double easeInProgress(double x)
{
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    auto sample = [](double a1, double a2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a1 + 3 * u * t * t * a2 + t * t * t;
    };
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 50; ++i) {
        t = (lo + hi) / 2;
        if (sample(0.42, 1.0, t) < x) lo = t; else hi = t;
    }
    return sample(0.0, 1.0, t);
}

QString kindName(Animation::Kind kind)
{
    switch (kind) {
    case Animation::Kind::none: return QStringLiteral("none");
    case Animation::Kind::spring: return QStringLiteral("spring");
    case Animation::Kind::easeInOut: return QStringLiteral("easeInOut");
    case Animation::Kind::easeOut: return QStringLiteral("easeOut");
    case Animation::Kind::linear: return QStringLiteral("linear");
    }
    return QStringLiteral("none");
}
}

QVariantMap Motion::fromAnimation(const Animation& animation, double delay)
{
    QVariantMap map{{QStringLiteral("kind"), kindName(animation.kind)}};
    if (animation.kind == Animation::Kind::spring) {
        map.insert(QStringLiteral("response"), animation.response);
        map.insert(QStringLiteral("dampingFraction"), animation.dampingFraction);
    } else if (animation.kind != Animation::Kind::none) {
        map.insert(QStringLiteral("duration"), animation.duration);
    }
    if (delay > 0) map.insert(QStringLiteral("delay"), delay);
    return map;
}

std::optional<Animation> Motion::toAnimation(const QVariant& motion, double* delay)
{
    if (delay) *delay = 0;
    const QVariantMap map = motion.toMap();
    if (map.isEmpty()) return std::nullopt;
    const QString kind = map.value(QStringLiteral("kind")).toString();
    if (delay) *delay = std::max(0.0, map.value(QStringLiteral("delay")).toDouble());
    if (kind == QLatin1String("easeIn"))   // views without the curve take the nearest one
        return Animation::easeInOut(map.value(QStringLiteral("duration")).toDouble());
    if (const auto physical = PhysicalSpring::from(motion)) {
        // Views that only know response and damping fraction follow its nearest spring.
        const SpringMotion spring = physical->motion();
        return Animation::spring(spring.response, spring.dampingFraction);
    }
    if (kind == QLatin1String("spring"))
        return Animation::spring(map.value(QStringLiteral("response"), 0.5).toDouble(),
                                 map.value(QStringLiteral("dampingFraction"), 1.0).toDouble());
    const double duration = map.value(QStringLiteral("duration")).toDouble();
    if (kind == QLatin1String("easeInOut")) return Animation::easeInOut(duration);
    if (kind == QLatin1String("easeOut")) return Animation::easeOut(duration);
    if (kind == QLatin1String("linear")) return Animation::linear(duration);
    return Animation::none();
}

QVariantMap Motion::spring(double response, double dampingFraction)
{
    return fromAnimation(Animation::spring(response, dampingFraction));
}

QVariantMap Motion::springDuration(double duration, double bounce)
{
    return fromAnimation(Animation::springWithDuration(duration, bounce));
}

QVariantMap Motion::easeInOut(double duration) { return fromAnimation(Animation::easeInOut(duration)); }
QVariantMap Motion::easeOut(double duration) { return fromAnimation(Animation::easeOut(duration)); }
QVariantMap Motion::linear(double duration) { return fromAnimation(Animation::linear(duration)); }
QVariantMap Motion::none() { return fromAnimation(Animation::none()); }

QVariantMap Motion::delayed(const QVariant& motion, double delay)
{
    double ownDelay = 0;
    const Animation animation = toAnimation(motion, &ownDelay).value_or(Animation::none());
    return fromAnimation(animation, ownDelay + std::max(0.0, delay));
}

QVariantMap Motion::transaction(QObject* model, const QString& property)
{
    return fromAnimation(Transaction::animationFor(model, property));
}

double Motion::completionTime(const QVariant& motion)
{
    if (const auto physical = PhysicalSpring::from(motion))
        return std::max(0.0, motion.toMap().value(QStringLiteral("delay")).toDouble()) + physical->completionTime();
    double delay = 0;
    const auto animation = toAnimation(motion, &delay);
    if (!animation || animation->isNone()) return 0;
    return delay + animation->completionTime();
}

QVariantMap Motion::easeIn(double duration)
{
    return {{QStringLiteral("kind"), QStringLiteral("easeIn")}, {QStringLiteral("duration"), std::max(0.0, duration)}};
}

QVariantMap Motion::physicalSpring(double mass, double stiffness, double damping, double initialVelocity, double cutoff)
{
    return {{QStringLiteral("kind"), QStringLiteral("physicalSpring")},
            {QStringLiteral("mass"), mass},
            {QStringLiteral("stiffness"), stiffness},
            {QStringLiteral("damping"), damping},
            {QStringLiteral("initialVelocity"), initialVelocity},
            {QStringLiteral("cutoff"), cutoff}};
}

double Motion::progressAt(const QVariant& motion, double seconds)
{
    double delay = 0;
    if (const auto physical = PhysicalSpring::from(motion)) {
        delay = std::max(0.0, motion.toMap().value(QStringLiteral("delay")).toDouble());
        return seconds < delay ? 0.0 : physical->progress(seconds - delay);
    }
    const auto animation = toAnimation(motion, &delay);
    if (!animation || animation->isNone()) return 1;
    if (seconds < delay) return 0.0;
    if (motion.toMap().value(QStringLiteral("kind")).toString() == QLatin1String("easeIn")) {
        const double d = animation->duration;
        return d <= 0 ? 1.0 : easeInProgress((seconds - delay) / d);
    }
    return animation->progress(seconds - delay);
}

std::optional<PhysicalSpring> PhysicalSpring::from(const QVariant& motion)
{
    const QVariantMap map = motion.toMap();
    if (map.value(QStringLiteral("kind")).toString() != QLatin1String("physicalSpring")) return std::nullopt;
    PhysicalSpring spring;
    spring.mass = map.value(QStringLiteral("mass"), 1.0).toDouble();
    spring.stiffness = map.value(QStringLiteral("stiffness"), 100.0).toDouble();
    spring.damping = map.value(QStringLiteral("damping"), 10.0).toDouble();
    spring.initialVelocity = map.value(QStringLiteral("initialVelocity")).toDouble();
    spring.cutoff = std::max(0.0, map.value(QStringLiteral("cutoff")).toDouble());
    return spring;
}

SpringMotion PhysicalSpring::motion() const
{
    const double m = mass > 0 ? mass : 1;
    const double k = stiffness > 0 ? stiffness : 1;
    const double w0 = std::sqrt(k / m);
    return SpringMotion{2 * M_PI / w0, std::max(0.0, damping) / (2 * std::sqrt(k * m))};
}

double PhysicalSpring::progress(double t) const
{
    if (t <= 0) return 0;
    if (cutoff > 0 && t >= cutoff) return 1;
    return 1 - motion().displacement(1, -initialVelocity, t);
}

double PhysicalSpring::settlingDuration() const
{
    const SpringMotion spring = motion();
    const double step = std::max(1e-4, spring.response / 2000.0);
    const double horizon = std::max(spring.response * 40, 1.0);
    double last = 0;
    for (double t = 0; t <= horizon; t += step) {
        if (std::abs(spring.displacement(1, -initialVelocity, t)) > 1e-3
            || std::abs(spring.velocity(1, -initialVelocity, t)) > 1e-2)
            last = t + step;
    }
    return last;
}
