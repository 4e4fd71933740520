// OrvaneSpotifyBridge: the application's Spotify queries, answered from
// Spotify's MPRIS player on the session bus.
//   current --format json                       {"item":{"uri":"spotify:track:<id>"}}
//   saved contains <uri> --format json          {"contains":{}}   (the player tells no saved state)
//   tracks <uri> --fields explicit --format json {"tracks":[]}    (nor whether a track is explicit)
//   saved add|remove <uri>                      status 1: not supported
//   repeat off|context|track                    sets the player's LoopStatus
// Exit status 0 on success; the output is JSON or nothing.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

namespace {
const QString service = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString player = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr int timeoutMs = 1500;

bool isBase62(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z]+$"));
    return pattern.match(text).hasMatch();
}

QString trackUri(const QString& trackId, const QString& url)
{
    for (const QString& prefix : {QStringLiteral("spotify:track:"), QStringLiteral("/com/spotify/track/")})
        if (trackId.startsWith(prefix) && isBase62(trackId.mid(prefix.size())))
            return QStringLiteral("spotify:track:") + trackId.mid(prefix.size());
    const QUrl link(url, QUrl::StrictMode);
    const QStringList pieces = link.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (link.host() == QLatin1String("open.spotify.com") && pieces.size() >= 2 && pieces.at(0) == QLatin1String("track")
        && isBase62(pieces.at(1)))
        return QStringLiteral("spotify:track:") + pieces.at(1);
    return {};
}

QVariantMap metadata(QDBusConnection& bus, bool* ok)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
    get << player << QStringLiteral("Metadata");
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    *ok = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    if (!*ok) return {};
    // Read only as the map of variants MPRIS names: another type would be misread.
    if (reply.signature() != QLatin1String("v")) return {};
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    QVariantMap map;
    if (value.userType() == qMetaTypeId<QDBusArgument>()
        && value.value<QDBusArgument>().currentSignature() == QLatin1String("a{sv}"))
        value.value<QDBusArgument>() >> map;
    return map;
}

int answer(const QByteArray& json)
{
    QTextStream(stdout) << json << '\n';
    return 0;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        err << "no session bus\n";
        return 1;
    }
    const QStringList json{QStringLiteral("--format"), QStringLiteral("json")};
    if (args == QStringList{QStringLiteral("current")} + json) {
        bool ok = false;
        const QVariantMap m = metadata(bus, &ok);
        if (!ok) {
            err << "Spotify is not running\n";
            return 1;
        }
        QString id = m.value(QStringLiteral("mpris:trackid")).toString();
        if (m.value(QStringLiteral("mpris:trackid")).userType() == qMetaTypeId<QDBusObjectPath>())
            id = m.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
        const QString uri = trackUri(id, m.value(QStringLiteral("xesam:url")).toString());
        if (uri.isEmpty()) {
            err << "no current track\n";
            return 1;
        }
        return answer(QJsonDocument(QJsonObject{{"item", QJsonObject{{"uri", uri}}}}).toJson(QJsonDocument::Compact));
    }
    if (args.size() == 5 && args.at(0) == QLatin1String("saved") && args.at(1) == QLatin1String("contains"))
        return answer(R"({"contains":{}})");
    if (args.size() == 6 && args.at(0) == QLatin1String("tracks")) return answer(R"({"tracks":[]})");
    if (args.size() == 3 && args.at(0) == QLatin1String("saved")) {
        err << "saving tracks is not supported\n";
        return 1;
    }
    if (args.size() == 2 && args.at(0) == QLatin1String("repeat")) {
        static const QHash<QString, QString> loops{
            {"off", "None"}, {"context", "Playlist"}, {"track", "Track"}};
        if (!loops.contains(args.at(1))) {
            err << "unknown repeat mode\n";
            return 2;
        }
        QDBusMessage set = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Set"));
        set << player << QStringLiteral("LoopStatus") << QVariant::fromValue(QDBusVariant(loops.value(args.at(1))));
        set.setAutoStartService(false);
        const QDBusMessage reply = bus.call(set, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            err << "the player refused: " << reply.errorName() << '\n';
            return 1;
        }
        return 0;
    }
    err << "unknown command\n";
    return 2;
}
