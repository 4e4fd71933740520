// What the login window shows: its preferences as a property list, their
// switches, the reader's one completion, and the user accounts counted.
#include "LockFixture.h"

#include "Orvane/LockScreen/LockSimulator.h"

#include <QSignalSpy>
#include <QTest>

namespace {
QString plist(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist SYSTEM \"PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n<dict>%1</dict>\n</plist>\n")
        .arg(body);
}
}

class LoginPreferencesTest : public QObject {
    Q_OBJECT
private slots:
    void propertyListValues()
    {
        QString error;
        const auto top = LockManager::parsePropertyList(
            plist("<key>s</key><string>a &amp; b</string><key>i</key><integer>-7</integer>"
                  "<key>r</key><real>0.25</real><key>t</key><true/><key>f</key><false/>"
                  "<key>d</key><dict><key>x</key><integer>1</integer></dict>"
                  "<key>a</key><array><string>one</string></array><key>when</key><date>2026-01-05T09:00:00Z</date>")
                .toUtf8(),
            &error);
        QVERIFY2(top, qPrintable(error));
        const QVariantMap map = top->toMap();
        QCOMPARE(map.value("s"), QVariant(QStringLiteral("a & b")));
        QCOMPARE(map.value("i").toLongLong(), -7);
        QCOMPARE(map.value("r").toDouble(), 0.25);
        QCOMPARE(map.value("t"), QVariant(true));
        QCOMPARE(map.value("f"), QVariant(false));
        QCOMPARE(map.value("d").toMap().value("x").toLongLong(), 1);
        QCOMPARE(map.value("a").toList().size(), 1);
        QVERIFY(!LockManager::preferenceBool(map.value("when")));
    }

    void propertyListFailures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<bool>("isDictionary");
        QTest::newRow("not XML") << "Domain does not exist" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("not a plist") << "<html/>" << false << false;
        QTest::newRow("value without key") << plist("<string>x</string>") << false << false;
        QTest::newRow("key without value") << plist("<key>x</key>") << false << false;
        QTest::newRow("bad integer") << plist("<key>x</key><integer>12a</integer>") << false << false;
        QTest::newRow("unclosed") << "<plist><dict><key>x</key>" << false << false;
        QTest::newRow("top is text") << "<plist version=\"1.0\"><string>x</string></plist>" << true << false;
        QTest::newRow("empty dict") << plist("") << true << true;
    }
    void propertyListFailures()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(bool, isDictionary);
        QString error;
        const auto top = LockManager::parsePropertyList(text.toUtf8(), &error);
        QCOMPARE(bool(top), parses);
        if (!top) QVERIFY(!error.isEmpty());
        else QCOMPARE(top->typeId() == QMetaType::QVariantMap, isDictionary);
    }

    void preferenceBoolTable_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");   // -1 none, 0 false, 1 true
        QTest::newRow("absent") << QVariant() << -1;
        QTest::newRow("true") << QVariant(true) << 1;
        QTest::newRow("false") << QVariant(false) << 0;
        QTest::newRow("integer 1") << QVariant(qlonglong(1)) << 1;
        QTest::newRow("integer 0") << QVariant(qlonglong(0)) << 0;
        QTest::newRow("real 0.0") << QVariant(0.0) << 0;
        QTest::newRow("real 0.5") << QVariant(0.5) << 1;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << 0;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << 1;
        QTest::newRow("text 0.0e5") << QVariant(QStringLiteral("0.0e5")) << 0;
        QTest::newRow("text 0x10") << QVariant(QStringLiteral("0x10")) << 1;
        QTest::newRow("text 1,5 is not C") << QVariant(QStringLiteral("1,5")) << -1;
        QTest::newRow("leading blank") << QVariant(QStringLiteral(" 1")) << -1;
        QTest::newRow("trailing blank") << QVariant(QStringLiteral("1 ")) << -1;
        QTest::newRow("empty") << QVariant(QString()) << -1;
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << 1;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << 0;
        QTest::newRow("text yes") << QVariant(QStringLiteral("yes")) << -1;
        QTest::newRow("text TRUE") << QVariant(QStringLiteral("TRUE")) << -1;
        QTest::newRow("list") << QVariant(QVariantList{true}) << -1;
    }
    void preferenceBoolTable()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const auto answer = LockManager::preferenceBool(value);
        QCOMPARE(answer ? int(*answer) : -1, expected);
    }

    void preferencesApplyWithTheirDefaults_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("fallback");   // JSON of the stored fallback switch, empty for none
        QTest::addColumn<bool>("clock");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<int>("accounts");
        QTest::newRow("nothing set") << "" << "" << true << false << true << 1;
        QTest::newRow("clock off") << "<key>showsClock</key><false/>" << "" << false << false << true << 1;
        QTest::newRow("blank message, switch on")
            << "<key>messageText</key><string> \n\t</string><key>showsMessage</key><true/>" << "" << true << false
            << true << 1;
        QTest::newRow("message, no switch anywhere") << "<key>messageText</key><string>Hi</string>" << "" << true
                                                     << true << true << 1;
        QTest::newRow("message, switch as text 0")
            << "<key>messageText</key><string>Hi</string><key>showsMessage</key><string>0</string>" << "" << true
            << false << true << 1;
        QTest::newRow("message, switch off in our preferences")
            << "<key>messageText</key><string>Hi</string>" << "false" << true << false << true << 1;
        QTest::newRow("message not text") << "<key>messageText</key><integer>5</integer>" << "" << true << false
                                          << true << 1;
        QTest::newRow("picture hidden by 1") << "<key>hidesUserPicture</key><integer>1</integer>" << "" << true
                                             << false << false << 1;
        QTest::newRow("picture hidden by text true") << "<key>hidesUserPicture</key><string>true</string>" << ""
                                                     << true << false << false << 1;
        QTest::newRow("picture kept by yes") << "<key>hidesUserPicture</key><string>yes</string>" << "" << true
                                             << false << true << 1;
        QTest::newRow("extra entry") << "<key>showsOtherUserEntry</key><true/>" << "" << true << false << true << 2;
    }
    void preferencesApplyWithTheirDefaults()
    {
        QFETCH(QString, body);
        QFETCH(QString, fallback);
        QFETCH(bool, clock);
        QFETCH(bool, message);
        QFETCH(bool, avatar);
        QFETCH(int, accounts);
        LockFixture f;
        if (!fallback.isEmpty())
            f.settings->setStoredValue(QLatin1String(LockManager::PreferenceKeys::messageEnabledFallback),
                                       QJsonDocument::fromJson("[" + fallback.toUtf8() + "]").array().at(0));
        f.loginWindow().setPreferences(plist(body));
        f.lock->refreshLoginPreferences();
        f.advance(0.1);
        QCOMPARE(f.lock->hasClock(), clock);
        QCOMPARE(f.lock->hasMessage(), message);
        QCOMPARE(f.lock->hasAvatar(), avatar);
        QCOMPARE(f.lock->userAccountCount(), accounts);
    }

    void unreadablePreferencesChangeNothing()
    {
        LockFixture f;
        f.loginWindow().setPreferences(plist("<key>showsClock</key><false/><key>hidesUserPicture</key><true/>"));
        f.lock->refreshLoginPreferences();
        f.advance(0.1);
        QVERIFY(!f.lock->hasClock());

        QSignalSpy clockSpy(f.lock.get(), &LockManager::hasClockChanged);
        QSignalSpy avatarSpy(f.lock.get(), &LockManager::hasAvatarChanged);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Failed to parse plist: "));
        f.loginWindow().setPreferences(QStringLiteral("not a property list"));
        f.lock->refreshLoginPreferences();
        f.advance(0.1);
        f.loginWindow().setPreferences(QStringLiteral("<plist><string>x</string></plist>"));   // no log
        f.lock->refreshLoginPreferences();
        f.loginWindow().setPreferences(std::nullopt);   // no reader
        f.lock->refreshLoginPreferences();
        f.advance(0.1);
        QCOMPARE(clockSpy.count(), 0);
        QCOMPARE(avatarSpy.count(), 0);
    }

    void aReaderThatHangsIsEndedAndCompletesOnce()
    {
        LockFixture f;
        f.loginWindow().setPreferences(plist("<key>showsClock</key><false/>"));
        f.loginWindow().setHangs(true);
        int completions = 0;
        std::optional<QString> result = QStringLiteral("unset");
        f.lock->fetchLoginPreferences([&](std::optional<QString> text) {
            ++completions;
            result = text;
        });
        f.advance(1.99);
        QCOMPARE(completions, 0);
        f.advance(0.02);
        f.advance(1);
        QCOMPARE(completions, 1);
        QVERIFY(!result);
        QCOMPARE(f.loginWindow().readersTerminated(), 1);

        // A reader that answers completes once, and its time-out does nothing later.
        f.loginWindow().setHangs(false);
        f.lock->fetchLoginPreferences([&](std::optional<QString> text) {
            ++completions;
            result = text;
        });
        f.advance(5);
        QCOMPARE(completions, 2);
        QVERIFY(result && result->contains("showsClock"));
    }

    void accountCounts_data()
    {
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<int>("count");
        QTest::newRow("two people and a false shell")
            << R"([{"uid":"501","name":"a","shell":"/bin/zsh"},{"uid":"502","name":"b","shell":"/bin/bash"},
                  {"uid":"503","name":"c","shell":"/usr/bin/false"}])" << 2;
        QTest::newRow("underscore name") << R"([{"uid":"502","name":"_svc","shell":"/bin/sh"}])" << 0;
        QTest::newRow("nologin") << R"([{"uid":"502","name":"d","shell":"/sbin/nologin"}])" << 0;
        QTest::newRow("500 exactly") << R"([{"uid":"500","name":"e","shell":"/bin/sh"}])" << 0;
        QTest::newRow("signed") << R"([{"uid":"+501","name":"e"},{"uid":"-501","name":"f"}])" << 1;
        QTest::newRow("not a number") << R"([{"uid":"501a","name":"g"},{"uid":"","name":"h"},{"uid":" 501"}])" << 0;
        QTest::newRow("missing fields count as empty") << R"([{"uid":"600"}])" << 1;
        QTest::newRow("no accounts") << "[]" << 1;
    }
    void accountCounts()
    {
        QFETCH(QString, accounts);
        QFETCH(int, count);
        QString error;
        const auto records = LockSimulator::parseUserAccounts(accounts, &error);
        QVERIFY2(records, qPrintable(error));
        SimulatedUserAccounts directory;
        directory.setRecords(*records);
        QCOMPARE(LockManager::fetchUserAccountCount(directory), count);
        directory.setRecords(std::nullopt);   // an unreadable directory
        QCOMPARE(LockManager::fetchUserAccountCount(directory), 1);
    }

    void publishedCountIsNeverBelowOne()
    {
        LockFixture f;
        f.accounts().setRecords(QList<UserRecord>{{"500", "root", "/bin/sh"}});
        f.lockScreen();
        f.advance(0.1);
        QCOMPARE(f.lock->userAccountCount(), 1);
        f.accounts().setRecords(QList<UserRecord>{{"501", "a", "/bin/sh"}, {"502", "b", "/bin/sh"}, {"503", "c", "/bin/sh"}});
        f.unlockScreen();
        f.lockScreen();
        f.advance(0.1);
        QCOMPARE(f.lock->userAccountCount(), 3);
        QCOMPARE(f.lock->nowPlayingWidgetBottomOffset(1000), 255.0);
    }

    void simulatorArgumentsAreChecked_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");   // empty: accepted
        QTest::newRow("login window") << "login" << R"({"preferences":"<plist/>","hangs":true,"touchID":true})" << "";
        QTest::newRow("login window, null") << "login" << R"({"preferences":null})" << "";
        QTest::newRow("login window, bad hangs") << "login" << R"({"hangs":"yes"})" << "hangs";
        QTest::newRow("login window, bad preferences") << "login" << R"({"preferences":3})" << "preferences";
        QTest::newRow("login window, not an object") << "login" << "[]" << "object";
        QTest::newRow("accounts") << "accounts" << R"([{"uid":"501","name":"a","shell":"/bin/sh"}])" << "";
        QTest::newRow("accounts, numeric uid") << "accounts" << R"([{"uid":501}])" << "[0].uid";
        QTest::newRow("accounts, bad shell") << "accounts" << R"([{"uid":"1"},{"uid":"2","shell":false}])" << "[1].shell";
        QTest::newRow("accounts, not JSON") << "accounts" << "[" << "JSON";
    }
    void simulatorArgumentsAreChecked()
    {
        QFETCH(QString, method);
        QFETCH(QString, json);
        QFETCH(QString, error);
        QString reason;
        const bool ok = method == "login" ? bool(LockSimulator::parseLoginWindow(json, &reason))
                                          : bool(LockSimulator::parseUserAccounts(json, &reason));
        QCOMPARE(ok, error.isEmpty());
        if (!ok) QVERIFY2(reason.contains(error), qPrintable(reason));
    }
};

QTEST_MAIN(LoginPreferencesTest)
#include "LoginPreferencesTest.moc"
