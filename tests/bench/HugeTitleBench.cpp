// How long the interface takes to answer while a player on the session bus sends
// titles of 10 MB. The whole application runs in this process on the simulated
// platform, except its player links, which follow the real session bus; Spotify
// is the chosen source and the notch is open on its media player, so every title
// travels the links, the model and the views. A second process plays Spotify.
//
// A thread asks the main thread for a turn every 5 ms; how long each ask waits is
// how long the interface would have kept a click waiting. The titles come in three
// spells, each after a spell of the same length with none, so that what else runs
// on the machine weighs on both alike. Printed: the waits in the quiet spells and
// in the spells of titles, whole and without the time the main thread stood ready
// for a processor (the machine's load, from the kernel's scheduler statistics), the
// main thread's own processor time in each (the work the titles cost, whatever the
// machine's load), and the time until the last title is shown. Fails (exit 1) when
// the titles' worst wait, the load's share out, exceeds the quiet spells' worst by
// more than the target, or when the main thread's work per title does. A
// spell's last title the links did not bring is said again, counted and reported.
//
//   HugeTitleBench             the benchmark (needs DISPLAY and a session bus)
//   HugeTitleBench --player    the player: on "go N" on stdin sends N titles, one every
//                              250 ms, then prints "done"; on "again" sends the
//                              current one once more
#include "Orvane/App/AppEngine.h"
#include "Orvane/App/AppMain.h"
#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Platform/Platform.h"
#include "Platform/Players/Players.h"
#include "Shared/OutsideText.h"
#include "bench/BenchSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <time.h>

#include <unistd.h>

namespace {
constexpr double targetMs = 100;
constexpr qsizetype titleLength = 10'000'000;
constexpr int spells = 3;
constexpr int titlesPerSpell = 7;
constexpr int titles = spells * titlesPerSpell;
constexpr int titleIntervalMs = 250;
const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// "Title <n> " and letters up to 10 MB; the letters are made once.
QString title(int number)
{
    static const QString letters = [] {
        QString text(titleLength, Qt::Uninitialized);
        for (qsizetype i = 0; i < titleLength; ++i) text[i] = QChar(char16_t(u'a' + i % 26));
        return text;
    }();
    const QString head = QStringLiteral("Title %1 ").arg(number);
    return head + letters.left(titleLength - head.size());
}

// Spotify as MPRIS shows it, with titles of 10 MB.
class HugePlayer final : public QDBusVirtualObject {
public:
    QString current = title(0);
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("GetAll")) {
            const bool player = message.arguments().value(0).toString().endsWith(QLatin1String("Player"));
            connection.send(message.createReply(player ? QVariant(properties()) : QVariant(QVariantMap{{"Identity", "Spotify"}})));
        } else if (message.isReplyRequired()) {
            connection.send(message.createReply());
        }
        return true;
    }
    QVariantMap properties() const
    {
        return {{"PlaybackStatus", "Playing"}, {"LoopStatus", "None"}, {"Shuffle", false}, {"Position", qlonglong(0)},
                {"Metadata", QVariantMap{{"xesam:title", current}, {"xesam:artist", QStringList{"Artist"}},
                                         {"xesam:album", "Album"}, {"mpris:length", qlonglong(200'000'000)}}}};
    }
};

int runPlayer(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    HugePlayer player;
    if (!bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player) || !bus.registerService(spotify))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    int sent = 0;
    int until = 0;
    const auto announce = [&] {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << player.properties() << QStringList();
        bus.send(signal);
    };
    QTimer next;
    next.setInterval(titleIntervalMs);
    QObject::connect(&next, &QTimer::timeout, [&] {
        player.current = title(++sent);
        announce();
        if (sent >= until) {
            next.stop();
            std::printf("done\n");
            std::fflush(stdout);
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64];
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit();   // the benchmark ended
            return;
        }
        const QList<QByteArray> words = QByteArray(line).trimmed().split(' ');
        if (words.value(0) == "go") {
            until = sent + std::max(1, words.value(1).toInt());
            next.start();
        } else if (words.value(0) == "again") {
            announce();
        }
    });
    return app.exec();
}

// Waits in the event loop, asleep between events, so that the wait itself takes no
// processor from the interface it measures.
bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void rest(int ms)
{
    waitFor([] { return false; }, ms);
}

// The calling thread's own processor time in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// How long the main thread has waited for a processor while ready to run, in
// milliseconds: the share of a wait that is the machine's load, not its own work.
double runQueueMs(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(thread));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return 0;
    // "<on a processor> <waiting for one> <slices>", in nanoseconds.
    unsigned long long running = 0, waiting = 0;
    if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2) return 0;
    return double(waiting) / 1e6;
}

// Asks the main thread for a turn every 5 ms from a thread of its own, and keeps
// how long each ask waited, and of that the time the main thread was ready but
// given no processor.
class Probe {
public:
    struct Wait {
        double ms;
        double loadMs;
        double ownMs() const { return std::max(0.0, ms - loadMs); }
    };
    void start()
    {
        m_waits.clear();
        m_running = true;
        m_thread = std::thread([this] {
            while (m_running) {
                const qint64 asked = m_clock.nsecsElapsed();
                const double queued = runQueueMs(m_main);
                QMetaObject::invokeMethod(qApp, [this, asked, queued] {
                    m_waits.append({double(m_clock.nsecsElapsed() - asked) / 1e6, runQueueMs(m_main) - queued});
                }, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    QList<Wait> stop()
    {
        m_running = false;
        m_thread.join();
        QCoreApplication::processEvents();   // the asks still on their way
        return m_waits;
    }
    Probe() { m_clock.start(); }

private:
    QElapsedTimer m_clock;
    const pid_t m_main = ::gettid();   // made on the main thread
    std::atomic_bool m_running{false};
    std::thread m_thread;
    QList<Wait> m_waits;   // main thread only
};

// The waits, sorted, whole or with the machine's share taken out.
QList<double> sorted(const QList<Probe::Wait>& waits, bool own)
{
    QList<double> values;
    for (const Probe::Wait& w : waits) values.append(own ? w.ownMs() : w.ms);
    std::sort(values.begin(), values.end());
    return values;
}

double at(const QList<double>& sorted, double fraction)
{
    if (sorted.isEmpty()) return 0;
    return sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(sorted.size() * fraction)));
}

void print(const char* what, const QList<double>& waits)
{
    std::printf("%s: %lld answers, median %.1f ms, p99 %.1f ms, max %.1f ms\n", what, qsizetype(waits.size()) * 1LL,
                at(waits, 0.5), at(waits, 0.99), waits.isEmpty() ? 0.0 : waits.last());
}
}

int main(int argc, char* argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--player") return runPlayer(argc, argv);

    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QFile preferences(QDir(home.path()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json")));
    if (!preferences.open(QIODevice::WriteOnly)) return 2;
    // Past onboarding, Spotify as the source.
    preferences.write(R"({"isFirstLaunch": false, "musicApp": "spotify", "automaticMusicApp": false})");
    preferences.close();
    qputenv("ORVANE_HOME", home.path().toUtf8());
    qputenv("ORVANE_PLATFORM", "simulated");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    StringCatalogue::install();
    // The player links follow the real bus; everything else is simulated.
    Platform::current().set<Players>(std::make_unique<MprisPlayers>(QDBusConnection::sessionBus()));
    AppEngine::qml();
    AppMain appMain;

    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--player")});
    if (!player.waitForStarted(10000)) {
        std::fprintf(stderr, "the player did not start\n");
        return 1;
    }
    MediaManager& media = MediaManager::shared();
    Bench::Targets targets;
    const QString first = OutsideText::shown(title(0)), last = OutsideText::shown(title(titles));
    NotchController* notch = nullptr;
    int asked = 0;
    // The links read a new player once, with a short timeout that a loaded machine can
    // miss for a reply of 10 MB; the player then says its title again.
    const auto firstShown = targets.retry<bool>(QStringLiteral("the player's first title, said again"), 4,
                                                [&]() -> std::optional<bool> {
        if (asked++ > 0) player.write("again\n");
        if (!waitFor([&] {
                notch = NotchCoordinator::shared().controller(std::nullopt, false);
                return notch && media.currentTrack().title == first;
            }, 15000))
            return std::nullopt;
        return true;
    });
    if (!firstShown) {
        std::fprintf(stderr, "the player's first title did not reach the model\n");
        return 1;
    }
    // Open on the media player, so the views lay the titles out; then let it come to rest.
    notch->setExpanded(true, false, false);
    if (!waitFor([notch] { return notch->isExpanded(); }, 10000)) {
        std::fprintf(stderr, "the notch did not open\n");
        return 1;
    }
    rest(3000);

    // Quiet spells and spells of titles in turn, each as long as its titles take to come.
    constexpr int spellMs = titlesPerSpell * titleIntervalMs;
    // The titles the spells end on, made before anything is measured: making one is work of its own.
    QStringList spellLasts;
    for (int spell = 0; spell < spells; ++spell) spellLasts.append(OutsideText::shown(title((spell + 1) * titlesPerSpell)));
    Probe probe;
    QList<Probe::Wait> quiet, busy;
    double quietCpuMs = 0, busyCpuMs = 0;
    bool sent = true;
    for (int spell = 0; spell < spells && sent; ++spell) {
        double cpu = threadCpuMs();
        probe.start();
        rest(spellMs);
        quiet += probe.stop();
        quietCpuMs += threadCpuMs() - cpu;

        cpu = threadCpuMs();
        probe.start();
        player.write(QByteArray("go ") + QByteArray::number(titlesPerSpell) + '\n');
        sent = waitFor([&] { return player.canReadLine() && player.readLine().trimmed() == "done"; }, 120000);
        // The spell's last title on its way through the links and the views; a title the
        // loaded machine's links dropped is said again.
        const QString& spellLast = spellLasts.at(spell);
        sent = sent && targets.retry<bool>(QStringLiteral("a spell's last title, said again"), 4, [&]() -> std::optional<bool> {
            if (media.currentTrack().title != spellLast && !waitFor([&] { return media.currentTrack().title == spellLast; }, 15000)) {
                player.write("again\n");
                return std::nullopt;
            }
            return true;
        }).has_value();
        busy += probe.stop();
        busyCpuMs += threadCpuMs() - cpu;
    }
    QElapsedTimer sinceLast;
    sinceLast.start();
    const bool shown = sent && waitFor([&] { return media.currentTrack().title == last; }, 60000);
    const qint64 lastShownMs = sinceLast.elapsed();
    player.closeWriteChannel();
    player.waitForFinished(5000);

    print("quiet spells (baseline)", sorted(quiet, false));
    print(qPrintable(QStringLiteral("while a player sends %1 titles of 10 MB, one every %2 ms").arg(titles).arg(titleIntervalMs)),
          sorted(busy, false));
    print("quiet spells, the machine's share of each wait taken out", sorted(quiet, true));
    print("titles, the machine's share of each wait taken out", sorted(busy, true));
    if (!shown) {
        std::fprintf(stderr, "the last title never reached the model\n");
        return 1;
    }
    std::printf("the last title shown %lld ms after the last spell (its first %lld characters)\n", lastShownMs * 1LL,
                qsizetype(media.currentTrack().title.size()) * 1LL);
    std::printf("the main thread's own processor time: %.0f ms in the quiet spells, %.0f ms in the spells of titles\n",
                quietCpuMs, busyCpuMs);
    const auto worst = [](const QList<double>& values) { return values.isEmpty() ? 0.0 : values.last(); };
    // The quiet spells stand for the bare window: the same process and machine without the
    // titles. A wait is held to the target without the time the main thread stood ready
    // for a processor the machine's load gave elsewhere: that share stretches the quiet
    // spells too, and is no work of the interface.
    const double worstQuiet = worst(sorted(quiet, true)), worstBusy = worst(sorted(busy, true));
    targets.check(QStringLiteral("worst wait while the titles come, the machine's share out (bare: the quiet spells')"),
                  worstBusy, worstQuiet + targetMs, QStringLiteral(" ms"), false, worstQuiet);
    targets.check(QStringLiteral("the main thread's work per title"), std::max(0.0, busyCpuMs - quietCpuMs) / titles,
                  targetMs, QStringLiteral(" ms"));
    targets.note(QStringLiteral("worst wait while the titles come, whole (bare: the quiet spells')"),
                 worst(sorted(busy, false)), worst(sorted(quiet, false)), QStringLiteral(" ms"));
    targets.note(QStringLiteral("the main thread's processor time (bare: the quiet spells')"), busyCpuMs, quietCpuMs,
                 QStringLiteral(" ms"));
    targets.note(QStringLiteral("the last title shown after the last spell"), double(lastShownMs), std::nullopt,
                 QStringLiteral(" ms"));
    return targets.report();
}
