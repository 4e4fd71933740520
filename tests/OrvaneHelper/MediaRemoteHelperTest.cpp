/*
 * Checks how MediaRemoteHelper turns now-playing data into the dictionaries and callbacks a caller
 * receives, and how a BetterDisplay request is encoded. The first tests feed hand-built clients,
 * items and user-info maps straight to its static functions, mostly as rows of a data table. The
 * later ones build bridges over a simulated source and a shared registration counter, then load
 * players from JSON and look at what comes out. Each bridge reaches its caller through a function
 * that returns the current client pointer, which a test can set to null. Replies and commands
 * arrive through the event loop, so those tests wait for them before comparing.
 */
#include "OrvaneHelper/Helper.h"
#include "OrvaneHelper/MediaRemoteHelper.h"
#include "Platform/NowPlaying/SimulatedNowPlayingSource.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QSize>
#include <QUuid>

using Dictionary = QVariantMap;

namespace {
class RecordingClient final : public ClientProtocol {
public:
    // Holds the callbacks in order of arrival, so one comparison checks which came, how often and
    // in what order.
    QStringList calls;
    void nowPlayingDidChange() override { calls << "nowPlaying"; }
    void playbackQueueDidChange() override { calls << "queue"; }
    void applicationDidChange() override { calls << "application"; }
    // The flags are written as 1 or 0, so a playing player with the identifier a gives
    // "isPlaying(1,0,1,a)".
    void applicationIsPlayingDidChange(bool isPlaying, bool state, bool has, const QString& id) override
    {
        calls << QStringLiteral("isPlaying(%1,%2,%3,%4)").arg(isPlaying).arg(state).arg(has).arg(id);
    }
};

// A null pointer stands for a missing identifier, while "" would be one that is present but empty.
std::optional<QString> text(const char* s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; }

// Leaves the last two fields unset, so a test that needs a process identifier or a display name
// sets it afterwards.
NowPlayingClient makeClient(const char* own, const char* parent, QString busName = "bus")
{
    return NowPlayingClient{busName, text(own), text(parent), std::nullopt, std::nullopt};
}

// The two rates differ so that a mix-up between them shows in the result. 1.5 has an exact float
// form, so it can be compared with a double without rounding.
NowPlayingMetadata item(double duration, double position, double elapsed)
{
    NowPlayingMetadata m;
    m.duration = duration;
    m.calculatedPlaybackPosition = position;
    m.elapsedTime = elapsed;
    m.playbackRate = 1;
    m.defaultPlaybackRate = 1.5f;
    return m;
}

// Text that does not parse gives an empty array rather than an error, so a typing mistake in a
// test's JSON looks like a source without players.
QJsonArray players(const char* json) { return QJsonDocument::fromJson(json).array(); }
}

// The rules behind the helper's now-playing replies, and the bridge of each caller.
class MediaRemoteHelperTest : public QObject {
    Q_OBJECT
private slots:
    void resolvedBundleIdentifier_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("resolved");   // "" for none
        // The parent wins over the client's own identifier when both are there.
        QTest::newRow("the parent holds") << "org.example.tab" << "org.example.Browser" << "org.example.Browser";
        QTest::newRow("own without a parent") << "vlc" << QString() << "vlc";
        // The WebKit GPU process plays on behalf of Safari, so its identifier is replaced by
        // Safari's, whether it is found as the parent or as the client's own.
        QTest::newRow("parent GPU process") << "x" << "com.apple.WebKit.GPU" << "com.apple.Safari";
        QTest::newRow("own GPU process") << "com.apple.WebKit.GPU" << QString() << "com.apple.Safari";
        // The replacement applies to the identifier that was picked: a parent that is an ordinary
        // application is kept, even over a GPU process.
        QTest::newRow("another parent over a GPU process") << "com.apple.WebKit.GPU" << "org.example.App" << "org.example.App";
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void resolvedBundleIdentifier()
    {
        QFETCH(QString, own);
        QFETCH(QString, parent);
        QFETCH(QString, resolved);
        // Only a null string becomes a missing identifier, which is why the rows write QString()
        // and not "" where there is none.
        auto opt = [](const QString& s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(MediaRemoteHelper::resolvedBundleIdentifier(opt(parent), opt(own)).value_or(QString()), resolved);
    }

    void clientMatchingAndSource()
    {
        // Both "gpu" and "tab" resolve to com.apple.Safari, so the order of this list matters: the
        // first match is the one expected. The client without identifiers comes first to show that
        // it is passed over.
        const QList<NowPlayingClient> clients{makeClient(nullptr, nullptr, "none"),
                                              makeClient("com.apple.WebKit.GPU", nullptr, "gpu"),
                                              makeClient("tab", "com.apple.WebKit.GPU", "tab"),
                                              makeClient("vlc", nullptr, "vlc")};
        QCOMPARE(MediaRemoteHelper::client("com.apple.Safari", clients)->busName, QStringLiteral("gpu"));
        QCOMPARE(MediaRemoteHelper::client("vlc", clients)->busName, QStringLiteral("vlc"));
        // An empty identifier must find nothing, although the first client resolves to no
        // identifier at all.
        QVERIFY(!MediaRemoteHelper::client("", clients));
        QVERIFY(!MediaRemoteHelper::client("vlc", std::nullopt));
        // Identifiers are compared with regard to case.
        QVERIFY(!MediaRemoteHelper::client("VLC", clients));

        // No client: {} rather than a record of empty texts.
        QCOMPARE(MediaRemoteHelper::sourceDictionary(std::nullopt), Dictionary());
        // A GPU process as the parent shows the difference between the keys: bundleIdentifier
        // holds the resolved com.apple.Safari, while the client and parent keys keep the values as
        // they came.
        NowPlayingClient full = makeClient("tab", "com.apple.WebKit.GPU");
        full.processIdentifier = 4242;
        full.displayName = "Browser";
        QCOMPARE(MediaRemoteHelper::sourceDictionary(full),
                 Dictionary({{"bundleIdentifier", "com.apple.Safari"}, {"clientBundleIdentifier", "tab"},
                             {"parentBundleIdentifier", "com.apple.WebKit.GPU"}, {"processIdentifier", 4242},
                             {"displayName", "Browser"}}));
        // Missing identifiers are given as empty texts, but a missing process identifier or
        // display name leaves its key out.
        QCOMPARE(MediaRemoteHelper::sourceDictionary(makeClient(nullptr, nullptr)),
                 Dictionary({{"bundleIdentifier", ""}, {"clientBundleIdentifier", ""}, {"parentBundleIdentifier", ""}}));
    }

    void seekerPosition()
    {
        using Queue = NowPlayingSource::Queue;
        // A position past the end gives the item's own elapsed time.
        QCOMPARE(MediaRemoteHelper::seekerPosition(Queue{item(200, 250, 190)})->value("elapsedTime").toDouble(), 190.0);
        // 120 lies within the duration of 200, so the calculated position is used and the item's
        // own elapsed time of 190 is ignored.
        const auto inside = MediaRemoteHelper::seekerPosition(Queue{item(200, 120, 190)});
        QCOMPARE(inside->value("elapsedTime").toDouble(), 120.0);
        // playbackSpeed comes from the default rate, 1.5, and playbackRate from the current one,
        // 1.
        QCOMPARE(inside->value("playbackSpeed").toDouble(), 1.5);
        QCOMPARE(inside->value("playbackRate").toDouble(), 1.0);
        QCOMPARE(inside->value("duration").toDouble(), 200.0);
        // With an unknown duration there is no end to be past, as comparisons with NaN are false,
        // so the calculated position stands.
        QCOMPARE(MediaRemoteHelper::seekerPosition(Queue{item(NAN, 120, 190)})->value("elapsedTime").toDouble(), 120.0);
        // No queue, an empty queue and a queue without an actual item all give no value, rather
        // than a position of zero.
        QVERIFY(!MediaRemoteHelper::seekerPosition(std::nullopt));
        QVERIFY(!MediaRemoteHelper::seekerPosition(Queue{}));
        QVERIFY(!MediaRemoteHelper::seekerPosition(Queue{std::nullopt}));
    }

    void audioFormat_data()
    {
        QTest::addColumn<QVariant>("tier");
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<QVariantMap>("representation");
        QTest::addColumn<QVariantMap>("format");
        // An invalid variant marks a number that the format lacks. It is not the same as 0, which
        // is a value of its own in the second row.
        const QVariant none;
        QTest::newRow("3 and 5") << QVariant(3) << QVariant(5) << QVariantMap()
                                 << QVariantMap{{"audioTier", "HighResolutionLossless"}, {"audioRenderingMode", "DolbyAtmos"},
                                                {"isLossless", true}, {"isDolbyAtmos", true}};
        // Only some tiers count as lossless: 4 is above 3 but gives isLossless false.
        QTest::newRow("4 and 0") << QVariant(4) << QVariant(0) << QVariantMap()
                                 << QVariantMap{{"audioTier", "Spatial"}, {"audioRenderingMode", "Unknown"},
                                                {"isLossless", false}, {"isDolbyAtmos", false}};
        // Without a rendering mode of its own, the format takes the integer under "renderingMode"
        // in the representation, here 1 for MonoStereo.
        QTest::newRow("mode from the representation")
            << QVariant(2) << none << QVariantMap{{"renderingMode", qint64(1)}}
            << QVariantMap{{"audioTier", "Lossless"}, {"audioRenderingMode", "MonoStereo"}, {"isLossless", true},
                           {"isDolbyAtmos", false}};
        // The text "5" is not accepted as a number, so the mode stays missing. A tier without a
        // mode gives an empty dictionary, not half of one.
        QTest::newRow("tier alone") << QVariant(3) << none << QVariantMap{{"renderingMode", "5"}} << QVariantMap();
        // Numbers outside the known ranges still give a full dictionary, with "Unknown" names and
        // both flags false.
        QTest::newRow("odd numbers") << QVariant(9) << QVariant(-1) << QVariantMap()
                                     << QVariantMap{{"audioTier", "Unknown"}, {"audioRenderingMode", "Unknown"},
                                                    {"isLossless", false}, {"isDolbyAtmos", false}};
    }
    void audioFormat()
    {
        QFETCH(QVariant, tier);
        QFETCH(QVariant, mode);
        QFETCH(QVariantMap, representation);
        QFETCH(QVariantMap, format);
        NowPlayingMetadata m;
        // toLongLong() would turn an invalid variant into 0, so validity is tested first to keep
        // missing and zero apart.
        m.activeFormat = NowPlayingAudioFormat{tier.isValid() ? std::optional<qint64>(tier.toLongLong()) : std::nullopt,
                                               mode.isValid() ? std::optional<qint64>(mode.toLongLong()) : std::nullopt,
                                               representation};
        QCOMPARE(MediaRemoteHelper::audioFormat(m), format);
        // An item without an active format gives an empty dictionary, whatever the row holds.
        QCOMPARE(MediaRemoteHelper::audioFormat(NowPlayingMetadata{}), QVariantMap());
    }

    void titleMatching_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<bool>("matches");
        // Blanks and line breaks around a text are dropped before it is compared.
        QTest::newRow("blanks and a line break") << QVariantMap{{"title", "  Song\n"}} << true;
        // A field that the info lacks is not compared, so it cannot rule an item out.
        QTest::newRow("title alone matches any artist") << QVariantMap{{"title", "Song"}} << true;
        // Here the accent is a separate combining character after the e, while the item holds the
        // single character é. They are equal only after Unicode normalization, not byte by byte.
        QTest::newRow("canonically equal") << QVariantMap{{"title", "Song"}, {"artist", QString::fromUtf8("Beyonce\xcc\x81")}} << true;
        QTest::newRow("other album") << QVariantMap{{"title", "Song"}, {"album", "Other"}} << false;
        QTest::newRow("empty matches anything") << QVariantMap{} << true;
        // A value that is not text is treated as missing. Were 5 turned into "5", it would differ
        // from "Song" and the row would fail.
        QTest::newRow("a number is no text") << QVariantMap{{"title", 5}} << true;
    }
    void titleMatching()
    {
        QFETCH(QVariantMap, info);
        QFETCH(bool, matches);
        NowPlayingMetadata m;
        m.title = "Song";
        m.trackArtistName = QString::fromUtf8("Beyonc\xc3\xa9");
        m.albumName = "Record";
        QCOMPARE(MediaRemoteHelper::metadataMatchesInfo(m, info), matches);
    }

    void plistSafeValue()
    {
        // The letters are in lower case here, so the upper case expected below must come from the
        // conversion.
        const QUuid uuid = QUuid::fromString(QStringLiteral("{6f1e1c1e-0000-4000-8000-00000000abcd}"));
        const QVariantMap in{
            {"url", QVariant(QUrl("https://example.org/a b"))},
            {"uuid", QVariant(uuid)},
            {"date", QDateTime::fromSecsSinceEpoch(1000, Qt::UTC)},
            {"nested", QVariantMap{{"link", QVariant(QUrl("file:///tmp/x"))}, {"list", QVariantList{QVariant(QUrl("https://e.org")), QVariant(1.5f)}}}},
            {"bytes", QByteArray("ab")},
            {"size", QVariant(QSize(2, 3))},
        };
        // The conversion goes down into maps and lists, so the links inside "nested" have to come
        // out as text too.
        const QVariantMap out = MediaRemoteHelper::plistSafeValue(in).toMap();
        // The URL is written in its encoded form, with the space as %20.
        QCOMPARE(out.value("url"), QVariant("https://example.org/a%20b"));
        QCOMPARE(out.value("uuid"), QVariant("6F1E1C1E-0000-4000-8000-00000000ABCD"));
        // A date becomes its seconds since 1970 as a number, here 1000.
        QCOMPARE(out.value("date"), QVariant(1000.0));
        QCOMPARE(out.value("nested").toMap().value("link"), QVariant("file:///tmp/x"));
        QCOMPARE(out.value("nested").toMap().value("list"), QVariant(QVariantList{"https://e.org", 1.5}));
        // Bytes are already a property list type and must not be turned into text.
        QCOMPARE(out.value("bytes"), QVariant(QByteArray("ab")));
        // A type without a property list form ends up as text. Just the type is checked, as the
        // wording does not matter.
        QCOMPARE(out.value("size").metaType(), QMetaType::fromType<QString>());
    }

    void supportedCommands()
    {
        // Without a command list the three keys are still there, all false, so a caller need not
        // test for missing keys.
        const QVariantMap none{{"hasPreviousSkip", false}, {"hasNextSkip", false}, {"hasPlaybackRate", false}};
        QCOMPARE(MediaRemoteHelper::supportedCommandsDictionary(std::nullopt), none);
        // Being listed is not enough, a command must also be enabled: 4 is in the list but
        // disabled, and hasNextSkip stays false.
        QCOMPARE(MediaRemoteHelper::supportedCommandsDictionary(QList<NowPlayingCommandInfo>{{5, true}, {4, false}, {19, true}}),
                 QVariantMap({{"hasPreviousSkip", true}, {"hasNextSkip", false}, {"hasPlaybackRate", true}}));
    }

    void isPlayingUserInfo_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<QString>("values");   // "" for no callback
        const QVariant gpu = QVariant::fromValue(makeClient("x", "com.apple.WebKit.GPU"));
        // The second number is true when the playback state is the number 0, so a state of 0 reads
        // as 1 and a state of 1 reads as 0. The dash stands for no bundle identifier.
        QTest::newRow("state 0") << QVariantMap{{"isPlaying", false}, {"playbackState", 0}} << "0,1,-";
        QTest::newRow("state 1") << QVariantMap{{"isPlaying", true}, {"playbackState", 1}} << "1,0,-";
        // The text "0" does not count as the number 0, so this gives the same result as a missing
        // state.
        QTest::newRow("state as text") << QVariantMap{{"isPlaying", true}, {"playbackState", "0"}} << "1,0,-";
        QTest::newRow("no state") << QVariantMap{{"isPlaying", true}} << "1,0,-";
        // The identifier is the resolved one, so a client with a GPU process as its parent is
        // reported as Safari.
        QTest::newRow("GPU client") << QVariantMap{{"isPlaying", true}, {"client", gpu}} << "1,0,com.apple.Safari";
        // The is-playing value is required and must be a real boolean. Without it, or with the
        // number 1 in its place, there is no result and so no callback.
        QTest::newRow("no is-playing value") << QVariantMap{{"playbackState", 0}} << "";
        QTest::newRow("is-playing as a number") << QVariantMap{{"isPlaying", 1}} << "";
        QTest::newRow("empty") << QVariantMap{} << "";
    }
    void isPlayingUserInfo()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(QString, values);
        const auto result = MediaRemoteHelper::isPlayingFromUserInfo(userInfo);
        // Return here, as the comparison below would read a result that does not exist.
        if (values.isEmpty()) {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        QCOMPARE(QStringLiteral("%1,%2,%3").arg(result->isPlaying).arg(result->playbackState).arg(result->bundleIdentifier.value_or("-")),
                 values);
    }

    void restoreRequest()
    {
        const auto first = Helper::BetterDisplayIntegrationRequestData::restore().encode();
        const auto second = Helper::BetterDisplayIntegrationRequestData::restore().encode();
        QJsonObject a = QJsonDocument::fromJson(first).object();
        QJsonObject b = QJsonDocument::fromJson(second).object();
        // QJsonObject keeps its keys sorted, so this list does not depend on the order in which
        // they were put in.
        QCOMPARE(a.keys(), QStringList({"commands", "parameters", "uuid"}));
        // 36 characters are 32 hexadecimal digits and 4 hyphens, so the identifier is written
        // without braces.
        QCOMPARE(a.value("uuid").toString().size(), 36);
        QCOMPARE(a.value("uuid").toString(), a.value("uuid").toString().toUpper());
        QVERIFY(a.value("uuid") != b.value("uuid"));
        // The identifier differs with each request. Once it is taken out, the rest must be equal
        // and can be compared with a fixed text.
        a.remove("uuid");
        b.remove("uuid");
        QCOMPARE(a, b);
        QCOMPARE(QJsonDocument(a).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"commands":["set"],"parameters":{"osdIntegrationNotification":"off","osdShowBasic":"on","osdShowCustom":"on"}})"));
        // It reads back; a request without commands does not.
        QVERIFY(Helper::BetterDisplayIntegrationRequestData::decode(first)->uuid);
        // The result is empty when "commands" is missing, even though the JSON itself is valid.
        QVERIFY(!Helper::BetterDisplayIntegrationRequestData::decode(R"({"parameters":{}})"));
    }

    void bridgeObservationIsCountedForTheProcess()
    {
        SimulatedNowPlayingSource source;
        NowPlayingRegistrations registrations(source);
        RecordingClient firstClient, secondClient;
        // The first bridge reads this pointer by reference at the time of a callback, so setting
        // it to null later acts like a lost connection.
        ClientProtocol* firstProxy = &firstClient;
        MediaRemoteHelper first(source, registrations, [&] { return firstProxy; });
        MediaRemoteHelper second(source, registrations, [&] { return &secondClient; });

        first.stopObservation();   // without a start: nothing
        QCOMPARE(registrations.count(), 0);
        first.startObservation();
        first.startObservation();
        // Two starts by the same bridge count as one, so a single stop is enough to end its
        // observation.
        QCOMPARE(registrations.count(), 1);
        second.startObservation();
        QString error;
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"a","desktopEntry":"a","status":"Playing"}])"), &error));
        // One change of players gives four callbacks in this fixed order, with the is-playing one
        // last.
        QCOMPARE(firstClient.calls, QStringList({"application", "nowPlaying", "queue", "isPlaying(1,0,1,a)"}));
        QCOMPARE(secondClient.calls, firstClient.calls);

        // One caller's stop leaves the other observing.
        first.stopObservation();
        // The second bridge still counts, so the source must stay registered. Its registration
        // ends only with the last stop.
        QVERIFY(source.isRegistered());
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"a","desktopEntry":"a","status":"Paused"}])"), &error));
        // Still the four calls from before the stop, so the paused player was not reported to the
        // first client.
        QCOMPARE(firstClient.calls.size(), 4);
        QCOMPARE(secondClient.calls.last(), QStringLiteral("isPlaying(0,0,1,a)"));
        second.stopObservation();
        QVERIFY(!source.isRegistered());

        // A caller whose connection is gone gets nothing, and nothing fails.
        first.startObservation();
        firstProxy = nullptr;
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"a","desktopEntry":"a","status":"Playing"}])"), &error));
        QCOMPARE(firstClient.calls.size(), 4);
    }

    void playPausePicksByThePlayingState()
    {
        SimulatedNowPlayingSource source;
        NowPlayingRegistrations registrations(source);
        // Sending commands needs no client to call back, so the bridge can do without one here.
        MediaRemoteHelper media(source, registrations, [] { return nullptr; });
        QString error;
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"a","status":"Playing"}])"), &error));
        media.togglePlayPause();
        QTRY_COMPARE(source.commands().size(), 1);
        QCOMPARE(source.commands().last().toObject().value("command").toString(), QStringLiteral("Pause"));
        // The toggle chooses by the current state, so the pause must have taken effect first. A
        // second toggle before that would still see a playing player and send Pause again.
        QTRY_COMPARE(source.currentPlayer()->status, NowPlayingPlayer::Status::paused);
        media.togglePlayPause();
        QTRY_COMPARE(source.commands().size(), 2);
        QCOMPARE(source.commands().last().toObject().value("command").toString(), QStringLiteral("Play"));
    }

    void infoRepliesWithTheFormatOfTheMatchingItem()
    {
        SimulatedNowPlayingSource source;
        NowPlayingRegistrations registrations(source);
        MediaRemoteHelper media(source, registrations, [] { return nullptr; });
        // The outer optional tells whether the reply has come, the inner one whether it holds a
        // value. With a single level, a reply without a value would look like no reply yet.
        std::optional<std::optional<Dictionary>> info;
        media.getNowPlayingInfo([&](std::optional<Dictionary> d) { info = d; });
        QTRY_VERIFY(info.has_value());
        QVERIFY(!info->has_value());   // no player: no value

        QString error;
        QVERIFY(source.setPlayersFromJson(players(R"([{"busName":"a","desktopEntry":"a","status":"Playing","title":"T",
                                                      "duration":200,"elapsed":12,"format":{"tier":3,"renderingMode":5}}])"), &error));
        // Clear the earlier reply, or the wait below would end at once with the old one.
        info.reset();
        media.getNowPlayingInfo([&](std::optional<Dictionary> d) { info = d; });
        QTRY_VERIFY(info.has_value());
        const Dictionary d = **info;
        QCOMPARE(d.value("title").toString(), QStringLiteral("T"));
        QCOMPARE(d.value("elapsedTime").toDouble(), 12.0);
        // Tier 3 and mode 5 from the player's format are merged into the same dictionary as the
        // title and the times.
        QCOMPARE(d.value("audioTier").toString(), QStringLiteral("HighResolutionLossless"));
        QCOMPARE(d.value("isDolbyAtmos").toBool(), true);

        std::optional<Dictionary> other;
        media.getNowPlayingInfoForBundleIdentifier("nobody", [&](Dictionary x) { other = x; });
        QTRY_VERIFY(other.has_value());
        // For an unknown bundle identifier the reply is an empty dictionary, whereas the general
        // request above replies with no value at all.
        QVERIFY(other->isEmpty());
        std::optional<std::optional<QString>> bundle;
        media.getNowPlayingBundle([&](std::optional<QString> b) { bundle = b; });
        QTRY_VERIFY(bundle.has_value());
        QCOMPARE(bundle->value_or("-"), QStringLiteral("a"));
    }
};

QTEST_GUILESS_MAIN(MediaRemoteHelperTest)
#include "MediaRemoteHelperTest.moc"
