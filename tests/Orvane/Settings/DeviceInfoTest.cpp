#include "Orvane/Settings/DeviceInfo.h"

#include "Platform/Device/DeviceModel.h"
#include "Platform/SystemVersion/SystemVersion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Case = DeviceKind::Case;
Q_DECLARE_METATYPE(DeviceInfo)

// GCC 12 at -O2 and above reports the optional size of these table rows as
// maybe uninitialised when the temporaries are destroyed; it is always set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

class DeviceInfoTest : public QObject {
    Q_OBJECT
private slots:
    void detect_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<DeviceInfo>("expected");
        QTest::newRow("table, sized") << "Mac15,3"
            << DeviceInfo{{Case::macBookPro, "14\""}, "MacBook Pro 14\"", "macbook"};
        QTest::newRow("table, decimal size") << "iMac19,2"
            << DeviceInfo{{Case::iMac, "21.5\""}, "iMac 21.5\"", "desktopcomputer"};
        QTest::newRow("the one named apart") << "Mac17,5"
            << DeviceInfo{{Case::macBook, std::nullopt}, "MacBook Neo", "laptopcomputer"};
        QTest::newRow("table, unsized") << "MacBook10,1"
            << DeviceInfo{{Case::macBook, std::nullopt}, "MacBook", "laptopcomputer"};
        QTest::newRow("unknown MacBook Pro") << "MacBookPro99,1"
            << DeviceInfo{{Case::macBookPro, "Unknown"}, "MacBook Pro", "macbook"};
        QTest::newRow("unknown MacBook Air") << "MacBookAir99,1"
            << DeviceInfo{{Case::macBookAir, "Unknown"}, "MacBook Air", "macbook"};
        QTest::newRow("unknown Mac mini") << "Macmini10,1"
            << DeviceInfo{{Case::macMini, std::nullopt}, "Mac mini", "macmini.fill"};
        QTest::newRow("unknown MacBook") << "MacBook11,1"
            << DeviceInfo{{Case::unknown, std::nullopt}, "Unknown Device", "laptopcomputer"};
        QTest::newRow("newer Mac identifier") << "Mac99,1"
            << DeviceInfo{{Case::unknown, std::nullopt}, "Unknown Device", "laptopcomputer"};
        QTest::newRow("case matters") << "mac15,3"
            << DeviceInfo{{Case::unknown, std::nullopt}, "Unknown Device", "laptopcomputer"};
        QTest::newRow("no model") << ""
            << DeviceInfo{{Case::unknown, std::nullopt}, "Unknown Device", "laptopcomputer"};
    }
    void detect()
    {
        QFETCH(QString, identifier);
        QFETCH(DeviceInfo, expected);
        SimulatedDeviceModel model;
        model.setIdentifier(identifier);
        QCOMPARE(DeviceInfo::detect(model), expected);
    }

    void tableHoldsEveryModelOnce() { QCOMPARE(DeviceInfo::models().size(), 112); }

    void nativeModelFromDmi()
    {
        QTemporaryDir tmp;
        QFile product(QDir(tmp.path()).filePath("product_name"));
        QVERIFY(product.open(QIODevice::WriteOnly));
        product.write("MacBookPro18,3\n");
        product.close();
        QCOMPARE(NativeDeviceModel(tmp.path()).identifier(), "MacBookPro18,3");
        QCOMPARE(NativeDeviceModel(tmp.filePath("missing")).identifier(), QString());
    }

    void osVersionAlwaysHasThreeParts()
    {
        QCOMPARE(DeviceInfo::osVersion(FixedSystemVersion(QVersionNumber(15, 0))), "15.0.0");
        QCOMPARE(DeviceInfo::osVersion(FixedSystemVersion(QVersionNumber(26, 1, 2))), "26.1.2");
    }
};

#pragma GCC diagnostic pop

QTEST_GUILESS_MAIN(DeviceInfoTest)
#include "DeviceInfoTest.moc"
