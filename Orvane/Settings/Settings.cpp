/*
 * Exposes the stored settings to QML as a property map, and builds the option lists for the
 * settings pickers. A value assigned in QML is checked against its key, written to the store and
 * read back; a change made elsewhere arrives through the store's signal and refreshes the
 * property. Both directions convert through JSON, so QML does not handle the C++ types.
 */
#include "Orvane/Settings/Settings.h"

#include "Orvane/Settings/SettingsKeys.h"

#include <QJSValue>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

Settings::Settings(SettingsStore& store, QObject* parent)
    : QQmlPropertyMap(this, parent)
    , m_store(store)
{
    // The default is registered before the read, so the store already knows it when the key's
    // first value is requested.
    for (const AnyKey* key : SettingsKeys::all()) {
        m_store.registerDefault(*key);
        insert(key->name(), read(*key));
    }
    connect(&m_store, &SettingsStore::storedValueChanged, this, [this](const QString& name) {
        // insert() does not pass through updateValue(), so refreshing a property cannot write to
        // the store again. Names without a key are ignored.
        if (const AnyKey* key = SettingsKeys::find(name)) insert(name, read(*key));
    });
}

Settings* Settings::create(QQmlEngine*, QJSEngine*)
{
    // Every engine gets its own map over the same store, which must outlive it because only a
    // reference is kept.
    return new Settings(SettingsStore::shared());
}

QVariant Settings::read(const AnyKey& key) const
{
    return key.readJson(m_store.storedValue(key.name())).toVariant();
}

QVariant Settings::updateValue(const QString& name, const QVariant& input)
{
    const AnyKey* key = SettingsKeys::find(name);
    // A property that is not a setting keeps the assigned value but is not stored.
    if (!key) return input;
    QVariant plain = input;
    // Script arrays and objects arrive wrapped in a QJSValue and must be unpacked before the JSON
    // conversion can see their contents.
    if (plain.metaType() == QMetaType::fromType<QJSValue>()) plain = plain.value<QJSValue>().toVariant();
    QJsonValue json = QJsonValue::fromVariant(plain);
    QString error;
    const auto stored = key->storedFromJson(json, &error);
    if (!stored) {
        qCWarning(lcSettings).noquote() << "ignored a value for" << name << "from QML:" << error;
        // The returned value becomes the property's value, so a rejected input is replaced by the
        // stored one.
        return read(*key);
    }
    m_store.setStoredValue(name, *stored);
    return read(*key);
}

QVariantList SettingsPickerData::pickerData(const QString& enumeration, const QVariant&) const
{
    QVariantList list;
    const auto add = [&list]<class E>(E value, const QString& symbolName) {
        const auto detailText = detail(value);
        list.append(QVariantMap{{"value", rawValue(value)},
                                {"title", title(value)},
                                {"symbol", symbolName},
                                {"isEnabled", isEnabled(value)},
                                {"isVisible", isVisible(value)},
                                {"detail", detailText ? QVariant(*detailText) : QVariant()}});
    };
    // The argument only carries the enumeration type; its value is unused.
    const auto addAll = [&]<class E>(E) {
        for (E value : allCases<E>()) {
            // The branch is resolved at compile time, so an enumeration without a symbol()
            // overload still compiles and gets an empty symbol.
            if constexpr (std::is_same_v<E, DisplayType> || std::is_same_v<E, ControlType>) add(value, symbol(value));
            else add(value, QString());
        }
    };
    // Names must match exactly, including case; an unknown one logs a warning and yields an empty
    // list.
    if (enumeration == QLatin1String("DisplayType")) addAll(DisplayType{});
    else if (enumeration == QLatin1String("ExpandedActivity")) addAll(ExpandedActivity{});
    else if (enumeration == QLatin1String("HUDSpeed")) addAll(HUDSpeed{});
    else if (enumeration == QLatin1String("HUDProgressStyle")) addAll(HUDProgressStyle{});
    else if (enumeration == QLatin1String("OutputDevice")) addAll(OutputDevice{});
    else if (enumeration == QLatin1String("MusicApp")) addAll(MusicApp{});
    else if (enumeration == QLatin1String("ControlType")) addAll(ControlType{});
    else if (enumeration == QLatin1String("NowPlayingTitleBadge")) addAll(NowPlayingTitleBadge{});
    else if (enumeration == QLatin1String("ColorStyle")) addAll(ColorStyle{});
    else if (enumeration == QLatin1String("ConnectivityModel")) addAll(ConnectivityModel{});
    else if (enumeration == QLatin1String("TransportType")) addAll(TransportType{});
    else if (enumeration == QLatin1String("NowPlayingStyle")) addAll(NowPlayingStyle{});
    else if (enumeration == QLatin1String("WeatherStyle")) addAll(WeatherStyle{});
    else qCWarning(lcSettings).noquote() << "no picker data for" << enumeration;
    return list;
}
