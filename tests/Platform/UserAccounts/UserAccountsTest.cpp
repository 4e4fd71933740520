// The password database's first user id, and a read of the real database.
#include "Platform/UserAccounts/UserAccounts.h"

#include <QTemporaryFile>
#include <QTest>

class UserAccountsTest : public QObject {
    Q_OBJECT
private slots:
    void firstUserIdFromTheLoginDefinitions_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("first");
        QTest::newRow("absent") << QByteArray("PASS_MAX_DAYS 99999\n") << qint64(1000);
        QTest::newRow("set") << QByteArray("# comment\nUID_MIN\t\t\t 2000\nUID_MAX 60000\n") << qint64(2000);
        QTest::newRow("commented out") << QByteArray("#UID_MIN 500\n") << qint64(1000);
        QTest::newRow("unreadable") << QByteArray("UID_MIN many\n") << qint64(1000);
        QTest::newRow("empty") << QByteArray() << qint64(1000);
    }
    void firstUserIdFromTheLoginDefinitions()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, first);
        QCOMPARE(NativeUserAccounts::firstUserIDFrom(text), first);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(text);
        file.close();
        QCOMPARE(NativeUserAccounts(file.fileName()).firstUserID(), first);
    }

    void readsThePasswordDatabase()
    {
        NativeUserAccounts accounts(QStringLiteral("/nonexistent/login.defs"));
        QCOMPARE(accounts.firstUserID(), qint64(1000));
        QCOMPARE(accounts.excludedIDs(), QList<qint64>({65534}));
        const auto records = accounts.records();
        QVERIFY(records);
        // Every system has its superuser at 0.
        QVERIFY(std::any_of(records->begin(), records->end(), [](const UserRecord& r) { return r.uid == "0"; }));
    }
};

QTEST_MAIN(UserAccountsTest)
#include "UserAccountsTest.moc"
