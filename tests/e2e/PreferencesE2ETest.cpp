#include "e2e/AppProcess.h"

#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTest>

#include <sys/stat.h>

namespace {
QString preferencesPath(const AppProcess& app)
{
    return QDir(app.home()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json"));
}

QString nested(int depth) { return QString(depth, '[') + "1" + QString(depth, ']'); }
}

class PreferencesE2ETest : public QObject {
    Q_OBJECT
private slots:
    void aPipeAtThePreferencesPathNeitherBlocksNorIsReplaced()
    {
        AppProcess app;
        QVERIFY(QDir(app.home()).mkpath(".config"));
        QCOMPARE(::mkfifo(QFile::encodeName(preferencesPath(app)).constData(), 0600), 0);
        QVERIFY2(app.start(), qPrintable(app.output()));
        // The change holds while the application runs, and the write says it was not saved.
        QVERIFY(app.callError("WriteSetting", {QStringLiteral("enableBattery"), QStringLiteral("false")})
                    .contains(QStringLiteral("not a regular file")));
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("enableBattery")}).toString(), QStringLiteral("false"));
        QVERIFY2(app.terminate(2000) >= 0, "Orvane did not end within 2 s of SIGTERM");
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(preferencesPath(app)).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(app.output().count(QStringLiteral("cannot read")), 1);   // said once
    }

    // Something at the lock's path that is no lock file: the program starts, answers,
    // says a change is not saved, and ends at once on SIGTERM.
    void anOddLockNeitherHoldsUpTheProgramNorPassesForSaved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to /dev/zero") << "link to /dev/zero";
        QTest::newRow("folder") << "folder";
    }
    void anOddLockNeitherHoldsUpTheProgramNorPassesForSaved()
    {
        QFETCH(QString, kind);
        AppProcess app;
        QVERIFY(QDir(app.home()).mkpath(".config"));
        const QString lock = preferencesPath(app) + ".lock";
        if (kind == "pipe") QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        if (kind == "link to /dev/zero") QVERIFY(QFile::link("/dev/zero", lock));
        if (kind == "folder") QVERIFY(QDir().mkdir(lock));
        QVERIFY2(app.start(), qPrintable(app.output()));
        const QString error = app.callError("WriteSetting", {QStringLiteral("enableBattery"), QStringLiteral("false")});
        QVERIFY2(error.contains(QStringLiteral("not a lock file")), qPrintable(error));
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("enableBattery")}).toString(), QStringLiteral("false"));
        QVERIFY2(app.terminate(2000) >= 0, "Orvane did not end within 2 s of SIGTERM");
        QVERIFY(!QFile::exists(preferencesPath(app)));
        QVERIFY(app.output().contains(QStringLiteral("preferences not saved before closing: the lock ")));
    }

    // A change still waiting for another writer's lock when the program quits is said lost.
    void aChangeWaitingForTheLockAtQuitIsSaidLost()
    {
        AppProcess app;
        QVERIFY(QDir(app.home()).mkpath(".config"));
        QLockFile other(preferencesPath(app) + ".lock");
        QVERIFY(other.tryLock(0));
        QVERIFY2(app.start(), qPrintable(app.output()));
        app.call("WriteSetting", {QStringLiteral("enableBattery"), QStringLiteral("false")});
        QCOMPARE(app.call("ReadSetting", {QStringLiteral("enableBattery")}).toString(), QStringLiteral("false"));
        // The quit waits a bounded time for the lock.
        QVERIFY2(app.terminate(15000) >= 0, "Orvane did not end within 15 s of SIGTERM");
        const QString output = app.output();
        const qsizetype at = output.indexOf(QStringLiteral("preferences not saved before closing: another writer holds the lock"));
        QVERIFY2(at >= 0, qPrintable(output));
        QVERIFY(output.mid(at, output.indexOf('\n', at) - at).contains(QStringLiteral("enableBattery")));
    }

    void storedValuesAreBounded()
    {
        AppProcess app;
        QVERIFY2(app.start(), qPrintable(app.output()));
        QDBusInterface control("com.pruvelkaston.Orvane.Simulator", "/Simulator", "com.pruvelkaston.Orvane.Simulator");
        const QString huge = "\"" + QString(1024 * 1024, 'x') + "\"";
        for (const QString& refused : {nested(33), huge}) {
            const QDBusMessage reply = control.call("WriteStoredValue", QStringLiteral("entry"), refused);
            QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
            QVERIFY(reply.errorMessage().startsWith("entry: "));
        }
        QCOMPARE(app.call("ReadStoredValue", {QStringLiteral("entry")}).toString(), QStringLiteral("null"));

        app.call("WriteStoredValue", {QStringLiteral("entry"), nested(32)});
        QCOMPARE(app.call("ReadStoredValue", {QStringLiteral("entry")}).toString(), nested(32));
        QVERIFY(QFileInfo(preferencesPath(app)).size() < 1024 * 1024);
        QVERIFY(app.state().value("launched").toBool());
    }
};

QTEST_GUILESS_MAIN(PreferencesE2ETest)
#include "PreferencesE2ETest.moc"
