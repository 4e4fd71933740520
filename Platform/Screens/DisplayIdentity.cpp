#include "Platform/Screens/DisplayIdentity.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace DisplayIdentity {
namespace {

// Fixed namespace of our display UUIDs; never change it, or every stored
// display choice stops matching.
const QUuid kNamespace(QStringLiteral("{6f1c8e0a-3b52-4d7e-9a41-0c5d2b7e8f13}"));

QString nameBased(const QByteArray& data) { return canonical(QUuid::createUuidV5(kNamespace, data)); }

// "card0-HDMI-A-1" -> "HDMI-A-1"
QString connectorOfFolder(const QString& folder)
{
    static const QRegularExpression card(QStringLiteral("^card\\d+-"));
    const auto match = card.match(folder);
    return match.hasMatch() ? folder.mid(match.capturedLength()) : QString();
}

// X11 drivers and the kernel spell some connectors differently ("HDMI-1" and
// "HDMI-A-1", "DisplayPort-0" and "DP-0"); compare on a common spelling.
QString normalisedConnector(QString name)
{
    static const QRegularExpression typeLetter(QStringLiteral("^(HDMI|DVI)-[A-Z]-"));
    name.replace(typeLetter, QStringLiteral("\\1-"));
    if (name.startsWith(QStringLiteral("DisplayPort-"))) name = QStringLiteral("DP-") + name.mid(12);
    return name.toUpper();
}

}

QString canonical(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QString> canonical(const QString& text)
{
    const QUuid uuid(text.trimmed());
    if (uuid.isNull()) return std::nullopt;
    return canonical(uuid);
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isValidEdid(const QByteArray& edid)
{
    static const QByteArray header = QByteArray::fromHex("00ffffffffffff00");
    if (edid.size() < 128 || !edid.startsWith(header)) return false;
    quint8 sum = 0;
    for (int i = 0; i < 128; ++i) sum += quint8(edid[i]);
    return sum == 0;
}

QString fromEdid(const QByteArray& edid)
{
    // The base block names the maker, product, serial and manufacture date;
    // extension blocks may change with firmware updates, so they are left out.
    if (!isValidEdid(edid)) return {};
    return nameBased(QByteArrayLiteral("edid:") + edid.left(128));
}

QString fromMakeModelSerial(const QString& make, const QString& model, const QString& serial)
{
    if (make.trimmed().isEmpty() && model.trimmed().isEmpty() && serial.trimmed().isEmpty()) return {};
    return nameBased(QStringLiteral("mms:%1\n%2\n%3").arg(make.trimmed(), model.trimmed(), serial.trimmed()).toUtf8());
}

QString fromConnector(const QString& connector)
{
    if (connector.trimmed().isEmpty()) return {};
    return nameBased(QStringLiteral("connector:%1").arg(connector.trimmed()).toUtf8());
}

QString derive(const QByteArray& edid, const QString& make, const QString& model, const QString& serial,
               const QString& connector)
{
    QString uuid = fromEdid(edid);
    if (uuid.isEmpty()) uuid = fromMakeModelSerial(make, model, serial);
    if (uuid.isEmpty()) uuid = fromConnector(connector);
    return uuid;
}

QStringList distinct(const QStringList& uuids, const QStringList& connectors)
{
    QStringList result = uuids;
    QHash<QString, QList<int>> byUuid;
    for (int i = 0; i < uuids.size(); ++i)
        if (!uuids[i].isEmpty()) byUuid[uuids[i].toUpper()].append(i);
    for (auto it = byUuid.begin(); it != byUuid.end(); ++it) {
        QList<int>& shared = it.value();
        if (shared.size() < 2) continue;
        const auto connector = [&](int i) { return connectors.value(i).trimmed(); };
        std::stable_sort(shared.begin(), shared.end(), [&](int a, int b) { return connector(a) < connector(b); });
        for (int n = 1; n < shared.size(); ++n) {
            const int i = shared[n];
            // Without a connector name, the place among the twins is all there is.
            const QString where = connector(i).isEmpty() ? QStringLiteral("#%1").arg(n) : connector(i);
            result[i] = nameBased(QStringLiteral("twin:%1\n%2").arg(it.key(), where).toUtf8());
        }
    }
    return result;
}

bool isInternalConnector(const QString& connector)
{
    static const QRegularExpression internal(QStringLiteral("^(eDP|LVDS|DSI)(-|$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    return internal.match(connector).hasMatch();
}

QByteArray readEdid(const QString& drmRoot, const QString& connector)
{
    if (connector.isEmpty()) return {};
    const QDir root(drmRoot);
    const QStringList folders = root.entryList({QStringLiteral("card*-*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Only names the kernel listed are opened; the screen's name never becomes a path.
    QString found;
    for (const QString& folder : folders)
        if (connectorOfFolder(folder) == connector) { found = folder; break; }
    if (found.isEmpty()) {
        const QString wanted = normalisedConnector(connector);
        for (const QString& folder : folders)
            if (normalisedConnector(connectorOfFolder(folder)) == wanted) { found = folder; break; }
    }
    if (found.isEmpty()) return {};
    QFile file(root.filePath(found + QStringLiteral("/edid")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(32 * 1024);
}

bool hasBuiltInPanel(const QString& backlightRoot, const QString& drmRoot)
{
    const QDir backlight(backlightRoot);
    if (backlight.exists() && !backlight.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System).isEmpty())
        return true;
    const QStringList folders = QDir(drmRoot).entryList({QStringLiteral("card*-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders)
        if (isInternalConnector(connectorOfFolder(folder))) return true;
    return false;
}

}
