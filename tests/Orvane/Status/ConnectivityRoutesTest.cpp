// Routing-log lines, the route table and the HomePods it resolves.
#include "Orvane/Status/ConnectivityFixture.h"

#include <QTest>

using CM = ConnectivityManager;
using Case = CM::VirtualDevice::Case;

namespace {
// Puts the fields between the two markers by which the reader knows a route line. Both values go
// into one arg() call, so a percent sign inside the fields is not taken for a place to fill.
QString line(const QString& fields, bool removed = false)
{
    return QStringLiteral("OutputContext observed %1 OutputDevice %2").arg(removed ? "removed" : "added", fields);
}
// The uid goes into primaryUID, and with "-0" added into uniqueIdentifier; the group goes into
// both group fields. A test that needs these to differ writes its line by hand.
QString homePod(const QString& uid, const QString& group, const QString& model, const QString& name = QStringLiteral("Kitchen"))
{
    return line(QStringLiteral("type: AirPlay; subtype: HomePod; model: %1; primaryUID: %2; uniqueIdentifier: %2-0; "
                               "name: %3; group: %4; airPlayGroup: %4")
                    .arg(model, uid, name, group));
}
}

// Most tests pass lines straight to the model, by parseRouteLine() or handleRouteLogLine(), and
// then read the route table or ask homePodDevice() what stands behind an AirPlay output. The last
// test goes the whole way through the simulated log. The fixture is shared by all tests, so the
// virtual clock runs on from one to the next.
class ConnectivityRoutesTest : public QObject {
    Q_OBJECT
    ConnectivityFixture f;

private slots:
    void init()
    {
        // Either setting would keep the log reader wanted. With both off the table holds just what
        // a test feeds it, and make() gives each test and data row a new model, so groups named
        // alike do not mix.
        f.settings.set(SettingsKeys::enableConnectivity, false);
        f.settings.set(SettingsKeys::enableLockScreen, false);
        f.make();
    }

    void parsesTheFields()
    {
        // Fields end at a semicolon, so the comma in the model and the blank in the name stay in
        // their values. Where two fields compete, primaryUID wins over uniqueIdentifier and group
        // over airPlayGroup: the group is G1, not G9.
        const auto route = f.manager->parseRouteLine(line(
            "type: AirPlay; subtype: HomePod; model: AudioAccessory5,1; primaryUID: 1A2B; uniqueIdentifier: 1A2B-0; "
            "name: Living Room; group: G1; airPlayGroup: G9; configuredClusterSize: 2"));
        QVERIFY(route);
        QCOMPARE(route->uid, QStringLiteral("1A2B"));
        QCOMPARE(route->name, QStringLiteral("Living Room"));
        QCOMPARE(route->groupID, QStringLiteral("G1"));
        QCOMPARE(route->subtype, QStringLiteral("HomePod"));
        QCOMPARE(route->modelID, std::optional<QString>("AudioAccessory5,1"));
        QCOMPARE(route->configuredClusterSize, std::optional(2));
    }

    void takesOrRefusesLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("group");
        // There is no subtype here, so the model alone marks it as a HomePod. There is no group
        // either, so the route's own identifier P stands in as its group.
        QTest::newRow("type in lower case") << line("type: airplay; model: AudioAccessory1,1; primaryUID: P") << true << "P" << "P";
        // A type that is given must be AirPlay, even when the subtype says HomePod; the next row
        // shows that a missing type is let through.
        QTest::newRow("another type") << line("type: Bluetooth; subtype: HomePod; primaryUID: P") << false << "" << "";
        QTest::newRow("no type at all") << line("subtype: HomePod; primaryUID: P") << true << "P" << "P";
        QTest::newRow("subtype in any case") << line("type: AirPlay; subtype: HOMEPOD mini; primaryUID: P") << true << "P" << "P";
        QTest::newRow("not a HomePod") << line("type: AirPlay; subtype: Speaker; model: Sonos1; primaryUID: P") << false << "" << "";
        // Name and group are not enough: the table keeps routes by identifier, so a line without
        // one is refused.
        QTest::newRow("no identifier") << line("type: AirPlay; subtype: HomePod; model: AudioAccessory1,1; name: K; group: G") << false << "" << "";
        QTest::newRow("empty identifier") << line("type: AirPlay; subtype: HomePod; primaryUID: ; name: K") << false << "" << "";
        QTest::newRow("unique identifier stands in") << line("type: AirPlay; subtype: HomePod; uniqueIdentifier: U-0") << true << "U-0" << "U-0";
        QTest::newRow("AirPlay group stands in") << line("subtype: HomePod; primaryUID: P; airPlayGroup: A") << true << "P" << "A";
        // The 9000 filler characters are more than 8192, so the subtype and the identifier lie
        // past the part that is read.
        QTest::newRow("beyond the first 8 KiB") << line(QString(9000, QLatin1Char('x')) + "; subtype: HomePod; primaryUID: P") << false << "" << "";
    }
    void takesOrRefusesLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QString, uid);
        QFETCH(QString, group);
        const auto route = f.manager->parseRouteLine(text);
        QCOMPARE(bool(route), taken);
        // Refused rows leave uid and group blank, as there is no route to compare them with.
        if (!route) return;
        QCOMPARE(route->uid, uid);
        QCOMPARE(route->groupID, group);
        // No row gives a cluster size, so it must stay empty and not become 0.
        QVERIFY(!route->configuredClusterSize);
    }

    void movesRemovesAndPrunes()
    {
        auto& m = *f.manager;
        m.handleRouteLogLine(homePod("R1", "A", "AudioAccessory6,1"));
        QCOMPARE(m.homePodLastUpdatedGroupID(), std::optional<QString>("A"));
        // The same route in another group: it is there only, and the empty group is gone.
        m.handleRouteLogLine(homePod("R1", "B", "AudioAccessory6,1"));
        QCOMPARE(int(m.homePodRoutesByGroupID().size()), 1);
        QVERIFY(m.homePodRoutesByGroupID().contains("B"));
        QCOMPARE(m.homePodLastUpdatedGroupID(), std::optional<QString>("B"));

        // Removal by name when the identifier differs, after folding case and blanks.
        m.handleRouteLogLine(homePod("R2", "B", "AudioAccessory6,1", "Den"));
        // The identifier is unknown, but "  KITCHEN " folds to the name of R1, which is removed
        // while R2 stays. replace() turns the line into a removal, which works because no field
        // holds the word "added".
        m.handleRouteLogLine(homePod("OTHER", "B", "AudioAccessory6,1", "  KITCHEN ").replace("added", "removed"));
        QCOMPARE(int(m.homePodRoutesByGroupID().at("B").size()), 1);
        QVERIFY(m.homePodRoutesByGroupID().at("B").contains("R2"));
        // A removal of a route the table does not hold changes nothing.
        m.handleRouteLogLine(homePod("NONE", "B", "AudioAccessory6,1", "Attic").replace("added", "removed"));
        QCOMPARE(int(m.homePodRoutesByGroupID().at("B").size()), 1);

        // Fresh for 15 s, gone at 16 s.
        f.scheduler.advance(15);
        // Age runs from a route's last line. Group B was last written at 0 s, so at 15 s it is
        // kept and at 16 s it is gone. R3 is then 1 s old, so group C holds two routes.
        m.handleRouteLogLine(homePod("R3", "C", "AudioAccessory1,1"));
        QVERIFY(m.homePodRoutesByGroupID().contains("B"));
        f.scheduler.advance(1);
        m.handleRouteLogLine(homePod("R4", "C", "AudioAccessory1,1"));
        QVERIFY(!m.homePodRoutesByGroupID().contains("B"));
        QCOMPARE(int(m.homePodRoutesByGroupID().at("C").size()), 2);

        // Removing the last route of the last updated group moves the mark on.
        m.handleRouteLogLine(homePod("R3", "C", "AudioAccessory1,1").replace("added", "removed"));
        m.handleRouteLogLine(homePod("R4", "C", "AudioAccessory1,1").replace("added", "removed"));
        // No group is left to carry the mark, so it becomes empty too.
        QVERIFY(m.homePodRoutesByGroupID().empty());
        QVERIFY(!m.homePodLastUpdatedGroupID());
    }

    void homePodFamilies_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::optional<Case>>("kind");
        // Without a model number the family is unknown, and the plain homePod kind is used.
        QTest::newRow("subtype alone") << QStringList{line("subtype: homePOD; primaryUID: P")} << std::optional(Case::homePod);
        QTest::newRow("one mini") << QStringList{homePod("A", "G", "AudioAccessory5,1")} << std::optional(Case::homePodMini);
        // One route is enough for a pair when its cluster size says 2; the other half need not
        // have a line of its own.
        QTest::newRow("one mini standing for its pair")
            << QStringList{line("subtype: HomePod; model: AudioAccessory5,1; primaryUID: A; group: G; configuredClusterSize: 2")}
            << std::optional(Case::homePodMiniPair);
        // Two model numbers can belong to one family: 6,1 and 1,3 are both second generation, so
        // they make a pair and not a mixed group.
        QTest::newRow("second-generation pair")
            << QStringList{homePod("A", "G", "AudioAccessory6,1"), homePod("B", "G", "AudioAccessory1,3")} << std::optional(Case::homePod2Pair);
        // A model number that fits no other family, here 9,9, is counted with the first
        // generation.
        QTest::newRow("first-generation pair")
            << QStringList{homePod("A", "G", "AudioAccessory1,1"), homePod("B", "G", "AudioAccessory9,9")} << std::optional(Case::homePodPair);
        QTest::newRow("mixed pair")
            << QStringList{homePod("A", "G", "AudioAccessory6,1"), homePod("B", "G", "AudioAccessory5,1")} << std::optional(Case::homePodGroup);
        // Beyond two the common family no longer matters: three alike are a group.
        QTest::newRow("three of a family")
            << QStringList{homePod("A", "G", "AudioAccessory6,1"), homePod("B", "G", "AudioAccessory6,1"),
                           homePod("C", "G", "AudioAccessory6,1")}
            << std::optional(Case::homePodGroup);
        QTest::newRow("none") << QStringList{} << std::optional<Case>();
    }
    void homePodFamilies()
    {
        QFETCH(QStringList, lines);
        QFETCH(std::optional<Case>, kind);
        for (const QString& l : lines) f.manager->handleRouteLogLine(l);
        const auto device = f.manager->homePodDevice(ConnectivityFixture::airPlay());
        QCOMPARE(device ? std::optional(device->kind) : std::nullopt, kind);
    }

    void findsTheGroupBehindTheOutput()
    {
        auto& m = *f.manager;
        m.handleRouteLogLine(homePod("A", "G1", "AudioAccessory5,1", "Kitchen"));
        // G2 gets its lines a second after G1 and so is the last updated group. The name "kitchen"
        // must still find G1, which shows that a name goes before recency.
        f.scheduler.advance(1);
        m.handleRouteLogLine(homePod("B", "G2", "AudioAccessory6,1", "Den"));
        m.handleRouteLogLine(homePod("C", "G2", "AudioAccessory1,3", "Den 2"));
        // By the device's name, folded.
        QCOMPARE(m.homePodDevice(ConnectivityFixture::airPlay(" kitchen ")).value().kind, Case::homePodMini);
        // "AirPlay" in any case names nothing: the last updated group.
        QCOMPARE(m.homePodDevice(ConnectivityFixture::airPlay("AIRPLAY")).value().kind, Case::homePod2Pair);
    }

    void theReaderFollowsTheRoutingProcess()
    {
        // The reader runs while monitoring is wanted and reads only route lines.
        f.settings.set(SettingsKeys::enableConnectivity, true);
        f.manager->updateMonitoring();
        f.settle();
        QVERIFY(f.manager->isReadingRouteLog());
        f.output.setDevice(ConnectivityFixture::airPlay());
        f.settle();
        // With no route lines yet, nothing tells which HomePods play, so the AirPlay output is
        // plain speakers.
        QCOMPARE(f.manager->virtualDevice()->kind, Case::speakers);
        // Lets the latch from the output change run out, so that the one seen after the route
        // lines must come from them.
        f.advance(0.6);
        QVERIFY(!f.manager->hasRecentlyChangedOutputDevice());
        // The entries carry the process id of the simulated routing process, since that is the
        // process the reader follows.
        const qint32 pid = f.processes.pidOf("audiomxd");
        LogEntry entry;
        entry.process = "audiomxd";
        entry.processID = pid;
        entry.message = homePod("A", "G", "AudioAccessory6,1");
        f.log.append(entry);
        entry.message = homePod("B", "G", "AudioAccessory1,3");
        f.log.append(entry);
        entry.message = QStringLiteral("subtype: HomePod; primaryUID: X");   // lacks the two markers
        f.log.append(entry);
        f.settle();
        // The output itself has not changed; the two lines alone turn speakers into a HomePod
        // pair.
        QCOMPARE(f.manager->virtualDevice()->kind, Case::homePod2Pair);
        QCOMPARE(int(f.manager->homePodRoutesByGroupID().at("G").size()), 2);
        QVERIFY(f.manager->hasRecentlyChangedOutputDevice());
        QVERIFY(f.neighbours.shown.isEmpty());   // no connection notice for a route line

        // Switched off: the reader stops and the table empties.
        f.settings.set(SettingsKeys::enableConnectivity, false);
        f.manager->updateMonitoring();
        f.settle();
        QVERIFY(!f.manager->isReadingRouteLog());
        // Emptied at once, without waiting for the 15 s, so that old routes cannot name an output
        // once reading begins again.
        QVERIFY(f.manager->homePodRoutesByGroupID().empty());
    }
};

QTEST_GUILESS_MAIN(ConnectivityRoutesTest)
#include "ConnectivityRoutesTest.moc"
