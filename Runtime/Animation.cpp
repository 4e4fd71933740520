#include "Runtime/Animation.h"

#include "Runtime/Scheduler.h"

#include <QHash>
#include <QPointer>

#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

Animation Animation::spring(double response, double dampingFraction, double blendDuration)
{
    Animation a;
    a.kind = Kind::spring;
    a.response = std::max(1e-3, response);
    a.dampingFraction = std::max(0.0, dampingFraction);
    a.blendDuration = blendDuration;
    return a;
}

Animation Animation::springWithDuration(double duration, double bounce)
{
    const double damping = bounce >= 0 ? 1.0 - bounce : 1.0 / (1.0 + bounce);
    return spring(duration, damping, 0);
}

static Animation curve(Animation::Kind kind, double duration)
{
    Animation a;
    a.kind = kind;
    a.duration = std::max(0.0, duration);
    return a;
}

Animation Animation::easeInOut(double duration) { return curve(Kind::easeInOut, duration); }
Animation Animation::easeOut(double duration) { return curve(Kind::easeOut, duration); }
Animation Animation::linear(double duration) { return curve(Kind::linear, duration); }

namespace {
// Cubic Bézier timing curve through (0,0), (x1,y1), (x2,y2), (1,1).
double bezier(double x1, double y1, double x2, double y2, double x)
{
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    auto sample = [](double a1, double a2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a1 + 3 * u * t * t * a2 + t * t * t;
    };
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 60; ++i) {
        t = (lo + hi) / 2;
        if (sample(x1, x2, t) < x) lo = t; else hi = t;
    }
    return sample(y1, y2, t);
}
}

double Animation::completionTime() const
{
    switch (kind) {
    case Kind::none: return 0;
    case Kind::spring: return SpringMotion{response, dampingFraction}.settlingTime(0.01);
    default: return duration;
    }
}

double Animation::progress(double t) const
{
    switch (kind) {
    case Kind::none: return 1;
    case Kind::spring: return 1 - SpringMotion{response, dampingFraction}.displacement(1, 0, t);
    case Kind::linear: return duration <= 0 ? 1 : std::clamp(t / duration, 0.0, 1.0);
    case Kind::easeInOut: return duration <= 0 ? 1 : bezier(0.42, 0, 0.58, 1, t / duration);
    case Kind::easeOut: return duration <= 0 ? 1 : bezier(0, 0, 0.58, 1, t / duration);
    }
    return 1;
}

// spring motion

double SpringMotion::displacement(double x0, double v0, double t) const
{
    const double w0 = 2 * std::numbers::pi / std::max(1e-6, response);
    const double z = std::max(0.0, dampingFraction);
    if (std::abs(z - 1) < 1e-9) {
        return std::exp(-w0 * t) * (x0 + (v0 + w0 * x0) * t);
    }
    if (z < 1) {
        const double wd = w0 * std::sqrt(1 - z * z);
        return std::exp(-z * w0 * t) * (x0 * std::cos(wd * t) + (v0 + z * w0 * x0) / wd * std::sin(wd * t));
    }
    const double s = w0 * std::sqrt(z * z - 1);
    const double r1 = -z * w0 + s, r2 = -z * w0 - s;
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}

double SpringMotion::velocity(double x0, double v0, double t) const
{
    const double w0 = 2 * std::numbers::pi / std::max(1e-6, response);
    const double z = std::max(0.0, dampingFraction);
    if (std::abs(z - 1) < 1e-9) {
        const double b = v0 + w0 * x0;
        return std::exp(-w0 * t) * (b - w0 * (x0 + b * t));
    }
    if (z < 1) {
        const double wd = w0 * std::sqrt(1 - z * z);
        const double a = x0, b = (v0 + z * w0 * x0) / wd;
        const double e = std::exp(-z * w0 * t);
        return e * (-z * w0 * (a * std::cos(wd * t) + b * std::sin(wd * t))
                    + (-a * wd * std::sin(wd * t) + b * wd * std::cos(wd * t)));
    }
    const double s = w0 * std::sqrt(z * z - 1);
    const double r1 = -z * w0 + s, r2 = -z * w0 - s;
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
}

double SpringMotion::settlingTime(double fraction) const
{
    static std::mutex lock;
    static std::map<std::tuple<double, double, double>, double> cache;
    const auto key = std::make_tuple(response, dampingFraction, fraction);
    {
        std::lock_guard guard(lock);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    // Scan until the motion has stayed inside the band for a long stretch; the last
    // time it was outside is the settling time.
    const double step = std::max(1e-4, response / 2000.0);
    const double z = std::max(1e-3, dampingFraction);
    const double horizon = std::max(response * 4, response / z * 6) + response * 2;
    double last = 0;
    for (double t = 0; t <= horizon; t += step) {
        if (std::abs(displacement(1, 0, t)) > fraction) last = t + step;
    }
    std::lock_guard guard(lock);
    cache[key] = last;
    return last;
}

// transactions

namespace {
struct Recorded {
    QPointer<QObject> owner;
    Animation animation;
};
const Animation* g_current = nullptr;
bool g_changed = false;
QHash<QPair<const QObject*, int>, Recorded>& records()
{
    static QHash<QPair<const QObject*, int>, Recorded> table;
    return table;
}
}

const Animation* Transaction::current() { return g_current; }

void Transaction::recordChange(QObject* owner, const QMetaMethod& notifySignal)
{
    g_changed = true;
    if (!owner || !notifySignal.isValid()) return;
    const QMetaObject* meta = owner->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.notifySignalIndex() == notifySignal.methodIndex()) {
            const auto key = qMakePair(static_cast<const QObject*>(owner), i);
            const Animation animation = g_current ? *g_current : Animation::none();
            if (animation.isNone()) records().remove(key);
            else records().insert(key, Recorded{owner, animation});
        }
    }
}

Animation Transaction::animationFor(const QObject* owner, const QString& property)
{
    if (!owner) return {};
    const int index = owner->metaObject()->indexOfProperty(property.toUtf8().constData());
    if (index < 0) return {};
    const auto it = records().constFind(qMakePair(owner, index));
    if (it == records().cend() || !it->owner) return {};
    return it->animation;
}

void withAnimation(Scheduler& scheduler, const Animation& animation, const std::function<void()>& body,
                   std::function<void()> completion)
{
    const Animation* outer = g_current;
    const bool outerChanged = g_changed;
    Animation active = animation;
    g_current = &active;
    g_changed = false;
    body();
    const bool changed = g_changed;
    g_current = outer;
    g_changed = outerChanged || changed;
    if (!completion) return;
    if (!changed || animation.isNone()) {
        scheduler.post(std::move(completion));
        return;
    }
    scheduler.after(animation.completionTime(), std::move(completion));
}

void withAnimation(const Animation& animation, const std::function<void()>& body, std::function<void()> completion)
{
    withAnimation(Scheduler::main(), animation, body, std::move(completion));
}

void withoutAnimation(const std::function<void()>& body)
{
    withAnimation(Animation::none(), body);
}
