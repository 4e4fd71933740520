/*
 * Runs the application as a child process on the simulated platform and drives it over the session
 * bus for the end-to-end tests. The constructor only prepares the environment; start() launches
 * the binary, creates m_control and polls Ping, so the calls that go through m_control need
 * start() first. The program's output gathers in one buffer, which the destructor searches for QML
 * faults and quotes when a test has failed. The free functions at the end prepare artifact paths
 * and a cover image.
 */
#include "e2e/AppProcess.h"

#include "Orvane/App/QmlFaults.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <csignal>

AppProcess::AppProcess(const QStringList& extraEnvironment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");   // the program picks X11 itself
    env.insert("ORVANE_PLATFORM", "simulated");
    env.insert("ORVANE_SIMULATOR_CONTROL", "1");
    env.insert("ORVANE_CLOCK", "virtual");
    env.insert("ORVANE_HOME", m_home.path());
    // These come after the defaults, so an entry of the same name replaces one:
    // "ORVANE_CLOCK=real" makes realClock() true. The split is at the first '=', so "A=b=c" sets A
    // to "b=c".
    for (const QString& entry : extraEnvironment) {
        const int eq = entry.indexOf('=');
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

AppProcess::~AppProcess()
{
    // How the program ended, said before it is killed: a scene that failed because the
    // program went away is told apart from one where it was still running.
    if (m_process.state() != QProcess::NotRunning) m_process.waitForFinished(0);
    // The zero-length wait above lets QProcess take in an exit it has not yet noticed; without it
    // a program already gone could be reported as still running.
    const bool running = m_process.state() != QProcess::NotRunning;
    if (QTest::currentTestFailed()) {
        const QString ending = running ? QStringLiteral("still running")
                                       : QStringLiteral("ended with status %1 (%2)")
                                             .arg(m_process.exitCode())
                                             .arg(m_process.exitStatus() == QProcess::CrashExit ? "crashed" : "exited");
        // Keeps the last 60 lines: of 200, those from index 140; of 20, all, since the start is
        // held at 0.
        const QStringList lines = output().split(QLatin1Char('\n'));
        qInfo().noquote() << QStringLiteral("The program was %1; the end of its output:\n%2")
                                 .arg(ending, lines.mid(std::max<qsizetype>(0, lines.size() - 60)).join(QLatin1Char('\n')));
    }
    if (running) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    // A QML fault of our own files in the program's output fails the scene that ran it.
    if (const QString failure = QmlFaults::failureFor(output()); !failure.isEmpty())
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
}

bool AppProcess::start(int timeoutMs)
{
    // The helper is started by the bus, so it learns the run's settings from the bus's activation environment.
    QMap<QString, QString> activation;
    const QProcessEnvironment env = m_process.processEnvironment();
    // Read from the process's own environment, so a caller's override reaches the helper too.
    for (const char* key : {"ORVANE_PLATFORM", "ORVANE_SIMULATOR_CONTROL", "ORVANE_HOME", "ORVANE_CLOCK"})
        activation.insert(QString::fromLatin1(key), env.value(QString::fromLatin1(key)));
    // QtDBus cannot marshal the map until its type is registered, so this precedes the call.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "UpdateActivationEnvironment");
    update << QVariant::fromValue(activation);
    QDBusConnection::sessionBus().call(update);
    const QString binary = qEnvironmentVariable("ORVANE_E2E_BINARY");
    if (binary.isEmpty()) {
        qWarning("ORVANE_E2E_BINARY names no program to start");
        return false;
    }
    m_process.start(binary, {});
    if (!m_process.waitForStarted(5000)) return false;
    m_control = std::make_unique<QDBusInterface>("com.pruvelkaston.Orvane.Simulator", "/Simulator",
                                                 "com.pruvelkaston.Orvane.Simulator", QDBusConnection::sessionBus());
    // A long Advance on a loaded machine may take a while to answer.
    m_control->setTimeout(120000);
    QElapsedTimer timer;
    timer.start();
    // The limit is checked between Pings, so it bounds when a new one may begin, not how long one
    // takes to answer.
    while (timer.elapsed() < timeoutMs) {
        if (m_process.state() == QProcess::NotRunning) return false;
        QDBusMessage reply = m_control->call(QStringLiteral("Ping"));
        if (reply.type() == QDBusMessage::ReplyMessage) return true;
        // Serves as the pause between Pings and also lets QProcess notice an exit, which the state
        // check above relies on to give up early.
        m_process.waitForReadyRead(100);
    }
    return false;
}

bool AppProcess::startPastOnboarding()
{
    // Opening a file for writing does not create its folder, and the preferences must be in place
    // before start().
    QDir(m_home.path()).mkpath(QStringLiteral(".config"));
    QFile preferences(QDir(m_home.path()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json")));
    if (!preferences.open(QIODevice::WriteOnly)) return false;
    preferences.write(R"({"isFirstLaunch": false})");
    preferences.close();
    if (!start()) return false;
    if (!realClock()) {
        advance(3);
        return true;
    }
    // On the real clock the controllers come on their own time.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        if (!state().value("notches").toArray().isEmpty()) return true;
        QTest::qWait(100);
    }
    return false;
}

// Any value but "virtual" counts as the real clock.
bool AppProcess::realClock() const
{
    return m_process.processEnvironment().value(QStringLiteral("ORVANE_CLOCK")) != QLatin1String("virtual");
}

// Returns the milliseconds from SIGTERM to the exit, or -1 if the program outlasts the timeout;
// the destructor then kills it. Call it only while the program runs: processId() is otherwise 0,
// which kill() takes as the caller's own process group.
qint64 AppProcess::terminate(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(timeoutMs)) return -1;
    return timer.elapsed();
}

// A failed call marks the test failed but does not stop it: the caller gets an invalid QVariant,
// which state() turns into an empty object and screenshot() into a null image.
QVariant AppProcess::call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage reply = m_control->callWithArgumentList(QDBus::Block, method, arguments);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        QTest::qFail(qPrintable(QStringLiteral("%1 failed: %2").arg(method, reply.errorMessage())), __FILE__, __LINE__);
        return {};
    }
    return reply.arguments().value(0);
}

// For calls expected to be refused: an error does not fail the test, and an empty string means
// that no error message came back.
QString AppProcess::callError(const QString& method, const QVariantList& arguments)
{
    const QDBusMessage reply = m_control->callWithArgumentList(QDBus::Block, method, arguments);
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}

QJsonObject AppProcess::state()
{
    return QJsonDocument::fromJson(call(QStringLiteral("State")).toString().toUtf8()).object();
}

void AppProcess::advance(double seconds) { call(QStringLiteral("Advance"), {seconds}); }

QString AppProcess::output() const
{
    // readAll() drains the process's buffer, so the text is accumulated here for later calls to
    // see from the start.
    m_output += QString::fromLocal8Bit(const_cast<QProcess&>(m_process).readAll());
    return m_output;
}

QImage AppProcess::screenshot(const QString& name)
{
    const QString path = artifactPath(name);
    if (!call(QStringLiteral("Screenshot"), {path}).toBool()) return {};
    return QImage(path);
}

QImage AppProcess::composeWindows(const QString& name)
{
    const QString path = artifactPath(name);
    if (!call(QStringLiteral("ComposeWindows"), {path}).toBool()) return {};
    return QImage(path);
}

QString artifactsFolder()
{
    const QString folder = qEnvironmentVariable("ORVANE_E2E_ARTIFACTS", QDir::temp().filePath(QStringLiteral("orvane-artifacts")));
    QDir().mkpath(folder);
    return folder;
}

QString artifactPath(const QString& name)
{
    const QString path = QDir(artifactsFolder()).filePath(name);
    // Removes an earlier file of that name, so that an image loaded from the path cannot be a
    // leftover.
    QFile::remove(path);
    return path;
}

// Rows from bottomFrom down take the bottom colour: with 80, rows 0 to 79 are top and 80 to 119
// bottom; 120 leaves a single colour. PNG is lossless, so the band's edge stays sharp.
QString bandedCoverBase64(const QColor& top, const QColor& bottom, int bottomFrom)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(top);
    for (int y = bottomFrom; y < 120; ++y)
        for (int x = 0; x < 120; ++x) image.setPixelColor(x, y, bottom);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}
