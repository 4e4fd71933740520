#include "Platform/LoginItem/LoginItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class LoginItemTest : public QObject {
    Q_OBJECT
private slots:
    void execLineIsQuoted_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/orvane" << "\"/usr/bin/orvane\"";
        QTest::newRow("spaces") << "/opt/My Apps/orvane" << "\"/opt/My Apps/orvane\"";
        QTest::newRow("specials") << "/opt/$x`y\"z/orvane" << "\"/opt/\\\\$x\\\\`y\\\\\"z/orvane\"";
        QTest::newRow("backslash and percent") << "/opt/a\\b%c" << "\"/opt/a\\\\\\\\b%%c\"";
    }
    void execLineIsQuoted()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(AutostartLoginItem::execLine(path), exec);
    }

    void registersAndUnregistersAnEntry()
    {
        QTemporaryDir dir;
        AutostartLoginItem item(dir.filePath("autostart"), "/usr/bin/orvane");
        QVERIFY(!item.isRegistered());
        QString error;
        QVERIFY(item.registerItem(&error));
        QVERIFY(item.isRegistered());
        QFile file(item.entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Exec=\"/usr/bin/orvane\"\n"));
        QVERIFY(item.unregisterItem(&error));
        QVERIFY(!item.isRegistered());
        QVERIFY(item.unregisterItem(&error));   // nothing to remove is fine
    }

    void refusesAProgramPathThatWouldBreakTheEntry()
    {
        QTemporaryDir dir;
        AutostartLoginItem item(dir.filePath("autostart"), "/usr/bin/orvane\nExec=/bin/evil");
        QString error;
        QVERIFY(!item.registerItem(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!item.isRegistered());
    }
};

QTEST_MAIN(LoginItemTest)
#include "LoginItemTest.moc"
