#pragma once

#include <QList>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>

// Connects the notify signal of every property of `source` to `receiver`'s slot
// (its normalised signature, e.g. "recompute()"), for models that derive from all of them.
inline QList<QMetaObject::Connection> connectEveryNotifySignal(QObject* source, QObject* receiver, const char* slot)
{
    QList<QMetaObject::Connection> connections;
    const QMetaObject* meta = source->metaObject();
    const QMetaMethod target = receiver->metaObject()->method(receiver->metaObject()->indexOfSlot(slot));
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal()) connections << QObject::connect(source, property.notifySignal(), receiver, target);
    }
    return connections;
}
