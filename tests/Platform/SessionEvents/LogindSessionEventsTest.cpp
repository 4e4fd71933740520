#include "Orvane/NowPlaying/PrivateBus.h"

#include "Platform/SessionEvents/SessionEvents.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// logind's manager and one session, as much of them as the service reads.
class FakeLogind final : public QDBusVirtualObject {
public:
    QDBusConnection bus;
    explicit FakeLogind(QDBusConnection connection) : bus(std::move(connection))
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
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
        else
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QString()));
        return true;
    }
    void prepareForSleep(bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                         "PrepareForSleep");
        signal << start;
        bus.send(signal);
    }
    void setActive(bool active)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(sessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        signal << QStringLiteral("org.freedesktop.login1.Session")
               << QVariantMap{{QStringLiteral("Active"), active}} << QStringList();
        bus.send(signal);
    }
};
}

// The native sleep and session events against a logind stand-in on a private bus.
class LogindSessionEventsTest : public QObject {
    Q_OBJECT
private slots:
    void followsSleepAndTheSessionsActiveProperty()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        FakeLogind logind(bus.connect("logind"));
        LogindSessionEvents events(bus.connect("app"));
        QSignalSpy sleep(&events, &SessionEvents::willSleep);
        QSignalSpy wake(&events, &SessionEvents::didWake);
        QSignalSpy resign(&events, &SessionEvents::sessionDidResignActive);
        QSignalSpy become(&events, &SessionEvents::sessionDidBecomeActive);
        QSignalSpy looked(&events, &LogindSessionEvents::sessionLookupFinished);
        QTRY_COMPARE(looked.count(), 1);
        logind.prepareForSleep(true);
        QTRY_COMPARE(sleep.count(), 1);
        logind.prepareForSleep(false);
        QTRY_COMPARE(wake.count(), 1);
        logind.setActive(false);
        QTRY_COMPARE(resign.count(), 1);
        logind.setActive(false);   // no change, no signal
        logind.setActive(true);
        QTRY_COMPARE(become.count(), 1);
        QCOMPARE(resign.count(), 1);
    }

    // Without logind the lookup ends, and a sleep signal from another program is not logind's.
    void withoutLogindItStaysSilent()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        QDBusConnection app = bus.connect("app");
        QDBusConnection stranger = bus.connect("stranger");
        LogindSessionEvents events(app);
        QSignalSpy sleep(&events, &SessionEvents::willSleep);
        QSignalSpy looked(&events, &LogindSessionEvents::sessionLookupFinished);
        QTRY_COMPARE(looked.count(), 1);
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                         "PrepareForSleep");
        signal << true;
        stranger.send(signal);
        BusMarks marks(app);
        marks.send(stranger, "after the stranger's sleep");
        QTRY_VERIFY(marks.arrived("after the stranger's sleep"));
        QCOMPARE(sleep.count(), 0);
    }
};

QTEST_MAIN(LogindSessionEventsTest)
#include "LogindSessionEventsTest.moc"
