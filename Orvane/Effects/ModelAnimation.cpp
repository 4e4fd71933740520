#include "Orvane/Effects/ModelAnimation.h"

#include "Orvane/Effects/Motion.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <numbers>

namespace {
bool followsWallClock = false;
}

// Qt's animation timer drives this clock: every frame of the installed animation
// driver (the real one, or the virtual one of the simulator) calls updateCurrentTime.
class ModelAnimationClock final : public QAbstractAnimation {
public:
    explicit ModelAnimationClock(ModelAnimation* owner) : QAbstractAnimation(nullptr), m_owner(owner) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override
    {
        // Qt's animation timer can hand a freshly started animation all the time
        // its driver ran while nothing animated (a virtual driver that is never
        // stopped does so). The first frame counts as at most one frame; the start
        // itself reports time 0.
        if (m_awaitingFirstFrame && currentTime > 0) {
            m_awaitingFirstFrame = false;
            m_offsetMs = std::max(0, currentTime - frameMs);
        }
        qint64 ms = currentTime - m_offsetMs;
        // The render loop's driver moves its animations one display interval per
        // frame, however long the frame took, until several slow frames in a row
        // make it follow the wall clock. On a machine that draws a frame in half a
        // second, a HUD would then be closed by its model (on the real clock) before
        // its view had grown: the view stays at most two frames behind the wall clock.
        if (followsWallClock) ms = std::max(ms, m_wall.elapsed() - 2 * frameMs);
        m_owner->tick(double(ms + m_leadMs) / 1000.0);
    }
    void updateState(State newState, State oldState) override
    {
        if (newState == Running && oldState == Stopped) {
            m_awaitingFirstFrame = true;
            m_offsetMs = 0;
            m_leadMs = 0;
            m_wall.start();
        }
    }

public:
    static constexpr int frameMs = 16;
    // The motion was shown one frame in when it started: every tick is that much ahead.
    void leadOneFrame() { m_leadMs = frameMs; }

private:
    ModelAnimation* m_owner;
    int m_leadMs = 0;
    bool m_awaitingFirstFrame = false;
    int m_offsetMs = 0;
    QElapsedTimer m_wall;
};

void ModelAnimation::setFollowsWallClock(bool follows) { followsWallClock = follows; }

ModelAnimation::ModelAnimation(QObject* parent)
    : QObject(parent)
    , m_clock(new ModelAnimationClock(this))
{
}

ModelAnimation::~ModelAnimation()
{
    m_clock->stop();
    delete m_clock;
}

void ModelAnimation::setTarget(const QQmlProperty& property)
{
    m_property = property;
    if (!m_complete) return;
    if (m_to.isValid()) snapTo(m_to);
}

void ModelAnimation::componentComplete()
{
    m_complete = true;
    // The first value is where the view starts: it does not animate in.
    if (m_to.isValid()) snapTo(m_to);
}

QVariantMap ModelAnimation::currentMotion() const
{
    const QVariantMap explicitMotion = m_animation.toMap();
    if (!explicitMotion.isEmpty()) return explicitMotion;
    if (m_model && !m_modelProperty.isEmpty()) return Motion::transaction(m_model, m_modelProperty);
    return Motion::none();
}

void ModelAnimation::setTo(const QVariant& to)
{
    if (m_to == to && m_to.typeId() == to.typeId()) return;
    m_to = to;
    emit toChanged();
    if (!m_complete) return;
    if (!m_enabled) {
        snapTo(to);
        return;
    }
    move(to, currentMotion());
}

void ModelAnimation::animateTo(const QVariant& value, const QVariant& motion)
{
    if (m_to != value) {
        m_to = value;
        emit toChanged();
    }
    move(value, m_enabled ? motion.toMap() : Motion::none());
}

void ModelAnimation::snapTo(const QVariant& rawValue)
{
    const QVariant value = typed(rawValue);
    const bool wasRunning = m_track.isRunning();
    m_clock->stop();
    m_track.snap(value);
    if (m_to != rawValue) {
        m_to = rawValue;
        emit toChanged();
    }
    write(value);
    if (wasRunning) emit runningChanged();
}

QVariant ModelAnimation::typed(const QVariant& value) const
{
    // `to: 1` arrives as an integer; a real property must not move in whole steps.
    if (!m_property.isValid() || !value.isValid()) return value;
    const QMetaType type = m_property.propertyMetaType();
    if (!type.isValid() || type.id() == QMetaType::QVariant || value.metaType() == type) return value;
    QVariant converted = value;
    return converted.convert(type) ? converted : value;
}

void ModelAnimation::move(const QVariant& rawValue, const QVariantMap& motion)
{
    const QVariant value = typed(rawValue);
    double delay = 0;
    const Animation animation = Motion::toAnimation(motion, &delay).value_or(Animation::none());
    if (animation.isNone()) {
        snapTo(value);
        emit settled();
        return;
    }
    const bool wasRunning = m_track.isRunning();
    m_clock->stop();
    m_track.setDevicePixelsPerUnit(devicePixelsPerUnit());
    m_track.start(readCurrent(), value, animation, delay);
    if (!m_track.isRunning()) {
        write(value);
        if (wasRunning) emit runningChanged();
        emit settled();
        return;
    }
    m_clock->start();
    if (!wasRunning) emit runningChanged();
    // Qt's animation timer gives a started animation its first time a frame after the
    // one that follows the change, so the change's first frame (and, with the render
    // loop's timing, its second) would draw the start again: a click or a key would
    // show nothing for two frames. On the real clock the motion is put one frame in
    // now, so the next frame drawn already shows it moving. A virtual clock keeps the
    // driver's own timing, which the scenes' samples follow.
    if (followsWallClock) {
        m_clock->leadOneFrame();
        tick(ModelAnimationClock::frameMs / 1000.0);
    }
}

void ModelAnimation::tick(double seconds)
{
    if (!m_track.isRunning()) return;
    write(m_track.step(seconds));
    if (!m_track.isRunning()) {
        m_clock->stop();
        emit runningChanged();
        emit settled();
    }
}

double ModelAnimation::devicePixelsPerUnit() const
{
    if (!m_property.isValid()) return 0;
    auto* item = qobject_cast<QQuickItem*>(m_property.object());
    double scale = 1;
    if (item && item->window()) scale = item->window()->effectiveDevicePixelRatio();
    else if (QScreen* screen = QGuiApplication::primaryScreen()) scale = screen->devicePixelRatio();
    const QString name = m_property.name();
    const int type = m_property.propertyMetaType().id();
    // Opacities and colours: one of the 255 steps of a channel.
    if (type == QMetaType::QColor || name.endsWith(QLatin1String("pacity"))) return 255;
    const double extent = item ? std::max(item->width(), item->height()) : 0;
    // Scale and rotation move the item's edge by its size (or half of it) per unit.
    if (name == QLatin1String("scale")) return extent * scale;
    if (name == QLatin1String("rotation")) return extent / 2 * std::numbers::pi / 180 * scale;
    // Positions, lengths and blur radii in points.
    static const char* const lengths[] = {"x", "y", "width", "height", "radius", "offset", "contentY", "Width",
                                          "Height", "Offset", "Margin", "Radius", "Spacing", "Padding",
                                          "blur", "Blur"};
    if (type == QMetaType::QPointF || type == QMetaType::QSizeF || type == QMetaType::QRectF) return scale;
    for (const char* length : lengths)
        if (name == QLatin1String(length) || (std::isupper(length[0]) && name.endsWith(QLatin1String(length))))
            return scale;
    return 0;
}

QVariant ModelAnimation::readCurrent() const
{
    if (m_track.isRunning()) return m_track.value();
    if (m_property.isValid()) {
        const QVariant current = m_property.read();
        // Properties of one kind (real) compose with the target's type.
        if (current.isValid()) return current;
    }
    return m_track.target().isValid() ? m_track.target() : m_to;
}

void ModelAnimation::write(const QVariant& value)
{
    if (m_property.isValid()) m_property.write(value);
}

void ModelAnimation::setModel(QObject* model)
{
    if (m_model == model) return;
    m_model = model;
    emit modelChanged();
}

void ModelAnimation::setModelProperty(const QString& name)
{
    if (m_modelProperty == name) return;
    m_modelProperty = name;
    emit modelPropertyChanged();
}

void ModelAnimation::setAnimation(const QVariant& animation)
{
    if (m_animation == animation) return;
    m_animation = animation;
    emit animationChanged();
}

void ModelAnimation::setEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    emit enabledChanged();
    if (!enabled && m_track.isRunning()) snapTo(m_to);
}
