#include "Orvane/NowPlaying/PrivateBus.h"

#include "Platform/NowPlaying/MprisNowPlayingSource.h"
#include "Platform/Players/Players.h"
#include "Shared/OutsideText.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <mutex>

// A player on the bus that answers with whatever the test gives it, typed as the
// test typed it, beside both of the programs' readers of players: the
// application's player links and the helper's now-playing source.

namespace {
const QString hostileName = QStringLiteral("org.mpris.MediaPlayer2.hostile");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");

struct Pair {
    QString text;
    int number = 0;
};
QDBusArgument& operator<<(QDBusArgument& argument, const Pair& pair)
{
    argument.beginStructure();
    argument << pair.text << pair.number;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Pair& pair)
{
    argument.beginStructure();
    argument >> pair.text >> pair.number;
    argument.endStructure();
    return argument;
}
using TextMap = QMap<QString, QString>;
using NumberKeyedMap = QMap<int, QString>;
}
Q_DECLARE_METATYPE(Pair)

namespace {
// What MPRIS names, with the signature it names for each.
const QList<std::pair<QString, QString>> playerTypes{
    {"PlaybackStatus", "s"}, {"LoopStatus", "s"},   {"Rate", "d"},        {"Shuffle", "b"},
    {"Metadata", "a{sv}"},   {"Volume", "d"},       {"Position", "x"},    {"MinimumRate", "d"},
    {"MaximumRate", "d"},    {"CanGoNext", "b"},    {"CanGoPrevious", "b"}, {"CanPlay", "b"},
    {"CanPause", "b"},       {"CanSeek", "b"},      {"CanControl", "b"},
};
const QList<std::pair<QString, QString>> rootTypes{
    {"CanQuit", "b"},  {"Fullscreen", "b"},   {"CanSetFullscreen", "b"}, {"CanRaise", "b"},          {"HasTrackList", "b"},
    {"Identity", "s"}, {"DesktopEntry", "s"}, {"SupportedUriSchemes", "as"}, {"SupportedMimeTypes", "as"},
};
const QList<std::pair<QString, QString>> metadataTypes{
    {"mpris:trackid", "o"},     {"mpris:length", "x"},       {"mpris:artUrl", "s"},       {"xesam:album", "s"},
    {"xesam:albumArtist", "as"}, {"xesam:artist", "as"},     {"xesam:asText", "s"},       {"xesam:audioBPM", "i"},
    {"xesam:autoRating", "d"},  {"xesam:comment", "as"},     {"xesam:composer", "as"},    {"xesam:contentCreated", "s"},
    {"xesam:discNumber", "i"},  {"xesam:firstUsed", "s"},    {"xesam:genre", "as"},       {"xesam:lastUsed", "s"},
    {"xesam:lyricist", "as"},   {"xesam:title", "s"},        {"xesam:trackNumber", "i"},  {"xesam:url", "s"},
    {"xesam:useCount", "i"},    {"xesam:userRating", "d"},
};

// A value of another type than `signature`, in the shape a row names.
using Wrong = std::function<QVariant(const QString& signature)>;

QVariantMap wrongly(const QList<std::pair<QString, QString>>& types, const Wrong& wrong)
{
    QVariantMap map;
    for (const auto& [name, signature] : types) map.insert(name, wrong(signature));
    return map;
}

// The player: answers GetAll from what the test set (any type), and sends
// PropertiesChanged with whatever arguments the test gives. It answers on a
// thread of its own, as another program would, whatever the test's thread does.
class HostilePlayer final : public QDBusVirtualObject {
public:
    QDBusConnection bus;

    explicit HostilePlayer(QDBusConnection connection) : bus(std::move(connection))
    {
        m_thread.start();
        moveToThread(&m_thread);
        bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), this);
    }
    ~HostilePlayer() override
    {
        bus.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
        m_thread.quit();
        m_thread.wait();
    }
    bool appear() { return bus.registerService(hostileName); }
    bool vanish() { return bus.unregisterService(hostileName); }
    // GetAll's one argument for the Player interface and for the root one.
    void answer(const QVariant& player, const QVariant& root)
    {
        std::lock_guard lock(m_mutex);
        m_playerReply = player;
        m_rootReply = root;
    }
    // How often GetAll was asked for the Player interface since the last call.
    qsizetype takePlayerReads()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_playerReads, 0);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("GetAll")) {
            const bool player = message.arguments().value(0).toString() == playerInterface;
            std::lock_guard lock(m_mutex);
            if (player) ++m_playerReads;
            connection.send(message.createReply(player ? m_playerReply : m_rootReply));
        } else if (message.isReplyRequired()) {
            connection.send(message.createReply());
        }
        return true;
    }
    void send(const QVariantList& arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal.setArguments(arguments);
        bus.send(signal);
    }
    void change(const QVariantMap& changed) { send({playerInterface, changed, QStringList()}); }

private:
    QThread m_thread;
    std::mutex m_mutex;
    QVariant m_playerReply;
    QVariant m_rootReply;
    qsizetype m_playerReads = 0;
};

// Watches the helper's connection from a thread of its own: once it saw the
// player's marker, every signal sent before it waits for the main thread, so
// the main thread meets them all in one turn of its loop.
class Witness final : public QObject {
    Q_OBJECT
public:
    explicit Witness(QDBusConnection bus)
    {
        moveToThread(&m_thread);
        m_thread.start();
        bus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this, SLOT(seen(QDBusMessage)));
    }
    ~Witness() override
    {
        m_thread.quit();
        m_thread.wait();
    }
    // Sends the marker and holds the main thread until it was seen.
    bool waitForAll(HostilePlayer& player)
    {
        player.send({marker, QVariantMap(), QStringList()});
        return m_seen.tryAcquire(1, 60000);
    }

private slots:
    void seen(const QDBusMessage& message)
    {
        if (message.arguments().value(0).toString() == marker) m_seen.release();
    }

private:
    static inline const QString marker = QStringLiteral("org.example.Marker");
    QThread m_thread;
    QSemaphore m_seen;
};

// Keeps the warnings the readers log.
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && context.category
        && QByteArray(context.category).startsWith("com.pruvelkaston.Orvane"))
        g_warnings.append(QString::fromLatin1(context.category) + u' ' + text);
    if (g_previous) g_previous(type, context, text);
}
qsizetype warningsAbout(const QString& player, const char* category)
{
    qsizetype found = 0;
    for (const QString& line : g_warnings)
        if (line.startsWith(QLatin1String(category) + u' ') && line.contains(player)) ++found;
    return found;
}
constexpr const char* linksCategory = "com.pruvelkaston.Orvane.Players";
constexpr const char* sourceCategory = "com.pruvelkaston.Orvane.NowPlayingSource.Mpris";

// Both readers on one private bus.
struct Scene {
    PrivateBus bus;
    MprisPlayers players{bus.connect("app")};
    PlayerLink& link = players.link(hostileName);
    MprisNowPlayingSource source{bus.connect("helper")};
    std::unique_ptr<HostilePlayer> player = std::make_unique<HostilePlayer>(bus.connect("player"));

    std::optional<NowPlayingPlayer> seen() const
    {
        for (const NowPlayingPlayer& p : source.players())
            if (p.busName == hostileName) return p;
        return std::nullopt;
    }
    QString linkTitle() const
    {
        return link.property(QStringLiteral("Metadata")).toMap().value(QStringLiteral("xesam:title")).toString();
    }
    // Both readers show the well-formed player with this title, playing.
    bool serves(const QString& title) const
    {
        const auto p = seen();
        return link.isReady() && linkTitle() == title
            && link.property(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing") && p
            && p->title == title && p->status == NowPlayingPlayer::Status::playing;
    }
    void answerWell(const QString& title)
    {
        player->answer(QVariantMap{{"PlaybackStatus", "Playing"}, {"Metadata", QVariantMap{{"xesam:title", title}}}},
                       QVariantMap{{"Identity", "Hostile"}});
    }
    void changeWell(const QString& title)
    {
        player->change({{"PlaybackStatus", "Playing"}, {"Metadata", QVariantMap{{"xesam:title", title}}}});
    }
};
}

class HostileMprisPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qDBusRegisterMetaType<TextMap>();
        qDBusRegisterMetaType<NumberKeyedMap>();
        qDBusRegisterMetaType<Pair>();
        g_previous = qInstallMessageHandler(keepWarnings);
    }
    void init() { g_warnings.clear(); }

    // Every property and every metadata entry of a wrong type is left out, the
    // rest is read, each reader says so once, and the player still serves.
    void everyValueOfAnotherTypeIsLeftOut_data()
    {
        QTest::addColumn<Wrong>("wrong");
        QTest::newRow("maps of texts (a{ss})") << Wrong([](const QString&) {
            return QVariant::fromValue(TextMap{{"xesam:comment", "x"}});
        });
        QTest::newRow("maps keyed by numbers (a{is})") << Wrong([](const QString&) {
            return QVariant::fromValue(NumberKeyedMap{{1, "x"}, {2, "y"}});
        });
        QTest::newRow("lists of numbers (ai)") << Wrong([](const QString&) { return QVariant::fromValue(QList<int>{1, 2}); });
        QTest::newRow("structures ((si))") << Wrong([](const QString&) { return QVariant::fromValue(Pair{"x", 1}); });
        QTest::newRow("variants in variants (v)") << Wrong([](const QString&) {
            return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QStringLiteral("x")))));
        });
        QTest::newRow("texts where numbers and flags go, numbers where texts go") << Wrong([](const QString& signature) {
            if (signature == "s" || signature == "o" || signature == "as" || signature == "a{sv}") return QVariant(7);
            return QVariant(QStringLiteral("1.5"));
        });
    }
    void everyValueOfAnotherTypeIsLeftOut()
    {
        QFETCH(Wrong, wrong);
        Scene scene;
        QVERIFY(scene.bus.isUp());
        scene.player->answer(wrongly(playerTypes, wrong), wrongly(rootTypes, wrong));
        QVERIFY(scene.player->appear());
        QTRY_VERIFY_WITH_TIMEOUT(scene.link.isReady() && scene.seen(), 30000);
        QCOMPARE(scene.link.properties(), QVariantMap());
        QCOMPARE(scene.seen()->identity, QString());
        QCOMPARE(scene.seen()->identifier, QStringLiteral("hostile"));
        QCOMPARE(scene.seen()->status, NowPlayingPlayer::Status::stopped);
        QCOMPARE(scene.seen()->rate, 1.0);

        // Changes: every property wrong, and a map of metadata with every entry
        // wrong, many times over; then one well-formed change.
        QVariantMap changed = wrongly(playerTypes, wrong);
        changed.insert("Metadata", wrongly(metadataTypes, wrong));
        for (int i = 0; i < 100; ++i) scene.player->change(changed);
        scene.player->send({rootInterface, wrongly(rootTypes, wrong), QStringList()});
        scene.changeWell("Well");
        QTRY_VERIFY_WITH_TIMEOUT(scene.serves("Well"), 30000);
        QCOMPARE(scene.link.properties().keys(), QStringList({"Metadata", "PlaybackStatus"}));
        QCOMPARE(scene.link.property("Metadata").toMap().keys(), QStringList({"xesam:title"}));
        const NowPlayingPlayer seen = *scene.seen();
        QCOMPARE(seen.artist, QString());
        QCOMPARE(seen.rate, 1.0);
        QCOMPARE(seen.position, 0.0);
        QVERIFY(std::isnan(seen.duration));
        QCOMPARE(seen.identity, QString());

        // One line from each reader, not one per message.
        QCOMPARE(warningsAbout(hostileName, linksCategory), 1);
        QCOMPARE(warningsAbout(hostileName, sourceCategory), 1);
    }

    // Answers and signals whose own shape is wrong are refused whole; the
    // player serves again once it answers as MPRIS says.
    void mistypedAnswersAndSignalsAreRefused()
    {
        Scene scene;
        QVERIFY(scene.bus.isUp());
        scene.player->answer(QVariant::fromValue(TextMap{{"PlaybackStatus", "Playing"}}),
                             QVariant::fromValue(NumberKeyedMap{{1, "Identity"}}));
        QVERIFY(scene.player->appear());
        QTRY_VERIFY_WITH_TIMEOUT(warningsAbout(hostileName, linksCategory) && warningsAbout(hostileName, sourceCategory),
                                 30000);
        QVERIFY(g_warnings.join('\n').contains("GetAll (a{ss})"));
        QVERIFY(!scene.link.isReady());

        scene.answerWell("First");
        QVERIFY(scene.player->vanish());
        QVERIFY(scene.player->appear());
        QTRY_VERIFY_WITH_TIMEOUT(scene.serves("First"), 30000);

        // Change signals of other shapes, then a well-formed one.
        const QVariantMap changed{{"PlaybackStatus", "Paused"}, {"Metadata", QVariantMap{{"xesam:title", "Wrong"}}}};
        scene.player->send({playerInterface, QVariant::fromValue(TextMap{{"PlaybackStatus", "Paused"}}), QStringList()});
        scene.player->send({playerInterface, changed});
        scene.player->send({playerInterface, changed, QStringList(), 1});
        scene.player->send({playerInterface, changed, QVariant::fromValue(QList<int>{1})});
        scene.player->send({QVariant::fromValue(NumberKeyedMap{{1, "x"}}), changed, QStringList()});
        scene.changeWell("Second");
        QTRY_VERIFY_WITH_TIMEOUT(scene.serves("Second"), 30000);
        QCOMPARE(warningsAbout(hostileName, linksCategory), 1);
        QCOMPARE(warningsAbout(hostileName, sourceCategory), 1);
    }

    // Texts are cut and lists bounded as they are read.
    void hugeValuesAreBounded()
    {
        Scene scene;
        QVERIFY(scene.bus.isUp());
        scene.answerWell("Small");
        QVERIFY(scene.player->appear());
        QTRY_VERIFY_WITH_TIMEOUT(scene.serves("Small"), 30000);
        const QString title(1'000'000, u'T');
        QStringList artists;
        for (int i = 0; i < 100'000; ++i) artists.append(QStringLiteral("Artist %1").arg(i));
        QVariantMap metadata{{"xesam:title", title}, {"xesam:artist", artists}};
        // Entries of no meaning to MPRIS, after the ones that have one.
        for (int i = 0; i < 100'000; ++i) metadata.insert(QStringLiteral("zz:%1").arg(i), i);
        scene.player->send({rootInterface, QVariantMap{{"Identity", QString(1'000'000, u'I')}}, QStringList()});
        scene.player->change({{"PlaybackStatus", "Playing"}, {"Metadata", metadata}});
        QTRY_VERIFY_WITH_TIMEOUT(scene.serves(title.left(OutsideText::maximumLength)), 30000);
        const QVariantMap read = scene.link.property("Metadata").toMap();
        QCOMPARE(read.value("xesam:title").toString(), title.left(OutsideText::maximumLength));
        QCOMPARE(read.value("xesam:artist").toStringList(), artists.mid(0, OutsideText::maximumCount));
        QCOMPARE(scene.seen()->title, title.left(OutsideText::maximumLength));
        QCOMPARE(scene.seen()->identity.size(), OutsideText::maximumLength);
        QCOMPARE(scene.seen()->artist.size(), OutsideText::maximumLength);
        QVERIFY(scene.seen()->artist.startsWith("Artist 0, Artist 1, "));

        // Messages of megabytes, more of them than a connection keeps unread: each is let go
        // once read, even when its map is read only in part, so the next ones still come.
        QVariantMap big{{"xesam:title", QString(5'000'000, u'B')}};
        for (int i = 0; i < 300; ++i) big.insert(QStringLiteral("zz:%1").arg(i), i);
        for (int i = 0; i < 16; ++i) scene.player->change({{"PlaybackStatus", "Playing"}, {"Metadata", big}});
        scene.changeWell("After");
        QTRY_VERIFY_WITH_TIMEOUT(scene.serves("After"), 60000);
    }

    // A name that comes and goes a thousand times leaves both readers following
    // the owner that stays.
    void aNameThatComesAndGoesAThousandTimes()
    {
        Scene scene;
        QVERIFY(scene.bus.isUp());
        scene.answerWell("Stays");
        for (int i = 0; i < 1000; ++i) {
            QVERIFY(scene.player->appear());
            if (i % 3 == 0) QCoreApplication::processEvents();   // let some reads start on the way
            QVERIFY(scene.player->vanish());
            if (i % 7 == 0) QCoreApplication::processEvents();
        }
        QVERIFY(scene.player->appear());
        QTRY_VERIFY_WITH_TIMEOUT(scene.serves("Stays") && scene.link.owner() == scene.player->bus.baseService(), 60000);
        QCOMPARE(scene.source.players().size(), 1);

        // The name's last departure reaches both.
        QVERIFY(scene.player->vanish());
        QTRY_VERIFY_WITH_TIMEOUT(!scene.link.hasOwner() && !scene.seen(), 30000);
    }

    // Thousands of changes waiting at once reach the helper's observers as one,
    // and reads asked for at once are made once.
    void aChangeStormIsGatheredPerTurn()
    {
        Scene scene;
        QVERIFY(scene.bus.isUp());
        scene.answerWell("Start");
        QVERIFY(scene.player->appear());
        QTRY_VERIFY_WITH_TIMEOUT(scene.serves("Start"), 30000);
        scene.source.registerForNotifications();
        QSignalSpy infoChanges(&scene.source, &NowPlayingSource::nowPlayingInfoDidChange);
        Witness witness(scene.bus.connect("helper"));

        for (int i = 0; i < 20'000; ++i) scene.changeWell(QStringLiteral("Storm %1").arg(i));
        QVERIFY(witness.waitForAll(*scene.player));
        QTRY_VERIFY_WITH_TIMEOUT(scene.seen()->title == QLatin1String("Storm 19999"), 60000);
        QVERIFY2(infoChanges.count() <= 2, qPrintable(QString::number(infoChanges.count())));

        // Invalidated properties ask for a read.
        scene.player->takePlayerReads();
        scene.answerWell("Read");
        for (int i = 0; i < 1000; ++i) scene.player->send({playerInterface, QVariantMap(), QStringList{"Metadata"}});
        QVERIFY(witness.waitForAll(*scene.player));
        QTRY_VERIFY_WITH_TIMEOUT(scene.seen()->title == QLatin1String("Read"), 60000);
        const qsizetype reads = scene.player->takePlayerReads();
        QVERIFY2(reads <= 2, qPrintable(QString::number(reads)));
    }
};

QTEST_GUILESS_MAIN(HostileMprisPlayerTest)
#include "HostileMprisPlayerTest.moc"
