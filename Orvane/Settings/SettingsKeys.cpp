/*
 * Turns the key list of the header into real objects, then into two lookups over them. The same
 * macro list is expanded twice, once to define the keys and once to collect their addresses, so
 * neither can miss a key that the other has. find() builds its index from all(), and both are
 * filled on first use and then kept for the life of the process.
 */
#include "Orvane/Settings/SettingsKeys.h"

#include <QHash>

namespace SettingsKeys {
// The text of the identifier becomes the key's name: X(double, focusDuration, 5.0) gives const
// Key<double> focusDuration{"focusDuration", 5.0}. Renaming an identifier therefore also changes
// the name the setting is looked up by.
#define ORVANE_DEFINE_SETTINGS_KEY(Type, name, defaultValue) const Key<Type> name{#name, defaultValue};
// A const object at namespace scope is private to its source file unless an earlier declaration
// says extern. The header included above supplies those declarations; without them other files
// would fail to link against these keys.
ORVANE_SETTINGS_KEYS(ORVANE_DEFINE_SETTINGS_KEY)
#undef ORVANE_DEFINE_SETTINGS_KEY

const QList<const AnyKey*>& all()
{
// Each entry leaves a trailing comma, which a braced initialiser list allows after its last
// element. Type and default are ignored here.
#define ORVANE_LIST_SETTINGS_KEY(Type, name, defaultValue) &name,
    // The list holds plain pointers to the namespace-scope keys above. Nothing is owned, so
    // callers may keep a pointer but must not delete it.
    static const QList<const AnyKey*> keys{ORVANE_SETTINGS_KEYS(ORVANE_LIST_SETTINGS_KEY)};
#undef ORVANE_LIST_SETTINGS_KEY
    // Returned by reference to the one static list, so repeated calls copy nothing and give the
    // same order.
    return keys;
}

// The match is exact and case-sensitive: "musicApp" finds its key, "MusicApp" gives nullptr.
// Callers have to test the result before using it.
const AnyKey* find(const QString& name)
{
    // The lambda runs once, on the first call; the language makes that initialisation safe when
    // several threads arrive together. The map is const afterwards, so later lookups need no lock.
    static const QHash<QString, const AnyKey*> byName = [] {
        QHash<QString, const AnyKey*> map;
        // An insert under a name already present would replace the earlier pointer. That cannot
        // happen with this list, since two entries with one identifier would define the same
        // variable twice and not compile.
        for (const AnyKey* key : all()) map.insert(key->name(), key);
        return map;
    }();
    return byName.value(name, nullptr);
}
}
