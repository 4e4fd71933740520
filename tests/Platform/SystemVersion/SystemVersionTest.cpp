#include "Platform/SystemVersion/SystemVersion.h"

#include <QSignalSpy>
#include <QTest>

class SystemVersionTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");   // empty: refused
        QTest::newRow("major.minor") << "26.0" << "26.0";
        QTest::newRow("three parts") << "15.4.1" << "15.4.1";
        QTest::newRow("major") << "27" << "27";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("words") << "macOS 26" << "";
        QTest::newRow("negative") << "-1.0" << "";
        QTest::newRow("four parts") << "1.2.3.4" << "";
        QTest::newRow("trailing dot") << "26." << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        const auto parsed = SystemVersion::parse(text);
        QCOMPARE(parsed ? parsed->toString() : QString(), version);
    }

    void simulatedStartAndChange()
    {
        qputenv("ORVANE_SIM_SYSTEM_VERSION", "26.0");
        auto version = SystemVersion::create(Platform::Mode::simulated);
        QVERIFY(version->isAtLeast(26));
        qputenv("ORVANE_SIM_SYSTEM_VERSION", "soon");
        QTest::ignoreMessage(QtWarningMsg, "ORVANE_SIM_SYSTEM_VERSION ignored: not a version");
        QCOMPARE(SystemVersion::create(Platform::Mode::simulated)->version(), QVersionNumber(15, 0));
        // Natively the baseline stands whatever the variable says.
        qputenv("ORVANE_SIM_SYSTEM_VERSION", "26.0");
        QCOMPARE(SystemVersion::create(Platform::Mode::native)->version(), QVersionNumber(15, 0));
        qunsetenv("ORVANE_SIM_SYSTEM_VERSION");

        auto& fixed = dynamic_cast<FixedSystemVersion&>(*version);
        QSignalSpy changed(&fixed, &SystemVersion::versionChanged);
        fixed.setVersion(QVersionNumber(26, 0));
        QCOMPARE(changed.count(), 0);
        fixed.setVersion(QVersionNumber(15, 0));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!fixed.isAtLeast(26));
    }
};

QTEST_GUILESS_MAIN(SystemVersionTest)
#include "SystemVersionTest.moc"
