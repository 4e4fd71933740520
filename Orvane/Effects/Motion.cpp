#include "Orvane/Effects/Motion.h"

namespace {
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
    double delay = 0;
    const auto animation = toAnimation(motion, &delay);
    if (!animation || animation->isNone()) return 0;
    return delay + animation->completionTime();
}
