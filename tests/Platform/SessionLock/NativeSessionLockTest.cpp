// The session's lock source against logind and screen-saver stand-ins on private
// buses, and the distributed centre's refusal of lock names from other programs.
#include "Orvane/NowPlaying/PrivateBus.h"

#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/SessionLock/SessionLock.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

class FakeLogind final : public QDBusVirtualObject {
public:
    QDBusConnection bus;
    bool lockedAtStart = false;
    explicit FakeLogind(QDBusConnection connection, bool locked) : bus(std::move(connection)), lockedAtStart(locked)
    {
        bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this);
        bus.registerVirtualObject(sessionPath, this);
        bus.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("GetSessionByPID"))
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
        else if (message.member() == QLatin1String("Get"))
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(lockedAtStart))));
        else connection.send(message.createErrorReply(QDBusError::UnknownMethod, QString()));
        return true;
    }
};

void setLockedHint(QDBusConnection bus, bool locked)
{
    QDBusMessage signal = QDBusMessage::createSignal(sessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    signal << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{{QStringLiteral("LockedHint"), locked}}
           << QStringList();
    bus.send(signal);
}

void screenSaverActive(QDBusConnection bus, bool active)
{
    QDBusMessage signal =
        QDBusMessage::createSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged");
    signal << active;
    bus.send(signal);
}

struct Recorder {
    QStringList names;
    explicit Recorder(DistributedNotificationCenter& centre)
    {
        QObject::connect(&centre, &DistributedNotificationCenter::received, &centre,
                         [this](const QString& name, const QString&) { names.append(name); });
    }
};
}

class NativeSessionLockTest : public QObject {
    Q_OBJECT
private slots:
    void lockedHintAndScreenSaverBecomeTheSystemsNames()
    {
        PrivateBus system, session;
        QVERIFY(system.isUp() && session.isUp());
        FakeLogind logind(system.connect("logind"), false);
        QDBusConnection saver = session.connect("saver");
        saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
        QDBusConnection forger = system.connect("forger");
        QDBusConnection sessionForger = session.connect("sessionForger");
        QDBusConnection appSystem = system.connect("appSystem");
        QDBusConnection appSession = session.connect("appSession");
        BusMarks systemMarks(appSystem), sessionMarks(appSession);
        DistributedNotificationCenter centre;
        Recorder got(centre);
        NativeSessionLock lock(centre, appSystem, appSession);
        QTRY_VERIFY(lock.hasAnswered());   // the session found and its state read
        QVERIFY(!lock.isSessionLocked());

        screenSaverActive(saver, true);
        QTRY_COMPARE(got.names, QStringList{"com.apple.screensaver.didstart"});
        screenSaverActive(sessionForger, false);   // not the screen saver's owner
        setLockedHint(forger, true);               // not logind
        sessionMarks.send(sessionForger, "forged");
        systemMarks.send(forger, "forged");
        QTRY_VERIFY(sessionMarks.arrived("forged") && systemMarks.arrived("forged"));
        QCOMPARE(got.names, QStringList{"com.apple.screensaver.didstart"});
        QVERIFY(!lock.isSessionLocked());

        got.names.clear();
        setLockedHint(logind.bus, true);
        QTRY_COMPARE(got.names, (QStringList{"com.apple.screenIsLocked", "com.apple.screenLockUIIsShown"}));
        QVERIFY(lock.isSessionLocked());
        screenSaverActive(saver, false);   // the locker's own screen saver
        sessionMarks.send(saver, "locked saver");
        QTRY_VERIFY(sessionMarks.arrived("locked saver"));
        setLockedHint(logind.bus, true);   // no change
        setLockedHint(logind.bus, false);
        QTRY_VERIFY(got.names.contains("com.apple.screenIsUnlocked"));
        QCOMPARE(got.names, (QStringList{"com.apple.screenIsLocked", "com.apple.screenLockUIIsShown",
                                         "com.apple.screenIsUnlocked"}));
        QVERIFY(!lock.isSessionLocked());
    }

    // The state at start is read asynchronously; its answer is told once it is known,
    // also when there is nothing to read.
    void theStateAtStartIsAnsweredWithoutAnnouncement_data()
    {
        QTest::addColumn<bool>("logind");
        QTest::addColumn<bool>("locked");
        QTest::newRow("locked") << true << true;
        QTest::newRow("unlocked") << true << false;
        QTest::newRow("no logind") << false << false;
    }
    void theStateAtStartIsAnsweredWithoutAnnouncement()
    {
        QFETCH(bool, logind);
        QFETCH(bool, locked);
        PrivateBus system, session;
        std::unique_ptr<FakeLogind> fake;
        if (logind) fake = std::make_unique<FakeLogind>(system.connect("logind"), locked);
        DistributedNotificationCenter centre;
        Recorder got(centre);
        NativeSessionLock lock(centre, system.connect("appSystem"), session.connect("appSession"));
        QVERIFY(!lock.hasAnswered());
        QList<bool> answers;
        QObject::connect(&lock, &SessionLock::answered, &lock, [&] { answers << lock.isSessionLocked(); });
        QTRY_VERIFY(lock.hasAnswered());
        QCOMPARE(answers, QList<bool>{locked});
        QCOMPARE(got.names, QStringList{});
    }

    void theCentreDropsLockNamesFromOtherPrograms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fromOurselves");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("a forged lock") << "com.apple.screenIsLocked" << false << false;
        QTest::newRow("a forged unlock") << "com.apple.screenIsUnlocked" << false << false;
        QTest::newRow("a forged screen saver") << "com.apple.screensaver.didstart" << false << false;
        QTest::newRow("a forged lock interface") << "com.apple.screenLockUIIsHidden" << false << false;
        QTest::newRow("a player's notification") << "com.apple.Music.playerInfo" << false << true;
        QTest::newRow("our own post") << "com.apple.screenIsLocked" << true << true;
    }
    void theCentreDropsLockNamesFromOtherPrograms()
    {
        QFETCH(QString, name);
        QFETCH(bool, fromOurselves);
        QFETCH(bool, delivered);
        PrivateBus bus;
        QDBusConnection other = bus.connect("other");
        NativeDistributedNotificationCenter centre(bus.connect("app"));
        Recorder got(centre);
        if (fromOurselves) {
            centre.post(name);
        } else {
            QDBusMessage signal = QDBusMessage::createSignal(DistributedNotificationCenter::dbusPath,
                                                             DistributedNotificationCenter::dbusInterface, "Posted");
            signal << name << QString();
            other.send(signal);
        }
        if (delivered) {
            QTRY_VERIFY(got.names.contains(name));
            return;
        }
        // A marker from the same program shows its earlier signal has been seen.
        QDBusMessage marker = QDBusMessage::createSignal(DistributedNotificationCenter::dbusPath,
                                                         DistributedNotificationCenter::dbusInterface, "Posted");
        marker << QStringLiteral("marker") << QString();
        other.send(marker);
        QTRY_VERIFY(got.names.contains("marker"));
        QCOMPARE(got.names.contains(name), delivered);
    }
};

QTEST_MAIN(NativeSessionLockTest)
#include "NativeSessionLockTest.moc"
