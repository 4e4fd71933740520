#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// A Boolean setting seen through a condition: while the condition holds it reads
// and writes the setting (writes animate with a spring of response 0.2, damping
// 1); otherwise it reads false and a write changes nothing.
//   GatedToggleBinding { id: gate; condition: hasBuiltInDisplay; target: settings; propertyName: "enableBrightness" }
//   Switch { checked: gate.value; onToggled: gate.value = checked }
class GatedToggleBinding : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool condition READ condition WRITE setCondition NOTIFY valueChanged)
    Q_PROPERTY(QObject* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QString propertyName READ propertyName WRITE setPropertyName NOTIFY targetChanged)
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit GatedToggleBinding(QObject* parent = nullptr) : QObject(parent) {}

    bool condition() const { return m_condition; }
    void setCondition(bool condition);
    QObject* target() const { return m_target; }
    void setTarget(QObject* target);
    QString propertyName() const { return m_property; }
    void setPropertyName(const QString& name);
    bool value() const;
    void setValue(bool value);

signals:
    void targetChanged();
    void valueChanged();

private:
    void watch();

    bool m_condition = false;
    QPointer<QObject> m_target;
    QString m_property;
    QMetaObject::Connection m_watch;
};
