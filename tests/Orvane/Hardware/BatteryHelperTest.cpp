// The battery reader over UPower's device properties: what each property set
// reads as through the reader.
#include "Orvane/Hardware/BatteryHelper.h"
#include "Platform/PowerSources/NativePowerSources.h"

#include <QTest>

namespace {
// UPower's answers held in memory, mapped as the native service maps them.
class TablePowerSources final : public PowerSources {
public:
    // The property maps of the devices in listing order; the order matters to the case that puts a
    // UPS first.
    QList<QVariantMap> devices;
    QVariantMap daemon;
    // The static mappings of NativePowerSources do the work, so the cases run the real conversion
    // and only the fetching of the properties is replaced.
    std::optional<QVariantMap> batteryEntry() const override { return NativePowerSources::batteryEntryOf(devices, daemon); }
    std::optional<QList<QVariantMap>> powerSourceList() const override
    {
        return NativePowerSources::powerSourceListOf(devices);
    }
    bool isLowPowerModeEnabled() const override { return false; }
};

// A system battery as UPower describes it: state 1 is charging, 2 discharging, 5 pending charge,
// and times are in seconds. Energy and EnergyFull are inserted only when given, so a case can tell
// a missing property from one that is 0.
QVariantMap battery(double percentage, uint state, std::optional<double> energy = {}, std::optional<double> full = {},
                    qint64 toFull = 0, qint64 toEmpty = 0)
{
    QVariantMap d{{"Type", 2u}, {"PowerSupply", true}, {"Percentage", percentage}, {"State", state},
                  {"TimeToFull", toFull}, {"TimeToEmpty", toEmpty}};
    if (energy) d.insert("Energy", *energy);
    if (full) d.insert("EnergyFull", *full);
    return d;
}

QVariantMap ups(double percentage) { return {{"Type", 3u}, {"PowerSupply", true}, {"Percentage", percentage}}; }
QVariantMap linePower() { return {{"Type", 1u}, {"PowerSupply", true}, {"Online", true}}; }
// PowerSupply is false because this battery feeds the mouse and not the computer, so it must never
// be taken for the system's battery.
QVariantMap mouse(double percentage) { return {{"Type", 5u}, {"PowerSupply", false}, {"Percentage", percentage}}; }

// The data columns are plain ints, so an absent reading is carried as -1, which no valid minute
// count, percentage or flag uses.
constexpr int none = -1;
int orNone(std::optional<int> v) { return v.value_or(none); }
int orNone(std::optional<bool> v) { return v ? int(*v) : none; }
}

class BatteryHelperTest : public QObject {
    Q_OBJECT
private slots:
    void readings_data()
    {
        QTest::addColumn<QList<QVariantMap>>("devices");
        QTest::addColumn<bool>("onBattery");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("charging");   // -1 none, 0 false, 1 true
        QTest::addColumn<bool>("external");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("toFull");
        QTest::addColumn<int>("toEmpty");

        // 44.6 rounds up to 45, and 10800 s become 180 minutes. The line power device listed first
        // is passed over.
        QTest::newRow("discharging, three hours left")
            << QList<QVariantMap>{linePower(), battery(44.6, 2, 20, 45, 0, 3 * 3600)} << true << true << 0 << false << 45
            << none << 180;
        // 30 of 50 is below full, so the charging flag stands; 5400 s are 90 minutes.
        QTest::newRow("charging below full")
            << QList<QVariantMap>{battery(60, 1, 30, 50, 5400)} << false << true << 1 << true << 60 << 90 << none;
        // With 50 of 50 the flag is overruled, but the remaining 60 s are still reported as 1
        // minute.
        QTest::newRow("charging at full capacity is not charging")
            << QList<QVariantMap>{battery(100, 1, 50, 50, 60)} << false << true << 0 << true << 100 << 1 << none;
        QTest::newRow("capacity missing: the flag alone")
            << QList<QVariantMap>{battery(100, 1)} << false << true << 1 << true << 100 << none << none;
        QTest::newRow("full capacity unknown (0): the flag alone")
            << QList<QVariantMap>{battery(80, 1, 40, 0)} << false << true << 1 << true << 80 << none << none;
        QTest::newRow("pending charge is not charging")
            << QList<QVariantMap>{battery(80, 5, 40, 50)} << false << true << 0 << true << 80 << none << none;
        // 35999 s are cut down to 599 whole minutes. One second more makes 600, which the next row
        // expects to read as unknown.
        QTest::newRow("599 minutes in seconds")
            << QList<QVariantMap>{battery(50, 2, 25, 50, 0, 599 * 60 + 59)} << true << true << 0 << false << 50 << none
            << 599;
        QTest::newRow("600 minutes in seconds")
            << QList<QVariantMap>{battery(50, 2, 25, 50, 0, 600 * 60)} << true << true << 0 << false << 50 << none << none;
        QTest::newRow("zero seconds is unknown")
            << QList<QVariantMap>{battery(50, 1, 25, 50, 0, 0)} << false << true << 1 << true << 50 << none << none;
        QTest::newRow("negative seconds")
            << QList<QVariantMap>{battery(50, 1, 25, 50, -1, -7200)} << false << true << 1 << true << 50 << none << none;
        // Neither line power nor a mouse counts as a battery, so no helper is made and the
        // remaining columns go unread.
        QTest::newRow("no battery device")
            << QList<QVariantMap>{linePower(), mouse(70)} << false << false << none << false << none << none << none;
        // The UPS and the mouse come first, yet the readings are the battery's: 30.4 gives 30, and
        // 1800 s give 30 minutes.
        QTest::newRow("a UPS listed before the battery")
            << QList<QVariantMap>{ups(80), mouse(10), battery(30.4, 2, 15, 50, 0, 1800)} << true << true << 0 << false
            << 30 << none << 30;
    }

    void readings()
    {
        QFETCH(QList<QVariantMap>, devices);
        QFETCH(bool, onBattery);
        QFETCH(bool, present);
        TablePowerSources sources;
        sources.devices = devices;
        // External power follows this daemon property and not a line power device: several rows
        // expect it without listing one.
        sources.daemon = {{"OnBattery", onBattery}};

        BatteryHelper::BatteryError error;
        const auto helper = BatteryHelper::create(sources, &error);
        QCOMPARE(helper != nullptr, present);
        QCOMPARE(BatteryHelper::powerSourceValue(sources, BatteryHelper::Key::sourceType).has_value(), present);
        // Without a battery create returns null and gives the reason through the error; there is
        // no helper left to read.
        if (!helper) {
            QCOMPARE(error.kind, BatteryHelper::BatteryError::Kind::serviceNotFound);
            return;
        }
        // QTEST compares with the named column of the current row; orNone turns an absent value
        // into the -1 used there.
        QTEST(orNone(helper->isCharging()), "charging");
        QTEST(helper->isExternalConnected(), "external");
        QTEST(orNone(helper->currentCapacity()), "capacity");
        QTEST(orNone(helper->timeToFull()), "toFull");
        QTEST(orNone(helper->timeToEmpty()), "toEmpty");
    }

    // Without UPower's own OnBattery the external power counts as absent.
    void unreadableExternalPowerCountsAsBattery()
    {
        // The daemon map stays empty, and although the battery's state says charging, external
        // power must still read as absent.
        TablePowerSources sources;
        sources.devices = {battery(50, 1, 25, 50)};
        const auto helper = BatteryHelper::create(sources);
        QVERIFY(helper);
        QVERIFY(!helper->isExternalConnected());
    }
};

QTEST_GUILESS_MAIN(BatteryHelperTest)
#include "BatteryHelperTest.moc"
