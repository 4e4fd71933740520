#include "bench/BenchSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace Bench {

qint64 monotonicUs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void sleepMs(int ms) { QThread::msleep(ulong(ms)); }

bool waitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs)
{
    const qint64 until = monotonicUs() + qint64(timeoutMs) * 1000;
    while (!condition()) {
        if (monotonicUs() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, pollMs);
        sleepMs(pollMs);
    }
    return true;
}

int countSetting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? std::max(1, value) : fallback;
}

double median(QList<double> values) { return percentile(std::move(values), 0.5); }

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least the fraction of the values at or below it.
    const qsizetype rank = std::clamp<qsizetype>(qsizetype(std::ceil(fraction * double(values.size()))), 1, values.size());
    return values.at(rank - 1);
}

// /proc

Memory memoryOf(qint64 pid)
{
    Memory m;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return m;
    const auto kb = [](const QByteArray& line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    };
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) m.residentMb = kb(line);
        else if (line.startsWith("RssAnon:")) m.anonymousMb = kb(line);
        else if (line.startsWith("RssFile:")) m.fileMb += kb(line);
        else if (line.startsWith("RssShmem:")) m.fileMb += kb(line);
    }
    return m;
}

double cpuMs(qint64 pid)
{
    // The thread group's times: its ended threads' times are kept in them.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // After the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

QStringList librariesOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList libraries;
    if (!maps.open(QIODevice::ReadOnly)) return libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0) continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        if (path.contains(QLatin1String(".so")) && !libraries.contains(path)) libraries.append(path);
    }
    libraries.sort();
    return libraries;
}

QHash<QString, double> residentByMapping(qint64 pid)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    QHash<QString, double> kb;
    if (!smaps.open(QIODevice::ReadOnly)) return kb;
    // glibc places each thread heap at a multiple of its largest size (64 MB).
    constexpr quint64 kThreadHeapAlignment = 64ull << 20;
    QString group;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping's header: "start-end perms offset device inode [name]"; its counters follow.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            const QByteArray name = fields.size() > 5 ? line.mid(line.indexOf(fields[5])).trimmed() : QByteArray();
            if (name == "[heap]") group = QStringLiteral("main heap");
            else if (name.startsWith("[stack")) group = QStringLiteral("stacks");
            else if (name.startsWith('[') || name.isEmpty()) {
                const quint64 start = fields[0].left(fields[0].indexOf('-')).toULongLong(nullptr, 16);
                group = name.isEmpty() && start % kThreadHeapAlignment == 0 ? QStringLiteral("thread heaps")
                                                                          : QStringLiteral("other anonymous");
            } else {
                group = QFileInfo(QString::fromLocal8Bit(name)).fileName();
            }
        } else if (line.startsWith("Rss:")) {
            kb[group] += line.mid(4).trimmed().split(' ').value(0).toDouble();
        }
    }
    return kb;
}

ContextSwitches::ContextSwitches(qint64 pid) : m_pid(pid)
{
    sample();
    m_first = m_last;
}

void ContextSwitches::sample()
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(m_pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) continue;   // it ended: it keeps its last sample
        qint64 count = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                count += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        const qint64 id = task.toLongLong();
        // A count that went back is a new thread under an ended one's id: the ended one keeps its share.
        if (const auto last = m_last.constFind(id); last != m_last.cend() && count < *last) {
            m_ended += *last - m_first.value(id, 0);
            m_first[id] = 0;
        }
        m_last[id] = count;
    }
}

qint64 ContextSwitches::total() const
{
    qint64 sum = m_ended;
    for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
        sum += it.value() - m_first.value(it.key(), 0);   // a thread begun since counts whole
    return sum;
}

// Frames

FrameLog::FrameLog(const QString& path) : m_path(path) { QFile::remove(path); }

QList<FrameLog::Frame> FrameLog::freshFrames()
{
    QList<Frame> frames;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset)) return frames;
    const QByteArray text = file.readAll();
    const qsizetype end = text.lastIndexOf('\n');
    if (end < 0) return frames;
    for (const QByteArray& line : text.left(end).split('\n')) {
        if (line.isEmpty()) continue;
        const QList<QByteArray> fields = line.split(' ');
        const qint64 presented = fields.first().toLongLong();
        frames.append({presented, fields.size() > 1 ? fields.at(1).toLongLong() : presented});
    }
    m_offset += end + 1;
    return frames;
}

QList<qint64> FrameLog::fresh()
{
    QList<qint64> times;
    for (const Frame& frame : freshFrames()) times.append(frame.presented);
    return times;
}

// The display's pixels

struct Screen::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

Screen::Screen() : m_connection(std::make_unique<Connection>())
{
    int number = 0;
    m_connection->connection = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(m_connection->connection)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection->connection));
    for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem) m_connection->root = it.data->root;
}

Screen::~Screen()
{
    if (m_connection->connection) xcb_disconnect(m_connection->connection);
}

bool Screen::isOpen() const
{
    return m_connection->connection && !xcb_connection_has_error(m_connection->connection) && m_connection->root;
}

QByteArray Screen::grab(const QRect& region)
{
    if (!isOpen()) return {};
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        m_connection->connection,
        xcb_get_image(m_connection->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->root, qint16(region.x()),
                      qint16(region.y()), quint16(region.width()), quint16(region.height()), ~0u),
        nullptr);
    if (!reply) return {};
    QByteArray pixels(reinterpret_cast<const char*>(xcb_get_image_data(reply)), xcb_get_image_data_length(reply));
    std::free(reply);
    return pixels;
}

struct ScreenWatch::State {
    QRect region;
    std::vector<bool> learned;   // pixels (4 bytes each) left out of the comparison
    QByteArray rest;             // the last picture learned
    std::thread thread;
    std::atomic<bool> running{false};
    mutable std::mutex mutex;
    QList<qint64> changes;
    QList<ScreenWatch::Grab> grabs;
    int lightPixels = 0;
    std::atomic<qint64> firstLight{0};
};

ScreenWatch::ScreenWatch(const QRect& region) : m_state(std::make_unique<State>())
{
    m_state->region = region;
}

ScreenWatch::~ScreenWatch()
{
    if (m_state->running) stop();
}

void ScreenWatch::learn(int ms)
{
    Screen screen;
    const QRect region = m_state->region;
    QByteArray previous = screen.grab(region);
    const int width = region.width(), height = region.height();
    std::vector<bool> moved(size_t(width * height), false);
    const qint64 until = monotonicUs() + qint64(ms) * 1000;
    while (monotonicUs() < until) {
        const QByteArray now = screen.grab(region);
        if (now.size() == previous.size() && now.size() >= width * height * 4) {
            const auto* a = reinterpret_cast<const quint32*>(previous.constData());
            const auto* b = reinterpret_cast<const quint32*>(now.constData());
            for (qsizetype i = 0; i < qsizetype(width) * height; ++i)
                if (a[i] != b[i]) moved[size_t(i)] = true;
        }
        previous = now;
        sleepMs(3);
    }
    m_state->rest = previous;
    // What moved, with its neighbours: its own motion reaches a little past what was seen.
    constexpr int margin = 2;
    m_state->learned.assign(size_t(width * height), false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!moved[size_t(y * width + x)]) continue;
            for (int ny = std::max(0, y - margin); ny <= std::min(height - 1, y + margin); ++ny)
                for (int nx = std::max(0, x - margin); nx <= std::min(width - 1, x + margin); ++nx)
                    m_state->learned[size_t(ny * width + nx)] = true;
        }
}

int ScreenWatch::learnedPixels() const
{
    return int(std::count(m_state->learned.begin(), m_state->learned.end(), true));
}

bool ScreenWatch::waitForRest(int timeoutMs)
{
    const QByteArray& rest = m_state->rest;
    const qsizetype pixels = qsizetype(m_state->region.width()) * m_state->region.height();
    if (rest.size() < pixels * 4) return false;
    Screen screen;
    return waitFor([&] {
        const QByteArray now = screen.grab(m_state->region);
        if (now.size() != rest.size()) return false;
        const auto* a = reinterpret_cast<const quint32*>(rest.constData());
        const auto* b = reinterpret_cast<const quint32*>(now.constData());
        for (qsizetype i = 0; i < pixels; ++i)
            if (a[i] != b[i] && !m_state->learned[size_t(i)]) return false;
        return true;
    }, timeoutMs, 5);
}

void ScreenWatch::start(bool ignoreLearned)
{
    State* s = m_state.get();
    {
        std::lock_guard lock(s->mutex);
        s->changes.clear();
        s->grabs.clear();
    }
    s->firstLight = 0;
    if (s->learned.empty()) s->learned.assign(size_t(s->region.width() * s->region.height()), false);
    s->running = true;
    s->thread = std::thread([s, ignoreLearned] {
        Screen screen;
        const QRect region = s->region;
        const qsizetype pixels = qsizetype(region.width()) * region.height();
        QByteArray previous = screen.grab(region);
        while (s->running) {
            const qint64 asked = monotonicUs();
            const QByteArray now = screen.grab(region);
            const qint64 seen = monotonicUs();
            if (now.size() >= pixels * 4 && previous.size() == now.size()) {
                bool changed = false;
                const auto* a = reinterpret_cast<const quint32*>(previous.constData());
                const auto* b = reinterpret_cast<const quint32*>(now.constData());
                if (!ignoreLearned) {
                    changed = std::memcmp(now.constData(), previous.constData(), size_t(now.size())) != 0;
                } else {
                    for (qsizetype i = 0; i < pixels && !changed; ++i) changed = a[i] != b[i] && !s->learned[size_t(i)];
                }
                {
                    std::lock_guard lock(s->mutex);
                    if (changed) s->changes.append(seen);
                    s->grabs.append({asked, seen, changed});
                }
                if (changed && s->lightPixels > 0 && !s->firstLight) {
                    int light = 0;
                    for (qsizetype i = 0; i < pixels; ++i) {
                        const quint32 p = b[i];
                        if (!s->learned[size_t(i)] && (p & 0xff) >= 200 && ((p >> 8) & 0xff) >= 200
                            && ((p >> 16) & 0xff) >= 200)
                            ++light;
                    }
                    if (light >= s->lightPixels) s->firstLight = seen;
                }
            }
            previous = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

QList<qint64> ScreenWatch::stop()
{
    m_state->running = false;
    if (m_state->thread.joinable()) m_state->thread.join();
    return changes();
}

qint64 ScreenWatch::firstLight() const { return m_state->firstLight; }

void ScreenWatch::setLightPixels(int count) { m_state->lightPixels = count; }

QList<qint64> ScreenWatch::changes() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->changes;
}

QList<ScreenWatch::Grab> ScreenWatch::grabs() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->grabs;
}

// Targets

namespace {
QString figure(double value, const QString& unit) { return QString::number(value, 'f', 2) + unit; }
QString ratioOf(double orvane, std::optional<double> bare)
{
    return bare && *bare > 0 ? QString::number(orvane / *bare, 'f', 2) + QLatin1Char('x') : QString();
}
}

void Targets::check(const QString& what, double value, double limit, const QString& unit, bool atLeast,
                    std::optional<double> bare)
{
    const bool met = atLeast ? value >= limit : value <= limit;
    m_entries.append({what, figure(value, unit), (atLeast ? QStringLiteral(">= ") : QStringLiteral("<= ")) + figure(limit, unit),
                      met ? Entry::State::met : Entry::State::missed, bare ? figure(*bare, unit) : QString(),
                      ratioOf(value, bare)});
}

void Targets::compare(const QString& what, double orvane, double bare, const QString& unit, double ratio)
{
    // A bare figure of nothing sets no measure: the ratio is then the program's own figure.
    const double measured = orvane / (bare > 0 ? bare : 1);
    const bool met = measured <= ratio;
    m_entries.append({what, figure(orvane, unit), QStringLiteral("<= ") + QString::number(ratio, 'f', 2) + QStringLiteral("x bare"),
                      met ? Entry::State::met : Entry::State::missed, figure(bare, unit),
                      QString::number(measured, 'f', 2) + QLatin1Char('x')});
}

void Targets::fail(const QString& what) { m_entries.append({what, QString(), QString(), Entry::State::missed}); }

void Targets::note(const QString& what, const QString& value) { m_entries.append({what, value, QString(), Entry::State::note}); }

void Targets::note(const QString& what, double orvane, std::optional<double> bare, const QString& unit)
{
    m_entries.append({what, figure(orvane, unit), QString(), Entry::State::note, bare ? figure(*bare, unit) : QString(),
                      ratioOf(orvane, bare)});
}

void Targets::countRetry(const QString& what)
{
    ++m_retries[what];
    std::fprintf(stderr, "retrying: %s\n", qPrintable(what));
}

int Targets::report() const
{
    QList<Entry> entries = m_entries;
    for (auto it = m_retries.cbegin(); it != m_retries.cend(); ++it)
        entries.append({QStringLiteral("retried: ") + it.key(), QString::number(it.value()), QString(), Entry::State::note});
    std::printf("\ntargets\n");
    bool all = true;
    for (const Entry& e : std::as_const(entries)) {
        if (e.state == Entry::State::note) {
            std::printf("  %-7s %s: %s%s\n", "", qPrintable(e.what), qPrintable(e.value),
                        qPrintable(e.bare.isEmpty() ? QString() : QStringLiteral(" (bare window %1, %2)").arg(e.bare, e.ratio)));
            continue;
        }
        const bool met = e.state == Entry::State::met;
        const QString beside = e.bare.isEmpty() ? QString()
                                                : QStringLiteral(", bare window %1, %2").arg(e.bare, e.ratio);
        if (e.value.isEmpty()) std::printf("  %-7s %s\n", met ? "met" : "MISSED", qPrintable(e.what));
        else std::printf("  %-7s %s: %s%s (target %s)\n", met ? "met" : "MISSED", qPrintable(e.what), qPrintable(e.value),
                         qPrintable(beside), qPrintable(e.goal));
        all = all && met;
    }
    std::printf("%s\n", all ? "every target met" : "a target was missed");
    std::fflush(stdout);

    const QString summary = qEnvironmentVariable("ORVANE_BENCH_SUMMARY");
    if (!summary.isEmpty()) {
        QFile file(summary);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            // The program's name without its prefix and suffix: bench_MemoryBench is Memory.
            QString name = QCoreApplication::applicationName();
            for (const char* prefix : {"bench_", "benchmark_"})
                if (name.startsWith(QLatin1String(prefix))) name.remove(0, qsizetype(std::strlen(prefix)));
            for (const char* suffix : {"Benchmark", "Bench"})
                if (name.endsWith(QLatin1String(suffix))) name.chop(qsizetype(std::strlen(suffix)));
            const auto clean = [](QString text) { return text.replace(QLatin1Char('\t'), QLatin1Char(' ')); };
            for (const Entry& e : std::as_const(entries)) {
                const char* state = e.state == Entry::State::met ? "met" : e.state == Entry::State::missed ? "MISSED" : "note";
                const QStringList fields{name, QLatin1String(state), clean(e.what), clean(e.value), clean(e.bare),
                                         clean(e.ratio), clean(e.goal)};
                file.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
            }
        }
    }
    return all ? 0 : 1;
}

void printHeader(const char* title)
{
    std::printf("\n%-58s %12s %12s %8s\n", title, "bare", "orvane", "ratio");
    std::fflush(stdout);
}

void printRow(const QString& what, std::optional<double> bare, double orvane, int decimals)
{
    const QString b = bare ? QString::number(*bare, 'f', decimals) : QStringLiteral("-");
    const QString ratio = bare && *bare > 0 ? QString::number(orvane / *bare, 'f', 2) : QStringLiteral("-");
    std::printf("%-58s %12s %12s %8s\n", qPrintable(what), qPrintable(b), qPrintable(QString::number(orvane, 'f', decimals)),
                qPrintable(ratio));
    std::fflush(stdout);
}

// The bare window

namespace {
const char* const kBareFlag = "--bare";

QQuickView* bareView(const QString& qmlPath, QRect geometry)
{
    auto* view = new QQuickView;
    view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    view->setColor(Qt::white);
    view->setTitle(QStringLiteral("Bare Notch Baseline"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl::fromLocalFile(qmlPath));
    view->setGeometry(geometry);
    return view;
}

void logFrames(QQuickWindow* window, int log)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [log] {
        const QByteArray line = QByteArray::number(monotonicUs()) + '\n';
        if (::write(log, line.constData(), size_t(line.size())) < 0) return;
    }, Qt::DirectConnection);
}
}

bool isBareRequest(int argc, char** argv) { return argc > 2 && std::strcmp(argv[1], kBareFlag) == 0; }

int runBare(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QFile qml(dir.filePath(QStringLiteral("Bare.qml")));
    if (!qml.open(QIODevice::WriteOnly)) return 1;
    qml.write(R"(import QtQuick
Item {
    property bool open: false
    property int fps: -1
    Rectangle {
        objectName: "box"
        color: "black"
        x: (parent.width - width) / 2
        width: parent.open ? 380 : 188
        height: parent.open ? 174 : 32
        Behavior on width { NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
        Behavior on height { NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        id: mover
        color: "black"
        y: 40
        width: 20; height: 20
        visible: parent.fps >= 0
        NumberAnimation on x { from: 0; to: 600; duration: 2000; loops: Animation.Infinite; running: fps === 0 }
    }
    Timer {
        interval: fps > 0 ? 1000 / fps : 1000
        repeat: true
        running: fps > 0
        onTriggered: mover.x = (mover.x + 3) % 600
    }
})");
    qml.close();
    QFile second(dir.filePath(QStringLiteral("Second.qml")));
    if (!second.open(QIODevice::WriteOnly)) return 1;
    second.write("import QtQuick\nRectangle { color: \"#ececec\"; Rectangle { x: 20; y: 20; width: 100; height: 20; color: \"grey\" } }\n");
    second.close();

    const int log = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) return 1;
    QQuickView* view = bareView(qml.fileName(), QRect(444, 0, 624, 320));
    QQuickItem* root = view->rootObject();
    if (!root) return 1;
    logFrames(view, log);
    view->show();
    QList<QQuickView*> windows;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            const QByteArray& command = words.value(0);
            if (command == "toggle") {
                root->setProperty("open", !root->property("open").toBool());
            } else if (command == "animate") {
                root->setProperty("fps", words.value(1).toInt());
            } else if (command == "move") {
                view->setPosition(words.value(1).toInt(), words.value(2).toInt());
            } else if (command == "stop") {
                root->setProperty("fps", -1);
            } else if (command == "window") {
                QQuickView* window = bareView(second.fileName(), QRect(400 + 20 * int(windows.size()), 200, 620, 671));
                window->show();
                windows.append(window);
            } else if (command == "close" && !windows.isEmpty()) {
                windows.takeLast()->deleteLater();
            }
        }
    });
    const int status = app.exec();
    qDeleteAll(windows);
    delete view;
    return status;
}

BareWindow::BareWindow(const QString& frameLogPath) : m_frames(frameLogPath)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

BareWindow::~BareWindow() { stop(); }

bool BareWindow::start()
{
    m_exec = monotonicUs();
    m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kBareFlag), m_frames.path()});
    if (!m_process.waitForStarted(10000)) return false;
    QList<qint64> first;
    if (!waitFor([&] { return !(first = m_frames.fresh()).isEmpty(); }, 30000)) return false;
    m_firstFrame = first.first();
    return true;
}

void BareWindow::send(const QByteArray& command)
{
    m_process.write(command + '\n');
    m_process.waitForBytesWritten(1000);
}

qint64 BareWindow::pid() const { return m_process.processId(); }

void BareWindow::stop()
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(2000);
}

// Orvane

const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");

QRect panelRegion() { return QRect(444, 0, 624, 320); }

Orvane::Orvane(const QByteArray& preferences)
    : m_frames(QDir(m_home.path()).filePath(QStringLiteral("frames.log")))
{
    QDir(m_home.path()).mkpath(QStringLiteral(".config"));
    QFile file(QDir(m_home.path()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json")));
    if (file.open(QIODevice::WriteOnly)) file.write(preferences);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));   // the program picks X11 itself
    env.remove(QStringLiteral("ORVANE_CLOCK"));      // the real clock
    env.insert(QStringLiteral("ORVANE_PLATFORM"), QStringLiteral("simulated"));
    env.insert(QStringLiteral("ORVANE_SIMULATOR_CONTROL"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVANE_HOME"), m_home.path());
    env.insert(QStringLiteral("ORVANE_SIM_SCREENS"), kScreens);
    env.insert(QStringLiteral("ORVANE_FRAME_LOG"), m_frames.path());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

Orvane::~Orvane() { stop(); }

bool Orvane::start(double* execToPingMs)
{
    // The helper is started by the bus: it takes the run's settings from the bus's activation environment.
    QMap<QString, QString> activation;
    const QProcessEnvironment env = m_process.processEnvironment();
    for (const char* key : {"ORVANE_PLATFORM", "ORVANE_SIMULATOR_CONTROL", "ORVANE_HOME"})
        activation.insert(QString::fromLatin1(key), env.value(QString::fromLatin1(key)));
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("/org/freedesktop/DBus"),
                                                         QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("UpdateActivationEnvironment"));
    update << QVariant::fromValue(activation);
    QDBusConnection::sessionBus().call(update);

    const QString binary = qEnvironmentVariable("ORVANE_BENCH_BINARY");
    if (binary.isEmpty()) {
        std::fprintf(stderr, "ORVANE_BENCH_BINARY names no program to start\n");
        return false;
    }
    m_control = std::make_unique<QDBusInterface>(QStringLiteral("com.pruvelkaston.Orvane.Simulator"),
                                                 QStringLiteral("/Simulator"),
                                                 QStringLiteral("com.pruvelkaston.Orvane.Simulator"));
    m_control->setTimeout(60000);
    const qint64 exec = monotonicUs();
    m_process.start(binary, {});
    if (!m_process.waitForStarted(10000)) return false;
    // The control's name is awaited from the bus's own notice, so that no stream of calls
    // competes with the start it measures; once the name is there, Ping answers when the
    // launch has finished.
    const QString service = QStringLiteral("com.pruvelkaston.Orvane.Simulator");
    QDBusServiceWatcher watcher(service, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForRegistration);
    bool registered = false;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, [&registered] { registered = true; });
    const auto running = [&] { return m_process.state() != QProcess::NotRunning; };
    registered = QDBusConnection::sessionBus().interface()->isServiceRegistered(service);
    if (!waitFor([&] { return registered || !running(); }, 60000, 1) || !running()) return false;
    const QDBusMessage ping = QDBusMessage::createMethodCall(service, QStringLiteral("/Simulator"), service,
                                                            QStringLiteral("Ping"));
    const bool answered = waitFor([&] {
        return running() && QDBusConnection::sessionBus().call(ping, QDBus::Block, 60000).type()
                                 == QDBusMessage::ReplyMessage;
    }, 60000, 5);
    if (!answered) return false;
    if (execToPingMs) *execToPingMs = double(monotonicUs() - exec) / 1000;
    return true;
}

bool Orvane::waitForNotch(int timeoutMs)
{
    const bool controllers = waitFor([&] { return !state().value(QStringLiteral("notches")).toArray().isEmpty(); },
                                     timeoutMs, 20);
    return controllers && waitFor([&] { return !m_frames.fresh().isEmpty(); }, timeoutMs, 5);
}

QDBusMessage Orvane::call(const QString& method, const QVariantList& args)
{
    return m_control->callWithArgumentList(QDBus::Block, method, args);
}

bool Orvane::ok(const QString& method, const QVariantList& args)
{
    const QDBusMessage reply = call(method, args);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(method), qPrintable(reply.errorMessage()));
    return false;
}

QJsonObject Orvane::state()
{
    const QDBusMessage reply = call(QStringLiteral("State"));
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    return QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).object();
}

qint64 Orvane::pid() const { return m_process.processId(); }

int Orvane::shownWindows()
{
    int shown = 0;
    for (const QJsonValue& w : state().value(QStringLiteral("windows")).toArray())
        if (w.toObject().value(QStringLiteral("visible")).toBool()) ++shown;
    return shown;
}

void Orvane::stop()
{
    if (m_process.state() == QProcess::NotRunning) return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(10000)) m_process.kill();
    m_process.waitForFinished(2000);
}

QString coverBase64()
{
    QImage cover(300, 300, QImage::Format_RGB32);
    QPainter painter(&cover);
    painter.fillRect(0, 0, 300, 150, QColor(0xd0, 0x40, 0x30));
    painter.fillRect(0, 150, 300, 150, QColor(0x20, 0x50, 0xc0));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

QString nowPlaying(bool playing)
{
    const QJsonObject track{{"bundleIdentifier", "com.apple.Music"},
                            {"title", "Short"},
                            {"artist", "Band"},
                            {"album", "Album"},
                            {"duration", 240.0},
                            {"elapsed", 30.0},
                            {"rate", 1.0},   // the playback rate; paused is "playing": false
                            {"playing", playing},
                            {"artwork", coverBase64()}};
    return QString::fromUtf8(QJsonDocument(track).toJson(QJsonDocument::Compact));
}

} // namespace Bench
