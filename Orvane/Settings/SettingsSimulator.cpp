/*
 * Lets the simulator control read and write settings as JSON text, by two routes. The setting
 * methods go through the typed key, which converts between JSON and the stored form and rejects
 * unknown names; the stored-value methods reach the store's raw entries under whatever name is
 * given. Both routes end in SettingsStore::shared(), so a write here takes the same path of
 * checks, change signals and saving as a write by the application. Problems are reported through
 * SimulatorControl::fail, after which the handler returns without going on.
 */
#include "Orvane/Settings/SettingsSimulator.h"

#include "Orvane/Settings/SettingsKeys.h"
#include "Platform/Simulator/SimulatorControl.h"

namespace {
// Any JSON value as compact text (QJsonDocument only takes objects and arrays).
QString jsonText(const QJsonValue& value)
{
    // An absent entry comes out of the store as an undefined value, which is not JSON; it is shown
    // as null. This mirrors writing, where null removes an entry.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value.isUndefined() ? QJsonValue() : value})
                                   .toJson(QJsonDocument::Compact);
    // Cuts off the two brackets of the helper array: for the number 5 the bytes are "[5]", size 3,
    // and mid(1, 1) leaves "5".
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Counterpart of jsonText: reads any single JSON value, including bare numbers, strings and null.
// A failure has already been reported when nullopt comes back, so callers just return.
std::optional<QJsonValue> parseJson(const QString& text)
{
    QJsonParseError error;
    // Wrapping the text in brackets makes a bare value acceptable to the document parser: true is
    // parsed as [true].
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    // The size test catches text that is valid only because of the added brackets. Empty text
    // becomes [] with 0 elements, and "1,2" becomes [1,2] with 2; neither is one value.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        SimulatorControl::fail(QStringLiteral("not JSON text: %1").arg(text));
        return std::nullopt;
    }
    // Exactly one element is present at this point. A JSON null is returned as a null value inside
    // the optional, which is different from nullopt.
    return doc.array().first();
}

// Looks a key up and reports a failure itself when there is none. A nullptr therefore means that
// the caller should return at once and add no second message.
const AnyKey* keyNamed(const QString& name)
{
    const AnyKey* key = SettingsKeys::find(name);
    if (!key) SimulatorControl::fail(QStringLiteral("no setting named %1").arg(name));
    return key;
}
}

// The handlers capture nothing and ask for SettingsStore::shared() on each call. A store put in
// place later with setShared() is therefore the one they use, which a reference taken here would
// miss.
void installSettingsSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("ReadSetting", "s", "s", {"key"}, [](const QVariantList& args) -> QVariantList {
        // A missing argument turns into an empty string, since value(0) yields an invalid variant
        // beyond the end of the list. It then fails the lookup like any other unknown name.
        const AnyKey* key = keyNamed(args.value(0).toString());
        // The method declares one string as its result, so an empty one is returned even after a
        // failure.
        if (!key) return {QString()};
        auto& store = SettingsStore::shared();
        // Records the key's default in the store, so a setting first touched from here also shows
        // up in registeredDefaults(). Repeated calls change nothing, and a key without an encoded
        // default, such as an optional one, registers nothing.
        store.registerDefault(*key);
        // The stored value comes from memory, so it includes changes still waiting to be written
        // to the file. With no entry, readJson is handed an undefined value and not null.
        return {jsonText(key->readJson(store.storedValue(key->name())))};
    });
    control.addMethod("WriteSetting", "ss", "", {"key", "value"}, [](const QVariantList& args) -> QVariantList {
        const AnyKey* key = keyNamed(args.value(0).toString());
        if (!key) return {};
        // The name is checked before the text, so a call with both wrong reports only the unknown
        // name.
        const auto json = parseJson(args.value(1).toString());
        if (!json) return {};
        QString error;
        // The key checks the value and gives the form to store, which need not be the JSON that
        // came in. The codec for cached weather, for example, encodes to a text while its toJson
        // gives an object.
        const auto stored = key->storedFromJson(*json, &error);
        // Nothing has reached the store yet, so a value the key rejects leaves the previous entry
        // as it was.
        if (!stored) {
            SimulatorControl::fail(QStringLiteral("%1: %2").arg(key->name(), error));
            return {};
        }
        auto& store = SettingsStore::shared();
        store.registerDefault(*key);
        // A false result has two meanings. A value nested too deeply or making the preferences too
        // large is refused and nothing changes; if only saving failed, the new value already holds
        // in memory and has been announced. A true result does not prove that the file is written
        // either, because the change may be waiting for another writer's lock.
        if (!store.setStoredValue(key->name(), *stored, &error))
            SimulatorControl::fail(QStringLiteral("%1: %2").arg(key->name(), error));
        return {};
    });
    // Shows the entry exactly as stored, without a key and so without a default. A name that has
    // no entry, or that belongs to no setting at all, is no failure here and reads as null.
    control.addMethod("ReadStoredValue", "s", "s", {"key"}, [](const QVariantList& args) -> QVariantList {
        return {jsonText(SettingsStore::shared().storedValue(args.value(0).toString()))};
    });
    // Skips the key's conversion, so an entry can be given a type its setting does not expect, or
    // a name no setting has. WriteSetting is the route that checks both.
    control.addMethod("WriteStoredValue", "ss", "", {"key", "value"}, [](const QVariantList& args) -> QVariantList {
        const QString name = args.value(0).toString();
        // This is the only check on the name. It also covers a call without arguments, which
        // arrives here as an empty string.
        if (name.isEmpty()) {
            SimulatorControl::fail(QStringLiteral("an entry needs a name"));
            return {};
        }
        const auto json = parseJson(args.value(1).toString());
        if (!json) return {};
        // null removes the entry; a value the store would read back as damaged is refused
        QString error;
        // Writing a value equal to the current entry succeeds without a save or a change signal,
        // and so does writing null where there is no entry. Otherwise the store emits
        // storedValueChanged before this call returns, unless it refused the value.
        if (!SettingsStore::shared().setStoredValue(name, *json, &error))
            SimulatorControl::fail(QStringLiteral("%1: %2").arg(name, error));
        return {};
    });
    // The setting is read inside the lambda, so each query reports its value at that moment and
    // not the one it had when the provider was installed.
    control.addStateProvider("isFirstLaunch", [] { return QJsonValue(Defaults::get(SettingsKeys::isFirstLaunch)); });
}
