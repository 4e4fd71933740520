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
        QTest::newRow("backslash") << "/opt/a\\b" << "\"/opt/a\\\\\\\\b\"";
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

    void refusesAProgramPathTheLauncherCannotRun_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("newline") << "/usr/bin/orvane\nExec=/bin/evil";
        QTest::newRow("carriage return") << "/usr/bin/orvane\r";
        QTest::newRow("tab") << "/opt/a\tb/orvane";
        QTest::newRow("escape") << "/opt/\x1b[31m/orvane";
        QTest::newRow("delete") << "/opt/a\x7f/orvane";
        QTest::newRow("C1 control") << QString::fromUtf8("/opt/a\u0085/orvane");
        QTest::newRow("percent") << "/opt/100%/orvane";
        QTest::newRow("field code") << "/opt/orvane %u";
        QTest::newRow("empty") << "";
    }
    void refusesAProgramPathTheLauncherCannotRun()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        AutostartLoginItem item(dir.filePath("autostart"), path);
        QString error;
        if (path.isEmpty()) QVERIFY(!AutostartLoginItem::isUsableProgramPath(path, &error));
        else QVERIFY(!item.registerItem(&error));
        QVERIFY(error.startsWith("no usable program path: "));
        QVERIFY(!item.isRegistered());
        QVERIFY(!QFile::exists(dir.filePath("autostart")));
    }
};

QTEST_MAIN(LoginItemTest)
#include "LoginItemTest.moc"
