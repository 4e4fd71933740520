// Measures what the notch costs on a real X server with a real clock, beside a
// bare Qt Quick window that animates one black rectangle over the same motion:
// the frames each presents while opening and closing (the windows' own swap
// times: the program writes them where ORVANE_FRAME_LOG says), memory across
// expand and collapse cycles, start-up, and the cost of idling. Prints median
// and worst of several runs of each.
//
//   NotchAnimationBench                 the benchmark (needs DISPLAY and a session bus)
//   NotchAnimationBench --bare LOG      the baseline window, driven by lines on stdin
//
// ORVANE_BENCH_RUNS (default 5) and ORVANE_BENCH_IDLE_SECONDS (default 30) tune it;
// ORVANE_BENCH_BINARY runs another build of the program (to compare two builds).

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <unistd.h>

#include <fcntl.h>
#include <time.h>

namespace {
const char* const kBareTitle = "Bare Notch Baseline";
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
constexpr double kCentre = 756;
constexpr double kTop = 982;
// A motion has ended when the screen shows no change for this long.
constexpr qint64 kQuietMs = 1000;

qint64 monotonicUs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The baseline: one black rectangle, 188 x 32 closed and 380 x 174 open, moving
// with an ease-out over about the time the notch's spring takes.
int runBare(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    view.setColor(Qt::white);
    view.setTitle(QString::fromLatin1(kBareTitle));
    QTemporaryDir dir;
    QFile qml(dir.filePath(QStringLiteral("Bare.qml")));
    if (!qml.open(QIODevice::WriteOnly)) return 1;
    qml.write(R"(import QtQuick
Item {
    property bool open: false
    width: 624; height: 320
    Rectangle {
        objectName: "box"
        color: "black"
        x: (parent.width - width) / 2
        width: parent.open ? 380 : 188
        height: parent.open ? 174 : 32
        Behavior on width { NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
        Behavior on height { NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
    }
})");
    qml.close();
    view.setSource(QUrl::fromLocalFile(qml.fileName()));
    QQuickItem* root = view.rootObject();
    if (!root) return 1;
    const int log = argc > 2 ? ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    if (log >= 0)
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [log] {
            const QByteArray line = QByteArray::number(monotonicUs()) + '\n';
            if (::write(log, line.constData(), size_t(line.size())) < 0) return;
        }, Qt::DirectConnection);
    view.setGeometry(444, 0, 624, 320);
    view.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        if (::read(STDIN_FILENO, line, sizeof line - 1) <= 0) {
            app.quit();
            return;
        }
        if (std::strncmp(line, "toggle", 6) == 0) root->setProperty("open", !root->property("open").toBool());
    });
    return app.exec();
}

struct Stats {
    QList<double> values;
    void add(double v) { values.append(v); }
    double median() const
    {
        if (values.isEmpty()) return 0;
        QList<double> v = values;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double worst(bool higherIsWorse) const
    {
        if (values.isEmpty()) return 0;
        return higherIsWorse ? *std::max_element(values.begin(), values.end())
                             : *std::min_element(values.begin(), values.end());
    }
};

// What the screen showed after one trigger.
struct Motion {
    int frames = 0;
    double toLastMs = 0;
    double firstFrameMs = 0;
    double longestGapMs = 0;
};

// The swap times a program appends to its frame log, read as they come.
class FrameLog {
public:
    explicit FrameLog(const QString& path) : m_path(path) { QFile::remove(path); }
    const QString& path() const { return m_path; }

    QList<qint64> fresh()
    {
        QList<qint64> times;
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset)) return times;
        const QByteArray text = file.readAll();
        const qsizetype end = text.lastIndexOf('\n');
        if (end < 0) return times;
        for (const QByteArray& line : text.left(end).split('\n'))
            if (!line.isEmpty()) times.append(line.toLongLong());
        m_offset += end + 1;
        return times;
    }

    // Triggers a motion, then collects the frames presented until none has come for kQuietMs.
    Motion watch(const std::function<void()>& trigger)
    {
        fresh();
        Motion m;
        const qint64 start = monotonicUs();
        trigger();
        qint64 previous = -1;
        qint64 last = start;
        while (monotonicUs() - last < kQuietMs * 1000 && monotonicUs() - start < 20000000) {
            QThread::msleep(5);
            for (qint64 at : fresh()) {
                if (at < start) continue;
                ++m.frames;
                if (previous < 0) m.firstFrameMs = double(at - start) / 1000;
                else m.longestGapMs = std::max(m.longestGapMs, double(at - previous) / 1000);
                previous = at;
                last = at;
            }
        }
        m.toLastMs = double(last - start) / 1000;
        return m;
    }

    // The first frame presented, waiting for it.
    std::optional<qint64> first(int timeoutMs)
    {
        const qint64 until = monotonicUs() + qint64(timeoutMs) * 1000;
        while (monotonicUs() < until) {
            const QList<qint64> times = fresh();
            if (!times.isEmpty()) return times.first();
            QThread::msleep(2);
        }
        return std::nullopt;
    }

private:
    QString m_path;
    qint64 m_offset = 0;
};

// Counters of a process from /proc.
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

qint64 contextSwitches(qint64 pid)
{
    qint64 sum = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                sum += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return sum;
}

struct Table {
    struct Row {
        QString name;
        Stats bare;
        Stats orvane;
        bool higherIsWorse = true;
    };
    QList<Row> rows;
    Row& row(const QString& name, bool higherIsWorse = true)
    {
        for (Row& r : rows)
            if (r.name == name) return r;
        rows.append({name, {}, {}, higherIsWorse});
        return rows.last();
    }
    void print(int runs) const
    {
        std::printf("\n%-44s %11s %11s %11s %11s %8s\n", "figure (median and worst of runs)", "bare med", "bare worst",
                    "notch med", "notch worst", "ratio");
        for (const Row& r : rows) {
            const auto cell = [](const Stats& s, double v) {
                return s.values.isEmpty() ? QStringLiteral("-") : QString::number(v, 'f', 1);
            };
            const double b = r.bare.median(), o = r.orvane.median();
            const QString ratio = r.bare.values.isEmpty() || b == 0 ? QStringLiteral("-") : QString::number(o / b, 'f', 2);
            std::printf("%-44s %11s %11s %11s %11s %8s\n", qPrintable(r.name), qPrintable(cell(r.bare, b)),
                        qPrintable(cell(r.bare, r.bare.worst(r.higherIsWorse))), qPrintable(cell(r.orvane, o)),
                        qPrintable(cell(r.orvane, r.orvane.worst(r.higherIsWorse))), qPrintable(ratio));
        }
        std::printf("(%d runs each; worst is the highest time or count of a cost, the lowest frame count)\n", runs);
        std::fflush(stdout);
    }
};

void recordMotion(Table& t, const QString& what, bool bare, const Motion& m)
{
    const auto add = [&](const QString& name, double v, bool higherIsWorse) {
        Table::Row& r = t.row(what + QStringLiteral(": ") + name, higherIsWorse);
        (bare ? r.bare : r.orvane).add(v);
    };
    add(QStringLiteral("presented frames"), m.frames, false);
    add(QStringLiteral("longest gap between frames (ms)"), m.longestGapMs, true);
    add(QStringLiteral("trigger to first frame (ms)"), m.firstFrameMs, true);
    add(QStringLiteral("trigger to last change (ms)"), m.toLastMs, true);
}

bool waitFor(const std::function<bool()>& ready, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (ready()) return true;
        QThread::msleep(2);
    }
    return false;
}

bool runBareOnce(const QString& dir, Table& t)
{
    FrameLog frames(QDir(dir).filePath(QStringLiteral("bare-frames.log")));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 exec = monotonicUs();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare"), frames.path()});
    if (!child.waitForStarted(5000)) return false;
    const auto first = frames.first(30000);
    if (!first) return false;
    t.row(QStringLiteral("start: exec to first frame (ms)")).bare.add(double(*first - exec) / 1000);
    QThread::msleep(500);
    t.row(QStringLiteral("memory at rest (MB)")).bare.add(residentKb(child.processId()) / 1024.0);
    const auto toggle = [&] {
        child.write("toggle\n");
        child.waitForBytesWritten(1000);
    };
    for (int cycle = 1; cycle <= 2; ++cycle) {
        recordMotion(t, cycle == 1 ? QStringLiteral("expand, first") : QStringLiteral("expand, again"), true,
                     frames.watch(toggle));
        recordMotion(t, cycle == 1 ? QStringLiteral("collapse, first") : QStringLiteral("collapse, again"), true,
                     frames.watch(toggle));
    }
    t.row(QStringLiteral("memory after 1 cycle (MB)")).bare.add(residentKb(child.processId()) / 1024.0);
    child.closeWriteChannel();
    if (!child.waitForFinished(5000)) child.kill();
    child.waitForFinished(2000);
    return true;
}

bool runOrvaneOnce(Table& t, int idleSeconds)
{
    QTemporaryDir home;
    FrameLog frames(QDir(home.path()).filePath(QStringLiteral("frames.log")));
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QFile preferences(QDir(home.path()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json")));
    if (!preferences.open(QIODevice::WriteOnly)) return false;
    preferences.write(R"({"isFirstLaunch": false})");
    preferences.close();

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("ORVANE_CLOCK"));   // a real clock
    env.insert(QStringLiteral("ORVANE_PLATFORM"), QStringLiteral("simulated"));
    env.insert(QStringLiteral("ORVANE_SIMULATOR_CONTROL"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVANE_HOME"), home.path());
    env.insert(QStringLiteral("ORVANE_SIM_SCREENS"), kScreens);
    env.insert(QStringLiteral("ORVANE_FRAME_LOG"), frames.path());
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());

    const qint64 exec = monotonicUs();
    const QString binary = qEnvironmentVariable("ORVANE_BENCH_BINARY", QStringLiteral(ORVANE_BINARY));
    app.start(binary, {});
    if (!app.waitForStarted(5000)) return false;
    const qint64 pid = app.processId();
    QDBusInterface control(QStringLiteral("com.pruvelkaston.Orvane.Simulator"), QStringLiteral("/Simulator"),
                           QStringLiteral("com.pruvelkaston.Orvane.Simulator"));
    control.setTimeout(30000);
    const auto call = [&](const QString& method, const QVariantList& args = {}) {
        return control.callWithArgumentList(QDBus::Block, method, args);
    };
    if (!waitFor([&] { return call(QStringLiteral("Ping")).type() == QDBusMessage::ReplyMessage; }, 30000))
        return false;
    t.row(QStringLiteral("start: exec to Ping (ms)")).orvane.add(double(monotonicUs() - exec) / 1000);

    // The controllers appear in the state; their panel's first presented frame shows the notch.
    // The state is polled, so a frame that comes within one poll counts as 0.
    const auto hasControllers = [&] {
        const QDBusMessage reply = call(QStringLiteral("State"));
        if (reply.type() != QDBusMessage::ReplyMessage) return false;
        const QJsonObject state = QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).object();
        return !state.value(QStringLiteral("notches")).toArray().isEmpty();
    };
    if (!waitFor(hasControllers, 30000)) return false;
    const qint64 created = monotonicUs();
    const auto first = frames.first(30000);
    if (!first) return false;
    t.row(QStringLiteral("start: controllers seen to first frame (ms)")).orvane.add(
        double(std::max<qint64>(0, *first - created)) / 1000);
    t.row(QStringLiteral("start: exec to first frame (ms)")).orvane.add(double(*first - exec) / 1000);

    call(QStringLiteral("MovePointer"), {kCentre, 500.0});
    QThread::msleep(1000);
    t.row(QStringLiteral("memory at rest (MB)")).orvane.add(residentKb(pid) / 1024.0);

    for (int cycle = 1; cycle <= 10; ++cycle) {
        const Motion open = frames.watch([&] { call(QStringLiteral("Click"), {kCentre, kTop - 10, 0}); });
        const Motion close = frames.watch([&] { call(QStringLiteral("MovePointer"), {kCentre, 500.0}); });
        if (cycle <= 2) {
            recordMotion(t, cycle == 1 ? QStringLiteral("expand, first") : QStringLiteral("expand, again"), false, open);
            recordMotion(t, cycle == 1 ? QStringLiteral("collapse, first") : QStringLiteral("collapse, again"), false,
                         close);
        }
        if (cycle == 1) t.row(QStringLiteral("memory after 1 cycle (MB)")).orvane.add(residentKb(pid) / 1024.0);
    }
    t.row(QStringLiteral("memory after 10 cycles (MB)")).orvane.add(residentKb(pid) / 1024.0);

    // Idle: nothing shows and nothing moves.
    QThread::msleep(1000);
    const double cpuBefore = cpuMs(pid);
    const qint64 switchesBefore = contextSwitches(pid);
    QThread::sleep(unsigned(idleSeconds));
    t.row(QStringLiteral("idle: CPU time over the idle spell (ms)")).orvane.add(cpuMs(pid) - cpuBefore);
    t.row(QStringLiteral("idle: context switches over the idle spell")).orvane.add(
        double(contextSwitches(pid) - switchesBefore));

    ::kill(pid_t(pid), SIGTERM);
    if (!app.waitForFinished(5000)) app.kill();
    app.waitForFinished(2000);
    return true;
}
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIsSet("ORVANE_BENCH_RUNS") ? qEnvironmentVariableIntValue("ORVANE_BENCH_RUNS") : 5;
    const int idle = qEnvironmentVariableIsSet("ORVANE_BENCH_IDLE_SECONDS")
                         ? qEnvironmentVariableIntValue("ORVANE_BENCH_IDLE_SECONDS") : 30;
    QTemporaryDir dir;
    Table table;
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d of %d\n", run, runs);
        std::fflush(stdout);
        if (!runBareOnce(dir.path(), table)) {
            std::fprintf(stderr, "the bare window did not run\n");
            return 1;
        }
        if (!runOrvaneOnce(table, idle)) {
            std::fprintf(stderr, "Orvane did not run\n");
            return 1;
        }
    }
    table.print(runs);

    // The figures the notch is held to, against the bare window of this run.
    const auto med = [&](const QString& name, bool bare) {
        const Table::Row& r = table.row(name);
        return bare ? r.bare.median() : r.orvane.median();
    };
    const double gapRatio = med(QStringLiteral("expand, again: longest gap between frames (ms)"), false)
                            / std::max(1.0, med(QStringLiteral("expand, again: longest gap between frames (ms)"), true));
    const double frameRatio = med(QStringLiteral("expand, again: presented frames"), false)
                              / std::max(1.0, med(QStringLiteral("expand, again: presented frames"), true));
    const double growth = med(QStringLiteral("memory after 10 cycles (MB)"), false)
                          / std::max(1.0, med(QStringLiteral("memory after 1 cycle (MB)"), false)) - 1;
    std::printf("\ntargets: longest gap %.2fx bare (at most 2), frames %.2fx bare (at least 0.5), "
                "memory after 10 cycles %+.1f%% of after 1 (within 5%%), idle CPU %.0f ms and %.0f switches (0)\n",
                gapRatio, frameRatio, growth * 100, med(QStringLiteral("idle: CPU time over the idle spell (ms)"), false),
                med(QStringLiteral("idle: context switches over the idle spell"), false));
    return 0;
}
