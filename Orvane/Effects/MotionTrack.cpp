#include "Orvane/Effects/MotionTrack.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cmath>
#include <numbers>

std::optional<MotionTrack::Components> MotionTrack::components(const QVariant& value, int* count)
{
    Components c{};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        c[0] = value.toDouble();
        *count = 1;
        return c;
    case QMetaType::QColor: {
        const QColor color = value.value<QColor>().toRgb();
        c = {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
        *count = 4;
        return c;
    }
    case QMetaType::QPointF:
    case QMetaType::QPoint: {
        const QPointF p = value.toPointF();
        c = {p.x(), p.y(), 0, 0};
        *count = 2;
        return c;
    }
    case QMetaType::QSizeF:
    case QMetaType::QSize: {
        const QSizeF s = value.toSizeF();
        c = {s.width(), s.height(), 0, 0};
        *count = 2;
        return c;
    }
    case QMetaType::QRectF:
    case QMetaType::QRect: {
        const QRectF r = value.toRectF();
        c = {r.x(), r.y(), r.width(), r.height()};
        *count = 4;
        return c;
    }
    default:
        return std::nullopt;
    }
}

QVariant MotionTrack::compose(const Components& c, const QVariant& like)
{
    switch (like.typeId()) {
    case QMetaType::Float: return QVariant(float(c[0]));
    case QMetaType::Int: return QVariant(int(std::lround(c[0])));
    case QMetaType::UInt: return QVariant(uint(std::max(0L, std::lround(c[0]))));
    case QMetaType::LongLong: return QVariant(qlonglong(std::llround(c[0])));
    case QMetaType::ULongLong: return QVariant(qulonglong(std::max(0LL, std::llround(c[0]))));
    case QMetaType::QColor:
        return QVariant(QColor::fromRgbF(float(std::clamp(c[0], 0.0, 1.0)), float(std::clamp(c[1], 0.0, 1.0)),
                                         float(std::clamp(c[2], 0.0, 1.0)), float(std::clamp(c[3], 0.0, 1.0))));
    case QMetaType::QPointF:
    case QMetaType::QPoint: return QVariant(QPointF(c[0], c[1]));
    case QMetaType::QSizeF:
    case QMetaType::QSize: return QVariant(QSizeF(c[0], c[1]));
    case QMetaType::QRectF:
    case QMetaType::QRect: return QVariant(QRectF(c[0], c[1], c[2], c[3]));
    default: return QVariant(c[0]);
    }
}

void MotionTrack::snap(const QVariant& value)
{
    m_running = false;
    m_target = value;
    m_like = value;
    int count = 0;
    if (auto c = components(value, &count)) {
        m_count = count;
        m_value = *c;
        m_to = *c;
    } else {
        m_count = 0;
    }
    m_velocity = {};
}

void MotionTrack::start(const QVariant& current, const QVariant& target, const Animation& animation, double delay)
{
    int count = 0, targetCount = 0;
    const auto from = components(current, &count);
    const auto to = components(target, &targetCount);
    if (animation.isNone() || !from || !to || count != targetCount) {
        snap(target);
        return;
    }
    // A spring that is still moving hands its velocity on; any other start is at rest.
    Components velocity{};
    if (m_running && m_count == count) velocity = m_velocity;
    m_animation = animation;
    m_delay = std::max(0.0, delay);
    m_count = count;
    m_like = target;
    m_target = target;
    m_to = *to;
    m_value = *from;
    m_startVelocity = velocity;
    m_velocity = velocity;
    m_elapsed = 0;
    const double w0 = 2 * std::numbers::pi / std::max(1e-6, animation.response);
    for (int i = 0; i < count; ++i) {
        m_from[i] = animation.kind == Animation::Kind::spring ? (*from)[i] - (*to)[i] : (*from)[i];
        m_span[i] = std::max(std::abs((*from)[i] - (*to)[i]), std::abs(velocity[i]) / w0);
    }
    m_running = true;
    // A move no pixel would show is no move.
    const double least = m_pixelsPerUnit > 0 ? 0.5 / m_pixelsPerUnit : 1e-9;
    bool moving = false;
    for (int i = 0; i < count; ++i) moving = moving || m_span[i] >= least;
    if (!moving) snap(target);
}

MotionTrack::Components MotionTrack::currentAt(double t, Components* velocity) const
{
    Components value{};
    Components v{};
    if (m_animation.kind == Animation::Kind::spring) {
        const SpringMotion spring{m_animation.response, m_animation.dampingFraction};
        for (int i = 0; i < m_count; ++i) {
            value[i] = m_to[i] + spring.displacement(m_from[i], m_startVelocity[i], t);
            v[i] = spring.velocity(m_from[i], m_startVelocity[i], t);
        }
    } else {
        const double p = m_animation.progress(t);
        const double dt = 1e-3;
        const double p2 = m_animation.progress(t + dt);
        for (int i = 0; i < m_count; ++i) {
            value[i] = m_from[i] + (m_to[i] - m_from[i]) * p;
            v[i] = (m_to[i] - m_from[i]) * (p2 - p) / dt;
        }
    }
    if (velocity) *velocity = v;
    return value;
}

double MotionTrack::tolerance(int i) const
{
    return std::max(5e-4 * m_span[i], 1e-6);
}

QVariant MotionTrack::step(double seconds)
{
    if (!m_running) return value();
    m_elapsed = seconds;
    const double t = seconds - m_delay;
    if (t <= 0) return value();
    bool done = false;
    if (m_animation.kind == Animation::Kind::spring) {
        m_value = currentAt(t, &m_velocity);
        const double w0 = 2 * std::numbers::pi / std::max(1e-6, m_animation.response);
        done = true;
        for (int i = 0; i < m_count; ++i) {
            if (m_pixelsPerUnit > 0) {
                // What the spring still travels is about its distance from the target
                // plus how far its speed carries it within one period.
                const double remaining = std::hypot(m_value[i] - m_to[i], m_velocity[i] / w0);
                if (remaining * m_pixelsPerUnit >= 0.5) done = false;
            } else if (std::abs(m_value[i] - m_to[i]) > tolerance(i) || std::abs(m_velocity[i]) > tolerance(i) * w0) {
                done = false;
            }
        }
        // A spring with no damping never rests; stop it well after its nominal settling time.
        done = done || t > std::max(10.0, m_animation.completionTime() * 4);
    } else {
        done = t >= m_animation.duration;
        m_value = currentAt(std::min(t, m_animation.duration), &m_velocity);
    }
    if (done) {
        m_value = m_to;
        m_velocity = {};
        m_running = false;
    }
    return value();
}

QVariant MotionTrack::value() const
{
    if (m_count == 0) return m_target;
    if (!m_running) return m_target;
    return compose(m_value, m_like);
}
