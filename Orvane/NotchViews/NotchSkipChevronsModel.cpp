#include "Orvane/NotchViews/NotchSkipChevronsModel.h"

#include "Orvane/NowPlaying/MediaManager.h"

#include <QMetaProperty>

namespace {
QList<QMetaObject::Connection> follow(QObject* source, const QList<const char*>& names, QObject* receiver,
                                      const char* signal)
{
    QList<QMetaObject::Connection> connections;
    const QMetaObject* meta = source->metaObject();
    const QMetaMethod target = receiver->metaObject()->method(receiver->metaObject()->indexOfSignal(signal));
    for (const char* name : names) {
        const int index = meta->indexOfProperty(name);
        if (index < 0) continue;
        const QMetaProperty property = meta->property(index);
        if (property.hasNotifySignal()) connections << QObject::connect(source, property.notifySignal(), receiver, target);
    }
    return connections;
}
}

NotchSkipChevronsModel::NotchSkipChevronsModel(QObject* parent)
    : QObject(parent)
{
}

void NotchSkipChevronsModel::setController(NotchController* controller)
{
    if (m_controller == controller) return;
    for (const auto& c : std::as_const(m_controllerConnections)) disconnect(c);
    m_controller = controller;
    m_controllerConnections.clear();
    if (controller)
        m_controllerConnections = follow(controller,
                                         {"gestureHorizontalDirection", "gestureHorizontalProgress",
                                          "hasPassedHorizontalSwipeThreshold", "isElevated", "isPressed"},
                                         this, "valuesChanged()");
    emit controllerChanged();
    emit valuesChanged();
}

void NotchSkipChevronsModel::setMedia(QObject* media)
{
    m_mediaWasSet = true;
    if (m_media == media) return;
    for (const auto& c : std::as_const(m_mediaConnections)) disconnect(c);
    m_media = media;
    m_mediaConnections.clear();
    if (media) m_mediaConnections = follow(media, {"hasRewind", "hasFastForward"}, this, "valuesChanged()");
    emit mediaChanged();
    emit valuesChanged();
}

void NotchSkipChevronsModel::setUsesNotchMetrics(bool uses)
{
    if (m_usesNotchMetrics == uses) return;
    m_usesNotchMetrics = uses;
    emit valuesChanged();
}

double NotchSkipChevronsModel::groupScaleX() const
{
    return NotchSkipChevronMetrics::groupScaleX(m_controller && m_controller->isElevated());
}

double NotchSkipChevronsModel::groupScaleY() const
{
    return NotchSkipChevronMetrics::groupScaleY(m_controller && m_controller->isElevated(),
                                                m_controller && m_controller->isPressed());
}

// The application's model once it exists (a swipe to skip needs it), unless one was handed in.
QObject* NotchSkipChevronsModel::mediaSource() const
{
    if (m_media || m_mediaWasSet) return m_media;
    MediaManager* shared = MediaManager::sharedIfMade();
    if (!shared) return nullptr;
    // Joined quietly: this runs while a value is being read.
    auto* self = const_cast<NotchSkipChevronsModel*>(this);
    self->m_media = shared;
    self->m_mediaConnections = follow(shared, {"hasRewind", "hasFastForward"}, self, "valuesChanged()");
    return shared;
}

QVariantMap NotchSkipChevronsModel::map(NotchSkipChevronMetrics::Side side) const
{
    using NotchSkipChevronMetrics::Side;
    const bool previous = side == Side::previous;
    QObject* media = mediaSource();
    const bool skipsWithin = media && media->property(previous ? "hasRewind" : "hasFastForward").toBool();
    const auto direction = m_controller ? m_controller->gestureHorizontalDirection() : NotchSwipeDirection::left;
    const double progress = m_controller ? m_controller->gestureHorizontalProgress() : 0;
    const bool passed = m_controller && m_controller->hasPassedHorizontalSwipeThreshold();
    const auto c = NotchSkipChevronMetrics::chevron(side, direction, progress, passed, skipsWithin);
    return {{"symbol", c.symbol}, {"isPrimary", c.isPrimary}, {"offsetX", c.offsetX},
            {"blur", c.blur},     {"opacity", c.opacity},     {"scaleX", c.scaleX}};
}
