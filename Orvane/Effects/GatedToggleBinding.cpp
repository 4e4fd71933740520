#include "Orvane/Effects/GatedToggleBinding.h"

#include "Runtime/Animation.h"

#include <QMetaProperty>

void GatedToggleBinding::setCondition(bool condition)
{
    if (m_condition == condition) return;
    m_condition = condition;
    emit valueChanged();
}

void GatedToggleBinding::setTarget(QObject* target)
{
    if (m_target == target) return;
    m_target = target;
    watch();
    emit targetChanged();
    emit valueChanged();
}

void GatedToggleBinding::setPropertyName(const QString& name)
{
    if (m_property == name) return;
    m_property = name;
    watch();
    emit targetChanged();
    emit valueChanged();
}

void GatedToggleBinding::watch()
{
    disconnect(m_watch);
    if (!m_target || m_property.isEmpty()) return;
    const QMetaObject* meta = m_target->metaObject();
    const int index = meta->indexOfProperty(m_property.toUtf8().constData());
    if (index < 0) return;
    const QMetaProperty property = meta->property(index);
    if (!property.hasNotifySignal()) return;
    const int slot = metaObject()->indexOfSignal("valueChanged()");
    m_watch = QObject::connect(m_target, property.notifySignal(), this, metaObject()->method(slot));
}

bool GatedToggleBinding::value() const
{
    if (!m_condition || !m_target || m_property.isEmpty()) return false;
    return m_target->property(m_property.toUtf8().constData()).toBool();
}

void GatedToggleBinding::setValue(bool value)
{
    if (!m_condition || !m_target || m_property.isEmpty()) return;
    QPointer<QObject> target = m_target;
    const QByteArray name = m_property.toUtf8();
    withAnimation(Animation::spring(0.2, 1.0), [&] {
        if (target) target->setProperty(name.constData(), value);
    });
}
