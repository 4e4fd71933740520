#pragma once

#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <mutex>
#include <optional>

// The values MPRIS players send. A player is another program: any value may come
// with any D-Bus type, so each is read by its signature against the type the
// MPRIS interfaces name for it, never cast. A value of another type is left out
// (a number may come in any of the bus's numeric types, a list of texts as one
// text, a track id as a text); names MPRIS does not know are left out unread.
// What is kept comes as plain values: texts as QString (object paths as their
// path), lists of texts as QStringList, integers as qlonglong, other numbers as a
// finite double, flags as bool, Metadata as a QVariantMap of the same. Texts and
// lists are cut as outside text; those a view shows (names, titles, artists) also
// lose their bidirectional controls.
namespace Mpris {

enum class Interface { root, player };

// Entries read of one map, and names read of one list of property names: more
// than ten times what MPRIS names.
inline constexpr int maximumEntries = 256;

struct Properties {
    QVariantMap values;
    // "Name (signature)" of each value left out for its type ("Metadata xesam:title (i)" for an entry).
    QStringList mistyped;
};

// A map of properties of the interface (GetAll's answer, PropertiesChanged's
// changes); none when the argument is not a map of variants (a{sv}).
std::optional<Properties> properties(const QVariant& argument, Interface interface);
// The names of the interface's properties in a list of names (PropertiesChanged's
// invalidated ones), the rest dropped.
QStringList propertyNames(const QVariant& argument, Interface interface);
// One property as Get answers it (a variant); none when it is left out.
std::optional<QVariant> property(const QVariant& argument, Interface interface, const QString& name);
// A time in microseconds given as a plain argument (Seeked's); none unless an integer.
std::optional<qint64> microseconds(const QVariant& argument);
// Seconds as the microseconds MPRIS takes: rounded, and within the 64-bit range
// however large the seconds (a non-finite value counts as 0).
qint64 toMicroseconds(double seconds);

// The D-Bus signature of a received value ("" for a value not from the bus).
QString signatureOf(const QVariant& value);

// Tells the log about mistyped values once per player (by its bus name): a
// player that sends one usually sends it with every change.
class MistypeLog {
public:
    explicit MistypeLog(const QLoggingCategory& category) : m_category(category) {}
    void report(const QString& player, const QStringList& mistyped);

private:
    const QLoggingCategory& m_category;
    std::mutex m_mutex;   // the links' bounded reads run on worker threads
    QSet<QString> m_reported;
};

}
