/*
 * Starts a private dbus-daemon and runs the built helper program against it through a
 * byte-counting socket proxy, then cuts that connection at many points and expects the program to
 * end with a reason on its error stream. A first, uncut run measures how many bytes pass each way
 * before the helper owns its name, and those two totals place the later cuts. Name ownership is
 * watched over a second connection that goes straight to the daemon, so a cut does not blind the
 * test. The proxy works on the test's own thread and moves bytes while the event loop turns, so
 * waits must keep it turning.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

namespace {
// Must match the name the helper claims on the bus: the test takes its registration as the sign
// that the start is over.
const QString helperName = QStringLiteral("com.apple.controlcenter.OrvaneHelper");

// A bus of the test's own, listening on a socket path the proxy below can reach.
class Bus {
public:
    Bus()
    {
        QFile config(m_dir.filePath("bus.conf"));
        config.open(QIODevice::WriteOnly);
        // With unix:dir= the daemon picks the socket's file name itself, so the full address is
        // known once the daemon prints it. The open policy lets the helper own its name and lets
        // the observer ask about it.
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=" + QFile::encodeName(m_dir.path()) + "</listen>\n"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        // Without --nofork the daemon would leave this QProcess, and the destructor's kill() would
        // miss it. The address goes to standard output, where the next line reads it; if nothing
        // comes within ten seconds m_address stays empty, and so does socketPath().
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        if (m_daemon.waitForReadyRead(10000)) m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~Bus()
    {
        // Qt keeps named connections in a registry of its own, so this one has to be dropped by
        // name, and before the daemon under it is killed.
        QDBusConnection::disconnectFromBus(QStringLiteral("observer"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    // The socket's path, from an address such as unix:path=/tmp/x/dbus-1234,guid=...
    QString socketPath() const
    {
        // For unix:path=/tmp/x/dbus-1234,guid=ab the section after the first colon is
        // path=/tmp/x/dbus-1234,guid=ab; the comma split isolates the first part, and mid(5) drops
        // "path=" to leave /tmp/x/dbus-1234.
        for (const QString& part : m_address.section(u':', 1).split(u','))
            if (part.startsWith(QLatin1String("path="))) return part.mid(5);
        return {};
    }
    // Asking again under the same name returns the connection already open, so the test can call
    // this twice.
    QDBusConnection observer() { return QDBusConnection::connectToBus(m_address, QStringLiteral("observer")); }

private:
    // Declared before m_daemon, so the directory holding the socket is removed after the process
    // object is gone.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// Stands between the helper and the bus, passing bytes both ways until the given
// side has passed `cutAfter` of them, then cutting the connection there: the bus
// dying at that point of the helper's start, as the helper sees it.
class CuttingProxy final : public QObject {
public:
    // The values index m_passed here and the handshake array in the test, so they must stay 0 and
    // 1.
    enum Side { fromHelper, toHelper };
    static constexpr qint64 never = std::numeric_limits<qint64>::max();

    // The byte counts and the cut belong to the proxy, not to one connection: if the helper
    // connects twice, both connections add to the same totals and stop at the same cut.
    CuttingProxy(const QString& busSocket, const QString& socket, Side side, qint64 cutAfter)
        : m_busSocket(busSocket), m_side(side), m_cutAfter(cutAfter)
    {
        m_server.listen(socket);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* helper = m_server.nextPendingConnection()) pair(helper);
        });
    }
    QString address() const { return QStringLiteral("unix:path=") + m_server.fullServerName(); }
    qint64 passed(Side side) const { return m_passed[side]; }
    void cutNow()
    {
        // Set first, so that bytes still arriving are dropped by forward(). The accepted sockets
        // are direct children of the server; their bus ends are children of those and close
        // through the disconnected signal.
        m_cut = true;
        for (QLocalSocket* helper : m_server.findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) helper->abort();
    }

private:
    void pair(QLocalSocket* helper)
    {
        // Owned by the helper's socket, so both ends are destroyed together.
        auto* bus = new QLocalSocket(helper);
        bus->connectToServer(m_busSocket);
        if (!bus->waitForConnected(5000)) {
            // With no bus behind it, the helper's end is closed at once, so the helper sees a lost
            // connection rather than silence.
            helper->abort();
            return;
        }
        forward(helper, bus, fromHelper);
        forward(bus, helper, toHelper);
    }
    void forward(QLocalSocket* from, QLocalSocket* to, Side side)
    {
        connect(from, &QLocalSocket::readyRead, this, [this, from, to, side] {
            if (m_cut) return;
            QByteArray bytes = from->readAll();
            // With a cut after 100 and 80 bytes already passed, a chunk of 50 meets the remaining
            // 20: it is truncated to 20, sent, and both ends are closed. A cut after 0 lets
            // nothing through. Subtracting, rather than adding to the bytes passed, keeps `never`
            // from overflowing.
            const bool cut = side == m_side && bytes.size() >= m_cutAfter - m_passed[side];
            if (cut) bytes.truncate(m_cutAfter - m_passed[side]);
            m_passed[side] += bytes.size();
            to->write(bytes);
            // abort() discards what is still buffered, so the bytes before the cut are pushed out
            // first.
            to->flush();
            if (!cut) return;
            m_cut = true;
            from->abort();
            to->abort();
        });
        // An end that closes by itself takes the other with it, after that one's pending bytes are
        // written.
        connect(from, &QLocalSocket::disconnected, to, &QLocalSocket::disconnectFromServer);
    }

    QLocalServer m_server;
    QString m_busSocket;
    Side m_side;
    qint64 m_cutAfter;
    qint64 m_passed[2] = {0, 0};
    bool m_cut = false;
};

// The built helper program, talking to the bus through `proxy`.
std::unique_ptr<QProcess> startHelper(const CuttingProxy& proxy)
{
    auto helper = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), proxy.address());
    // The native program, as a user runs it; its log on the error stream.
    environment.remove(QStringLiteral("ORVANE_PLATFORM"));
    environment.remove(QStringLiteral("ORVANE_SIMULATOR_CONTROL"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    // Keeps debug output out of the log that endsSayingWhy() searches for a reason.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    helper->setProcessEnvironment(environment);
    helper->start(qEnvironmentVariable("ORVANE_HELPER_PROGRAM"), {});
    return helper;
}
}

// The helper program against a bus that dies while it starts: wherever the
// connection is cut, the program ends, saying why, instead of waiting for good.
class HelperProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(qEnvironmentVariable("ORVANE_HELPER_PROGRAM")), "ORVANE_HELPER_PROGRAM"); }

    void endsWhereverItsBusDies()
    {
        Bus bus;
        QVERIFY(!bus.socketPath().isEmpty());
        QTemporaryDir dir;

        // How many bytes each way it takes the helper to have its name.
        qint64 handshake[2] = {0, 0};
        {
            CuttingProxy proxy(bus.socketPath(), dir.filePath("whole"), CuttingProxy::fromHelper, CuttingProxy::never);
            const auto helper = startHelper(proxy);
            QDBusConnection observer = bus.observer();
            // qWaitFor runs the event loop between checks, which is what lets the proxy carry the
            // handshake.
            QVERIFY(QTest::qWaitFor([&] { return observer.interface()->isServiceRegistered(helperName).value(); }, 60000));
            handshake[CuttingProxy::fromHelper] = proxy.passed(CuttingProxy::fromHelper);
            handshake[CuttingProxy::toHelper] = proxy.passed(CuttingProxy::toHelper);
            helper->terminate();
            // This helper has to be gone before later runs, so that they start with the name free.
            QVERIFY(QTest::qWaitFor([&] { return helper->state() == QProcess::NotRunning; }, 30000));
        }
        QVERIFY(handshake[CuttingProxy::fromHelper] > 0 && handshake[CuttingProxy::toHelper] > 0);

        // Cut at steps through the handshake, each way, and once it is over.
        constexpr int steps = 12;
        // Gives each proxy in the runs below a socket file of its own in `dir`.
        int run = 0;
        // Returns an empty string when the helper exited normally and its log holds one of the
        // three phrases, otherwise a description of what went wrong and where the cut was.
        auto endsSayingWhy = [&](QProcess& helper, const QString& where) {
            if (!QTest::qWaitFor([&] { return helper.state() == QProcess::NotRunning; }, 60000))
                return "still running, cut " + where;
            const QString log = QString::fromLocal8Bit(helper.readAllStandardError());
            if (helper.exitStatus() != QProcess::NormalExit) return "crashed, cut " + where + ": " + log;
            if (!log.contains(QLatin1String("ending")) && !log.contains(QLatin1String("no session bus"))
                && !log.contains(QLatin1String("went away")))
                return "cut " + where + ", ended without saying why: " + log;
            return QString();
        };
        for (const CuttingProxy::Side side : {CuttingProxy::fromHelper, CuttingProxy::toHelper}) {
            for (int step = 0; step < steps; ++step) {
                // For a handshake of 600 bytes the cuts fall at 0, 50, 100 and so on up to 550.
                // The full length is not among them; the last run covers a helper that already has
                // its name.
                const qint64 cutAfter = handshake[side] * step / steps;
                CuttingProxy proxy(bus.socketPath(), dir.filePath(QString::number(run++)), side, cutAfter);
                const auto helper = startHelper(proxy);
                const QString failure = endsSayingWhy(*helper, QStringLiteral("%1 after %2 of %3 bytes")
                                                                    .arg(side == CuttingProxy::fromHelper ? "sending" : "receiving")
                                                                    .arg(cutAfter)
                                                                    .arg(handshake[side]));
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
            }
        }
        CuttingProxy proxy(bus.socketPath(), dir.filePath(QString::number(run++)), CuttingProxy::fromHelper,
                           CuttingProxy::never);
        const auto helper = startHelper(proxy);
        QDBusConnection observer = bus.observer();
        QVERIFY(QTest::qWaitFor([&] { return observer.interface()->isServiceRegistered(helperName).value(); }, 60000));
        // The handshake is over here, so the cut is made directly instead of waiting for a byte
        // count to be reached.
        proxy.cutNow();
        const QString failure = endsSayingWhy(*helper, QStringLiteral("with its name"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_GUILESS_MAIN(HelperProgramTest)
#include "HelperProgramTest.moc"
