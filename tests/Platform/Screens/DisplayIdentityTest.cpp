#include "Platform/Screens/BuiltInDisplay.h"
#include "Platform/Screens/DisplayIdentity.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A minimal EDID base block: header, maker "DEL", product code and serial, checksum.
QByteArray edid(quint32 serial, bool validChecksum = true)
{
    QByteArray block(128, '\0');
    const QByteArray header = QByteArray::fromHex("00ffffffffffff00");
    block.replace(0, 8, header);
    block[8] = char(0x10);
    block[9] = char(0xac);   // "DEL"
    block[10] = char(0x2f);
    block[11] = char(0xa0);
    for (int i = 0; i < 4; ++i) block[12 + i] = char((serial >> (8 * i)) & 0xff);
    block[18] = 1;
    block[19] = 4;
    quint8 sum = 0;
    for (int i = 0; i < 127; ++i) sum += quint8(block[i]);
    block[127] = char(quint8(0x100 - sum) + (validChecksum ? 0 : 1));
    return block;
}

void makeConnector(const QDir& root, const QString& folder, const QByteArray& edidBytes)
{
    QVERIFY(root.mkpath(folder));
    QFile file(root.filePath(folder + "/edid"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(edidBytes);
}

bool isCanonical(const QString& uuid)
{
    static const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    return form.match(uuid).hasMatch();
}

}

class DisplayIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void canonicalForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper stays") << "37D8832A-2D66-02CA-B9F7-8F30A301B230" << "37D8832A-2D66-02CA-B9F7-8F30A301B230";
        QTest::newRow("lower raised") << "37d8832a-2d66-02ca-b9f7-8f30a301b230" << "37D8832A-2D66-02CA-B9F7-8F30A301B230";
        QTest::newRow("braces dropped") << "{37d8832a-2d66-02ca-b9f7-8f30a301b230}" << "37D8832A-2D66-02CA-B9F7-8F30A301B230";
        QTest::newRow("not a uuid") << "display-1" << "";
        QTest::newRow("empty") << "" << "";
    }
    void canonicalForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DisplayIdentity::canonical(text).value_or(QString()), expected);
    }

    void comparisonIgnoresCase()
    {
        QVERIFY(DisplayIdentity::same("37d8832a-2d66-02ca-b9f7-8f30a301b230", "37D8832A-2D66-02CA-B9F7-8F30A301B230"));
        QVERIFY(!DisplayIdentity::same("37D8832A-2D66-02CA-B9F7-8F30A301B230", "37D8832A-2D66-02CA-B9F7-8F30A301B231"));
    }

    void derivationPrefersEdidThenMakeModelSerialThenConnector()
    {
        const QString byEdid = DisplayIdentity::derive(edid(42), "DEL", "U2720Q", "ABC", "DP-1");
        const QString byIdentity = DisplayIdentity::derive({}, "DEL", "U2720Q", "ABC", "DP-1");
        const QString byConnector = DisplayIdentity::derive({}, "", "", "", "DP-1");
        for (const auto& uuid : {byEdid, byIdentity, byConnector}) QVERIFY2(isCanonical(uuid), qPrintable(uuid));
        QCOMPARE(QSet<QString>({byEdid, byIdentity, byConnector}).size(), 3);

        // Stable: the same inputs give the same UUID; the EDID wins over the rest.
        QCOMPARE(DisplayIdentity::derive(edid(42), "", "", "", "HDMI-1"), byEdid);
        QCOMPARE(DisplayIdentity::derive({}, "DEL", "U2720Q", "ABC", "HDMI-1"), byIdentity);
        // Two monitors of one model differ by their serial.
        QVERIFY(DisplayIdentity::fromEdid(edid(43)) != byEdid);
        // A damaged EDID is not trusted.
        QCOMPARE(DisplayIdentity::derive(edid(42, false), "", "", "", "DP-1"), byConnector);
        QCOMPARE(DisplayIdentity::derive(edid(42).left(100), "DEL", "U2720Q", "ABC", "DP-1"), byIdentity);
        QCOMPARE(DisplayIdentity::derive({}, "", "", "", ""), QString());
    }

    // Identical monitors without serial numbers: one keeps the shared UUID, each
    // other gets its own, whatever order the screens are listed in.
    void twinsAreToldApartByConnector_data()
    {
        QTest::addColumn<QStringList>("connectors");
        QTest::addColumn<QString>("monitors");   // one letter per screen: the same letter, the same EDID
        QTest::addColumn<int>("keeper");         // the screen that keeps the shared UUID
        QTest::newRow("twins") << QStringList{"DP-1", "HDMI-A-1"} << "AA" << 0;
        QTest::newRow("twins listed the other way") << QStringList{"HDMI-A-1", "DP-1"} << "AA" << 1;
        QTest::newRow("three of a kind and another") << QStringList{"DP-2", "DP-1", "HDMI-A-1", "DP-3"} << "AABA" << 1;
        QTest::newRow("no twins") << QStringList{"DP-1", "DP-2"} << "AB" << 0;
    }
    void twinsAreToldApartByConnector()
    {
        QFETCH(QStringList, connectors);
        QFETCH(QString, monitors);
        QFETCH(int, keeper);
        QTemporaryDir dir;
        const QDir root(dir.path());
        QStringList derived;
        for (int i = 0; i < connectors.size(); ++i) {
            makeConnector(root, "card0-" + connectors[i], edid(0x2000 + monitors[i].unicode()));
            derived.append(DisplayIdentity::derive(DisplayIdentity::readEdid(root.path(), connectors[i]), {}, {}, {},
                                                   connectors[i]));
        }
        // Letter case of a UUID does not make it another one.
        if (derived.size() > 1) derived[1] = derived[1].toLower();

        const QStringList uuids = DisplayIdentity::distinct(derived, connectors);
        QCOMPARE(QSet<QString>(uuids.begin(), uuids.end()).size(), uuids.size());
        for (int i = 0; i < uuids.size(); ++i) {
            QVERIFY2(isCanonical(uuids[i]) || uuids[i] == derived[i], qPrintable(uuids[i]));
            const bool twin = monitors.count(monitors[i]) > 1;
            QCOMPARE(DisplayIdentity::same(uuids[i], derived[i]), !twin || i == keeper);
        }
        QCOMPARE(uuids[keeper], derived[keeper]);

        // The same screens in reverse order get the same UUIDs.
        QStringList reversedUuids(derived.rbegin(), derived.rend());
        QStringList reversedConnectors(connectors.rbegin(), connectors.rend());
        const QStringList again = DisplayIdentity::distinct(reversedUuids, reversedConnectors);
        for (int i = 0; i < uuids.size(); ++i)
            QVERIFY(DisplayIdentity::same(again[uuids.size() - 1 - i], uuids[i]));
    }

    void screensWithoutIdentityStayWithout()
    {
        QCOMPARE(DisplayIdentity::distinct({"", ""}, {"DP-1", "DP-2"}), (QStringList{"", ""}));
    }

    void builtInByConnectorKind_data()
    {
        QTest::addColumn<QString>("connector");
        QTest::addColumn<bool>("internal");
        QTest::newRow("eDP") << "eDP-1" << true;
        QTest::newRow("eDP without index") << "eDP" << true;
        QTest::newRow("LVDS") << "LVDS-1" << true;
        QTest::newRow("DSI") << "DSI-1" << true;
        QTest::newRow("DisplayPort") << "DP-1" << false;
        QTest::newRow("HDMI") << "HDMI-A-1" << false;
        QTest::newRow("VGA") << "VGA-1" << false;
        QTest::newRow("prefix only by chance") << "eDPX-1" << false;
        QTest::newRow("unnamed") << "" << false;
    }
    void builtInByConnectorKind()
    {
        QFETCH(QString, connector);
        QFETCH(bool, internal);
        QCOMPARE(DisplayIdentity::isInternalConnector(connector), internal);
    }

    void edidIsReadFromTheMatchingConnector()
    {
        QTemporaryDir tmp;
        const QDir drm(tmp.path());
        makeConnector(drm, "card0-eDP-1", edid(1));
        makeConnector(drm, "card1-HDMI-A-1", edid(2));
        QVERIFY(drm.mkpath("card0"));
        QCOMPARE(DisplayIdentity::readEdid(tmp.path(), "eDP-1"), edid(1));
        QCOMPARE(DisplayIdentity::readEdid(tmp.path(), "HDMI-A-1"), edid(2));
        QCOMPARE(DisplayIdentity::readEdid(tmp.path(), "HDMI-1"), edid(2));   // X11's spelling
        QCOMPARE(DisplayIdentity::readEdid(tmp.path(), "DP-3"), QByteArray());
        QCOMPARE(DisplayIdentity::readEdid(tmp.path(), "../card0-eDP-1"), QByteArray());
    }

    void builtInPanelProbe()
    {
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        QVERIFY(root.mkpath("backlight"));
        QVERIFY(root.mkpath("drm/card0-HDMI-A-1"));
        NativeBuiltInDisplay desktop(tmp.filePath("backlight"), tmp.filePath("drm"));
        QVERIFY(!desktop.isPresent());

        // A closed lid keeps the connector (and the backlight) in place.
        QVERIFY(root.mkpath("drm/card0-eDP-1"));
        QVERIFY(desktop.isPresent());

        QVERIFY(root.mkpath("backlight2/intel_backlight"));
        NativeBuiltInDisplay byBacklight(tmp.filePath("backlight2"), tmp.filePath("nowhere"));
        QVERIFY(byBacklight.isPresent());
    }
};

QTEST_GUILESS_MAIN(DisplayIdentityTest)
#include "DisplayIdentityTest.moc"
