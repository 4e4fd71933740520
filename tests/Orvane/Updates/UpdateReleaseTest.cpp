/*
 * Calls the updater's building blocks directly with literal input: decoding and refusing release
 * JSON, ordering versions, reading a version and build out of a name, judging a minimum system,
 * naming staged files, mapping bytes to progress, and turning feed notes into changelog entries.
 * Most tests are tables that pair an input with its expected result. A helper builds a record that
 * decodes, and most of the refusal rows spoil it in one place, so the refusal can be traced to
 * that place.
 */
#include "Orvane/Updates/UpdateDownload.h"
#include "Orvane/Updates/UpdateError.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Orvane/Updates/UpdateRelease.h"
#include "Orvane/Updates/UpdateStaging.h"
#include "Shared/OutsideText.h"

#include <QRegularExpression>
#include <QTest>

// The release record, the version rules and the staging names, by table.
class UpdateReleaseTest : public QObject {
    Q_OBJECT

    static QByteArray release(const QByteArray& extra = {}, const QByteArray& assets = "[]")
    {
        // The extra text is spliced in before the closing brace, so it must begin with a comma;
        // assets is a whole JSON array. The refusal rows replace exact pieces of this text, such
        // as "id":7, and would quietly stop spoiling the record if its spelling changed.
        return "{\"id\":7,\"tag_name\":\"2.3.0\",\"name\":\"Orvane v2.3.0 (512)\",\"sections\":[],\"assets\":" + assets
            + ",\"published_at\":\"2026-01-01T00:00:00Z\"" + extra + "}";
    }

private slots:
    void decodesOptionalFields()
    {
        QString error;
        auto plain = UpdateRelease::decode(release(), &error);
        QVERIFY2(plain, qPrintable(error));
        // A missing prerelease reads as false, while a missing build or minimum stays empty.
        QCOMPARE(plain->prerelease, false);
        QCOMPARE(plain->build_number, std::nullopt);
        QCOMPARE(plain->minimum_system_version, std::nullopt);
        // An explicit null must count the same as a missing field.
        auto nulls = UpdateRelease::decode(release(",\"prerelease\":null,\"build_number\":null,\"minimum_system_version\":null"), &error);
        QVERIFY(nulls);
        QCOMPARE(nulls->prerelease, false);
        // The build arrives as a number and is held as text, and an unknown field does not spoil
        // the record. The build field 345 is shown, not the 512 in the name.
        auto full = UpdateRelease::decode(release(",\"prerelease\":true,\"build_number\":345,\"minimum_system_version\":\"15.1\",\"unknown\":1"), &error);
        QVERIFY(full);
        QCOMPARE(full->build_number, QStringLiteral("345"));
        QCOMPARE(full->displayVersion(true), QStringLiteral("2.3.0 (345)"));
        QCOMPARE(full->displayVersion(false), QStringLiteral("2.3.0"));
    }

    void refusesBadRecords_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The QByteArray wrapper is needed because a bare literal goes into the table as a
        // QString, which does not match the column's type.
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("no published_at") << QByteArray("{\"id\":1,\"tag_name\":\"1\",\"name\":\"\",\"sections\":[],\"assets\":[]}");
        QTest::newRow("not json") << QByteArray("<html>");
        QTest::newRow("empty body") << QByteArray();
        // 7.5 is a valid JSON number, so the decoder has to test for a whole one.
        QTest::newRow("id not integer") << release().replace("\"id\":7", "\"id\":7.5");
        QTest::newRow("empty tag") << release().replace("\"2.3.0\"", "\"\"");
        QTest::newRow("tag of 65") << release().replace("\"2.3.0\"", "\"" + QByteArray(65, '1') + "\"");
        // The section itself is well formed; the number 1 among its text items is enough to refuse
        // the whole record.
        QTest::newRow("item not text") << release().replace("\"sections\":[]", "\"sections\":[{\"marker\":\"x\",\"items\":[1]}]");
        QTest::newRow("asset url not a url") << release({}, "[{\"name\":\"a.zip\",\"url\":\"ht tp://x y\"}]");
        QTest::newRow("asset url relative") << release({}, "[{\"name\":\"a.zip\",\"url\":\"/a.zip\"}]");
        // Plain http to a remote host is refused, whereas acceptsLoopbackAndSignedAssets shows it
        // allowed for 127.0.0.1.
        QTest::newRow("asset url plain http") << release({}, "[{\"name\":\"a.zip\",\"url\":\"http://example.org/a.zip\"}]");
        QTest::newRow("asset url with user") << release({}, "[{\"name\":\"a.zip\",\"url\":\"https://u:p@example.org/a.zip\"}]");
        QTest::newRow("asset name with slash") << release({}, "[{\"name\":\"../a.zip\",\"url\":\"https://example.org/a.zip\"}]");
        QTest::newRow("asset name with NUL") << release({}, "[{\"name\":\"a\\u0000.zip\",\"url\":\"https://example.org/a.zip\"}]");
        QTest::newRow("digest not hex") << release({}, "[{\"name\":\"a.zip\",\"url\":\"https://example.org/a.zip\",\"sha256\":\"XYZ\"}]");
        // "AAAA" is valid base64 but decodes to three bytes, while the signature accepted further
        // down has 64.
        QTest::newRow("signature short") << release({}, "[{\"name\":\"a.zip\",\"url\":\"https://example.org/a.zip\",\"signature\":\"AAAA\"}]");
        // The padding alone fills 1 MiB and the record around it goes over. Unknown fields are
        // otherwise ignored, so the size is what refuses it.
        QTest::newRow("over 1 MiB") << release(",\"pad\":\"" + QByteArray(1024 * 1024, 'x') + "\"");
    }
    void refusesBadRecords()
    {
        QFETCH(QByteArray, body);
        QString error;
        QVERIFY(!UpdateRelease::decode(body, &error));
        // A refusal has to bring a reason, since the message shown for a failed decode is a fixed
        // prefix followed by that text.
        QVERIFY(!error.isEmpty());
        QVERIFY(UpdateError::decodingFailed(error).errorDescription().startsWith("Could not read the update response: "));
    }

    void acceptsLoopbackAndSignedAssets()
    {
        // The feed carries the signature as base64, and the decoded asset holds the 64 raw bytes.
        const QByteArray signature = QByteArray(64, 'S').toBase64();
        const QByteArray assets = "[{\"name\":\"Orvane.zip\",\"url\":\"http://127.0.0.1:8080/a.zip\",\"sha256\":\""
            + QByteArray(64, 'a') + "\",\"signature\":\"" + signature + "\"}]";
        // The error pointer may be null when the caller does not want the reason.
        auto decoded = UpdateRelease::decode(release({}, assets), nullptr);
        QVERIFY(decoded);
        // value(0) gives a default asset for an empty list, so a lost asset fails the comparison
        // instead of reading past the end.
        QCOMPARE(decoded->assets.value(0).signature, QByteArray(64, 'S'));
        QCOMPARE(decoded->assets.value(0).sha256, QString(64, 'a'));
    }

    void errorTexts()
    {
        QCOMPARE(UpdateError::api(404, QStringLiteral("Not here")).errorDescription(), QStringLiteral("Not here"));
        // An empty message from the service is kept as it is; the generic text with the status
        // comes only when there is no message at all, as in the 503 case.
        QCOMPARE(UpdateError::api(404, QString()).errorDescription(), QString());
        QCOMPARE(UpdateError::api(503, std::nullopt).errorDescription(), QStringLiteral("Update API request failed with status 503."));
        QCOMPARE(UpdateError::downloadFailed(403).errorDescription(), QStringLiteral("Update download failed with status 403."));
        QCOMPARE(UpdateError::downloadUnauthorized().errorDescription(), QStringLiteral("The update download could not be authorized."));
        QCOMPARE(UpdateError::invalidResponse().errorDescription(), QStringLiteral("The update API returned an invalid response."));
        QCOMPARE(UpdateError::invalidURL().errorDescription(), QStringLiteral("Invalid update API URL."));
    }

    void comparesVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // Digits are compared as whole numbers, so 10 beats 9 although "1" sorts before "9".
        QTest::newRow("numeric runs") << "1.10.0" << "1.9.3" << 1;
        QTest::newRow("older") << "1.9.9" << "1.10.0" << -1;
        QTest::newRow("equal") << "2.0" << "2.0" << 0;
        // When the shared part is equal, the version with more parts is the newer one.
        QTest::newRow("longer") << "2.0.1" << "2.0" << 1;
        QTest::newRow("leading zeros") << "1.01" << "1.1" << 0;
        // Both second parts are too large for a signed 64-bit integer, so the comparison cannot go
        // through qint64.
        QTest::newRow("runs of any length") << "1.100000000000000000001" << "1.99999999999999999999" << 1;
        // By code unit, "v" (0x76) comes after "1" (0x31).
        QTest::newRow("letters by code unit") << "v1.3.0" << "1.2.0" << 1;
        QTest::newRow("beta suffix") << "2.0b" << "2.0a" << 1;
    }
    void comparesVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(UpdateRelease::compareVersions(a, b), order);
        // Swapping the sides must flip the sign, and equal versions must give 0 both ways; a sort
        // or a newer-than test depends on this.
        QCOMPARE(UpdateRelease::compareVersions(b, a), -order);
    }

    void parsesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");   // empty: no match
        QTest::addColumn<qint64>("build");
        // The casts are needed because a table cell must have exactly the type of its column, and
        // a plain int is not a qint64.
        QTest::newRow("product name") << "Orvane v2.3.0 (512)" << "2.3.0" << qint64(512);
        QTest::newRow("plain") << "v1.4.0 (210)" << "1.4.0" << qint64(210);
        QTest::newRow("no build") << "Orvane v2.3.0" << "" << qint64(0);
        // The v in "Orvane" is followed by letters, so it does not start a version, even with a
        // build in brackets behind it.
        QTest::newRow("v inside a word") << "Orvane (512)" << "" << qint64(0);
        // A build that does not fit in qint64 becomes 0, but the version in front of it is still
        // read.
        QTest::newRow("huge build") << "v1.0 (99999999999999999999)" << "1.0" << qint64(0);
    }
    void parsesNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(qint64, build);
        UpdateRelease release;
        release.name = name;
        const auto parsed = release.parsedName();
        QCOMPARE(parsed.has_value(), !version.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->first, version);
            QCOMPARE(parsed->second, build);
        }
    }

    void minimumSystem_data()
    {
        // A QString cell cannot hold "no value", so the dash stands for it and minimumSystem()
        // then leaves the field unset.
        QTest::addColumn<QString>("minimum");   // "-": none
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("unreadable");   // said in the log, once
        QTest::newRow("none") << "-" << "15.0" << true << false;
        QTest::newRow("26 on 15") << "26.0" << "15.4" << false << false;
        // Missing parts count as zero here, so 15 is met by 15.0.0.
        QTest::newRow("15 on 15.0.0") << "15" << "15.0.0" << true << false;
        QTest::newRow("patch") << "15.0.2" << "15.0.1" << false << false;
        // The empty piece between the two dots is skipped, which leaves 15.1.
        QTest::newRow("empty pieces dropped") << "15..1" << "15.1" << true << false;
        QTest::newRow("signed") << "+15" << "15.0" << true << false;
        // What the feed gives in a form this build cannot read is met by no system.
        QTest::newRow("no number") << "abc" << "15.0" << false << true;
        // Dropping the unreadable piece would leave 15.1, which system 26.0 meets; one bad piece
        // must make the whole minimum unreadable.
        QTest::newRow("a word among the numbers") << "15.x.1" << "26.0" << false << true;
        // Read loosely as 99, this row and several below it would be refused on 26.0 as well, so
        // the verdict alone proves little. The expected warning is what shows that the text was
        // found unreadable.
        QTest::newRow("letter after the digits") << "99a" << "26.0" << false << true;
        QTest::newRow("pre-release suffix") << "99-beta.0" << "26.0" << false << true;
        QTest::newRow("leading blank") << " 99" << "26.0" << false << true;
        // U+0669 is the Arabic-Indic digit nine, so Unicode-aware digit parsing would read 99
        // here.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0669\u0669") << "26.0" << false << true;
        QTest::newRow("a number too large") << "99999999999999999999.1" << "26.0" << false << true;
        // The readable major 15 would be met by 26.0, so the overflow in the second part must not
        // be passed over.
        QTest::newRow("a minor too large") << "15.99999999999999999999" << "26.0" << false << true;
    }
    void minimumSystem()
    {
        QFETCH(QString, minimum);
        QFETCH(QString, running);
        QFETCH(bool, supported);
        QFETCH(bool, unreadable);
        UpdateRelease release;
        if (minimum != "-") release.minimum_system_version = minimum;
        const QRegularExpression said("minimum system version cannot be read");
        // The ignored message covers one warning, and failOnWarning turns any further one into a
        // failure. Two checks of the same release may therefore warn once in the unreadable rows,
        // and not at all in the others.
        if (unreadable) QTest::ignoreMessage(QtWarningMsg, said);
        QTest::failOnWarning(said);
        // The check runs again at every look for updates.
        for (int check = 0; check < 2; ++check)
            QCOMPARE(release.isSupportedBySystem(QVersionNumber::fromString(running)), supported);
    }

    void choosesTheArchive()
    {
        UpdateRelease release;
        QCOMPARE(release.zipAsset(), std::nullopt);
        release.assets = {{"Notes.txt", QUrl("https://x/n"), {}, {}}, {"Orvane.ZIP", QUrl("https://x/z"), {}, {}}};
        // The archive is found by its ending, whatever its letter case or its place in the list.
        QCOMPARE(release.zipAsset()->name, QStringLiteral("Orvane.ZIP"));
        release.assets = {{"Notes.txt", QUrl("https://x/n"), {}, {}}, {"Readme.md", QUrl("https://x/r"), {}, {}}};
        // With no zip in the list, the first asset is the fallback.
        QCOMPARE(release.zipAsset()->name, QStringLiteral("Notes.txt"));
    }

    void stagedNames_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("name");   // empty: refused
        QTest::newRow("plain") << "Orvane.zip" << "2.3.0" << "Orvane.zip_2.3.0";
        // The space, "$" and "+" are removed, and the asset and tag are then joined by an
        // underscore.
        QTest::newRow("reduced") << "Or vane$.zip" << "v2.3.0+b1" << "Orvane.zip_v2.3.0b1";
        // A part made of dots alone names a folder rather than a file, so it is refused whether it
        // is the asset or the tag.
        QTest::newRow("dot dot") << ".." << "2.0" << "";
        QTest::newRow("dot tag") << "a.zip" << "." << "";
        QTest::newRow("only unsafe") << "***" << "2.0" << "";
        // The percent sign is dropped and the escape is not decoded, so "%2F" becomes the harmless
        // letters "2F" and no path separator can appear.
        QTest::newRow("separators gone") << "..%2F..%2Fetc" << "1" << "..2F..2Fetc_1";
    }
    void stagedNames()
    {
        QFETCH(QString, asset);
        QFETCH(QString, tag);
        QFETCH(QString, name);
        QCOMPARE(UpdateStaging::stagedName(asset, tag).value_or(QString()), name);
    }

    void progressMapping_data()
    {
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<double>("value");
        QTest::newRow("start") << qint64(0) << qint64(1000) << 0.3;
        // The transfer fills the bar from 0.3 to 0.95: half of it gives 0.3 + 0.65 * 0.5 = 0.625,
        // and more bytes than expected stay at 0.95.
        QTest::newRow("half") << qint64(500) << qint64(1000) << 0.625;
        QTest::newRow("over") << qint64(2000) << qint64(1000) << 0.95;
        // The expected values fit an assumed total of 100 MB, with the fraction held between 0.025
        // and 0.9. Here 0.3 + 0.65 * 0.025 = 0.31625, and 50 MB gives 0.625.
        QTest::newRow("unknown, little") << qint64(1000) << qint64(-1) << 0.31625;
        QTest::newRow("unknown, 50 MB") << qint64(50000000) << qint64(-1) << 0.625;
        // Zero counts as an unknown length just like -1. From 90 MB on the bar waits at 0.3 + 0.65
        // * 0.9 = 0.885, short of the end it cannot know.
        QTest::newRow("unknown, 90 MB") << qint64(90000000) << qint64(0) << 0.885;
        QTest::newRow("unknown, 500 MB") << qint64(500000000) << qint64(0) << 0.885;
    }
    void progressMapping()
    {
        QFETCH(qint64, written);
        QFETCH(qint64, expected);
        QFETCH(double, value);
        // The comparison is relative, which suits sums like these and works because none of the
        // expected values is zero.
        QVERIFY(qFuzzyCompare(UpdateDownload::reportProgress(written, expected), value));
    }

    void changelogEntries()
    {
        // The marker picks the symbol and colour. Items are trimmed and blank ones dropped, so
        // three items leave one line of text.
        const auto important = UpdateManager::changelogEntry({QString::fromUtf8("\U0001F4E3"), {"  Fixed  ", "", "\n"}});
        QVERIFY(important);
        QCOMPARE(important->symbol, QStringLiteral("megaphone.fill"));
        QCOMPARE(important->color, QStringLiteral("OrvaneTealColor"));
        QCOMPARE(important->body.size(), 1);
        QCOMPARE(important->body[0].text, QStringLiteral("Fixed"));
        QCOMPARE(UpdateManager::changelogEntry({QString::fromUtf8("\u2728"), {"a"}})->symbol, QStringLiteral("sparkles"));
        QCOMPARE(UpdateManager::changelogEntry({QString::fromUtf8("\U0001F41E"), {"a"}})->color, QStringLiteral("OrvaneStoneColor"));
        // The marker must match exactly: the same sign followed by the variation selector U+FE0F
        // is unknown and gives no entry.
        QCOMPARE(UpdateManager::changelogEntry({QString::fromUtf8("\u2728\uFE0F"), {"a"}}), std::nullopt);
        QCOMPARE(UpdateManager::changelogEntry({QString(), {"a"}}), std::nullopt);
        // A known marker is not enough; a section without any text left gives no entry either.
        QCOMPARE(UpdateManager::changelogEntry({QString::fromUtf8("\u2728"), {" ", ""}}), std::nullopt);
        // Notes from the feed are outside text: cut, read in their own order, and only as many as a card lists.
        QStringList many{QString(100'000, u'n'), QStringLiteral("\u202Edesrever")};
        // Makes 1002 notes in all, with the overlong and the direction-changing one in front so
        // that they survive the cut to maximumCount.
        for (int i = 0; i < 1000; ++i) many.append(QStringLiteral("Note %1").arg(i));
        const auto bounded = UpdateManager::changelogEntry({QString::fromUtf8("\u2728"), many});
        QCOMPARE(bounded->body.size(), OutsideText::maximumCount);
        QCOMPARE(bounded->body[0].text, QString(OutsideText::maximumLength, u'n'));
        // U+202E would make a reader see the letters after it in reverse. It is removed, and the
        // letters keep their stored order.
        QCOMPARE(bounded->body[1].text, QStringLiteral("desrever"));
    }
};

QTEST_GUILESS_MAIN(UpdateReleaseTest)
#include "UpdateReleaseTest.moc"
