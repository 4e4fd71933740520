#pragma once

#include <QQmlPropertyMap>
#include <QtQml/qqmlregistration.h>

class AnyKey;
class QJSEngine;
class QQmlEngine;
class SettingsStore;

// The settings as QML sees them: one property per key, named as the key
// (Settings.enableVolume, Settings.musicApp). Values are in their JSON form:
// enumerations as raw value strings, optional keys null when none, the set and
// the array of widgets as lists of strings, the display modes as an object.
// Assigning a property writes through the store; every change of a stored value,
// whoever made it, updates the property.
class Settings final : public QQmlPropertyMap {
    Q_OBJECT
    QML_NAMED_ELEMENT(Settings)
    QML_SINGLETON
public:
    explicit Settings(SettingsStore& store, QObject* parent = nullptr);
    static Settings* create(QQmlEngine* engine, QJSEngine* scriptEngine);

protected:
    QVariant updateValue(const QString& key, const QVariant& input) override;

private:
    QVariant read(const AnyKey& key) const;
    SettingsStore& m_store;
};

// The picker data of the settings enumerations, for the settings panes:
// SettingsPickerData.pickerData("HUDSpeed") lists
// {value, title, symbol, isEnabled, isVisible, detail} for each case in order.
// Availability reads the settings at the call, so a binding that should follow
// them passes the settings it depends on (pickerData("ControlType", Settings.musicApp)).
class SettingsPickerData final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantList pickerData(const QString& enumeration, const QVariant& dependsOn = {}) const;
};
