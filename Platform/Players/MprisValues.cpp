#include "Platform/Players/MprisValues.h"

#include "Shared/OutsideText.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>

#include <cmath>
#include <limits>

namespace Mpris {

namespace {
enum class Kind { flag, integer, number, text, shownText, path, texts, shownTexts, metadata };

const QHash<QString, Kind>& kinds(Interface interface)
{
    static const QHash<QString, Kind> root{
        {QStringLiteral("CanQuit"), Kind::flag},
        {QStringLiteral("Fullscreen"), Kind::flag},
        {QStringLiteral("CanSetFullscreen"), Kind::flag},
        {QStringLiteral("CanRaise"), Kind::flag},
        {QStringLiteral("HasTrackList"), Kind::flag},
        {QStringLiteral("Identity"), Kind::shownText},
        {QStringLiteral("DesktopEntry"), Kind::text},
        {QStringLiteral("SupportedUriSchemes"), Kind::texts},
        {QStringLiteral("SupportedMimeTypes"), Kind::texts},
    };
    static const QHash<QString, Kind> player{
        {QStringLiteral("PlaybackStatus"), Kind::text},
        {QStringLiteral("LoopStatus"), Kind::text},
        {QStringLiteral("Rate"), Kind::number},
        {QStringLiteral("Shuffle"), Kind::flag},
        {QStringLiteral("Metadata"), Kind::metadata},
        {QStringLiteral("Volume"), Kind::number},
        {QStringLiteral("Position"), Kind::integer},
        {QStringLiteral("MinimumRate"), Kind::number},
        {QStringLiteral("MaximumRate"), Kind::number},
        {QStringLiteral("CanGoNext"), Kind::flag},
        {QStringLiteral("CanGoPrevious"), Kind::flag},
        {QStringLiteral("CanPlay"), Kind::flag},
        {QStringLiteral("CanPause"), Kind::flag},
        {QStringLiteral("CanSeek"), Kind::flag},
        {QStringLiteral("CanControl"), Kind::flag},
    };
    return interface == Interface::root ? root : player;
}

const QHash<QString, Kind>& metadataKinds()
{
    static const QHash<QString, Kind> metadata{
        {QStringLiteral("mpris:trackid"), Kind::path},
        {QStringLiteral("mpris:length"), Kind::integer},
        {QStringLiteral("mpris:artUrl"), Kind::text},
        {QStringLiteral("xesam:album"), Kind::shownText},
        {QStringLiteral("xesam:albumArtist"), Kind::shownTexts},
        {QStringLiteral("xesam:artist"), Kind::shownTexts},
        {QStringLiteral("xesam:asText"), Kind::shownText},
        {QStringLiteral("xesam:audioBPM"), Kind::integer},
        {QStringLiteral("xesam:autoRating"), Kind::number},
        {QStringLiteral("xesam:comment"), Kind::shownTexts},
        {QStringLiteral("xesam:composer"), Kind::shownTexts},
        {QStringLiteral("xesam:contentCreated"), Kind::text},
        {QStringLiteral("xesam:discNumber"), Kind::integer},
        {QStringLiteral("xesam:firstUsed"), Kind::text},
        {QStringLiteral("xesam:genre"), Kind::shownTexts},
        {QStringLiteral("xesam:lastUsed"), Kind::text},
        {QStringLiteral("xesam:lyricist"), Kind::shownTexts},
        {QStringLiteral("xesam:title"), Kind::shownText},
        {QStringLiteral("xesam:trackNumber"), Kind::integer},
        {QStringLiteral("xesam:url"), Kind::text},
        {QStringLiteral("xesam:useCount"), Kind::integer},
        {QStringLiteral("xesam:userRating"), Kind::number},
    };
    return metadata;
}

bool isIntegerSignature(const QString& signature)
{
    return signature.size() == 1 && QStringLiteral("ynqiuxt").contains(signature.at(0));
}

std::optional<qint64> integerOf(const QVariant& value, const QString& signature)
{
    if (signature == QLatin1String("t")) {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(v);
    }
    if (isIntegerSignature(signature)) return value.toLongLong();
    if (signature == QLatin1String("d")) {
        const double v = value.toDouble();
        // Beyond ±2^63 a double no longer rounds into the 64-bit range.
        if (!std::isfinite(v) || std::abs(v) >= 9.2e18) return std::nullopt;
        return qint64(std::llround(v));
    }
    return std::nullopt;
}

std::optional<QVariantMap> metadataOf(const QVariant& value, const QString& signature, QStringList& mistyped);

// One value by the kind its name has; none when its type is another.
std::optional<QVariant> valueOf(const QVariant& value, Kind kind, QStringList& mistyped)
{
    const QString signature = signatureOf(value);
    const bool isText = signature == QLatin1String("s");
    switch (kind) {
    case Kind::flag:
        if (signature == QLatin1String("b")) return value.toBool();
        return std::nullopt;
    case Kind::integer:
        if (const auto v = integerOf(value, signature)) return qlonglong(*v);
        return std::nullopt;
    case Kind::number:
        if (isIntegerSignature(signature)) return value.toDouble();
        if (signature == QLatin1String("d") && std::isfinite(value.toDouble())) return value.toDouble();
        return std::nullopt;
    case Kind::text:
        if (isText) return OutsideText::cut(value.toString());
        return std::nullopt;
    case Kind::shownText:
        if (isText) return OutsideText::shown(value.toString());
        return std::nullopt;
    case Kind::path:
        if (signature == QLatin1String("o")) return OutsideText::cut(value.value<QDBusObjectPath>().path());
        if (isText) return OutsideText::cut(value.toString());
        return std::nullopt;
    case Kind::texts:
        if (signature == QLatin1String("as")) return OutsideText::cut(value.toStringList());
        if (isText) return QStringList{OutsideText::cut(value.toString())};
        return std::nullopt;
    case Kind::shownTexts:
        if (signature == QLatin1String("as")) return OutsideText::shown(value.toStringList());
        if (isText) return QStringList{OutsideText::shown(value.toString())};
        return std::nullopt;
    case Kind::metadata:
        if (auto map = metadataOf(value, signature, mistyped)) return *map;
        return std::nullopt;
    }
    return std::nullopt;
}

// Reads a map of variants entry by entry, up to maximumEntries; none for another type.
template <class Take>
bool readVariantMap(const QVariant& value, const QString& signature, Take take)
{
    if (signature != QLatin1String("a{sv}") || value.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginMap();
    for (int read = 0; read < maximumEntries && !argument.atEnd(); ++read) {
        QString key;
        QDBusVariant entry;
        argument.beginMapEntry();
        argument >> key >> entry;
        argument.endMapEntry();
        take(key, entry.variant());
    }
    // Closed even when left early: an open map keeps the whole message alive, and the
    // connection stops reading once the messages it keeps pass its limit.
    argument.endMap();
    return true;
}

std::optional<QVariantMap> metadataOf(const QVariant& value, const QString& signature, QStringList& mistyped)
{
    QVariantMap map;
    const bool isMap = readVariantMap(value, signature, [&](const QString& key, const QVariant& entry) {
        const auto kind = metadataKinds().constFind(key);
        if (kind == metadataKinds().cend()) return;
        QStringList unused;
        if (const auto read = valueOf(entry, *kind, unused)) map.insert(key, *read);
        else mistyped.append(QStringLiteral("Metadata %1 (%2)").arg(OutsideText::shown(key), signatureOf(entry)));
    });
    if (!isMap) return std::nullopt;
    return map;
}
}   // namespace

QString signatureOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) return value.value<QDBusArgument>().currentSignature();
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) return QStringLiteral("v");
    if (!value.isValid()) return {};
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

std::optional<Properties> properties(const QVariant& argument, Interface interface)
{
    Properties read;
    const bool isMap = readVariantMap(argument, signatureOf(argument), [&](const QString& name, const QVariant& value) {
        const auto kind = kinds(interface).constFind(name);
        if (kind == kinds(interface).cend()) return;
        if (const auto v = valueOf(value, *kind, read.mistyped)) read.values.insert(name, *v);
        else read.mistyped.append(QStringLiteral("%1 (%2)").arg(name, signatureOf(value)));
    });
    if (!isMap) return std::nullopt;
    return read;
}

QStringList propertyNames(const QVariant& argument, Interface interface)
{
    if (signatureOf(argument) != QLatin1String("as")) return {};
    QStringList names;
    const QStringList listed = argument.toStringList();
    for (qsizetype i = 0; i < listed.size() && i < maximumEntries; ++i)
        if (kinds(interface).contains(listed.at(i))) names.append(listed.at(i));
    return names;
}

std::optional<QVariant> property(const QVariant& argument, Interface interface, const QString& name)
{
    const auto kind = kinds(interface).constFind(name);
    if (kind == kinds(interface).cend() || argument.metaType() != QMetaType::fromType<QDBusVariant>()) return std::nullopt;
    QStringList unused;
    return valueOf(argument.value<QDBusVariant>().variant(), *kind, unused);
}

std::optional<qint64> microseconds(const QVariant& argument)
{
    const QString signature = signatureOf(argument);
    if (!isIntegerSignature(signature)) return std::nullopt;
    return integerOf(argument, signature);
}

qint64 toMicroseconds(double seconds)
{
    if (!std::isfinite(seconds)) return 0;
    const double micros = seconds * 1e6;
    constexpr double limit = 9.2e18;   // below 2^63, where a double still converts
    if (micros >= limit) return qint64(limit);
    if (micros <= -limit) return -qint64(limit);
    return qint64(std::llround(micros));
}

void MistypeLog::report(const QString& player, const QStringList& mistyped)
{
    if (mistyped.isEmpty()) return;
    std::lock_guard lock(m_mutex);
    // A name is told once; the memory stays bounded however many names come and go.
    if (m_reported.size() >= 1000) m_reported.clear();
    if (m_reported.contains(player)) return;
    m_reported.insert(player);
    qCWarning(m_category).noquote() << player << "sent values of other types than MPRIS names; left out:"
                                    << OutsideText::cut(mistyped).join(QStringLiteral(", "));
}

}
