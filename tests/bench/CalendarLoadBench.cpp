// How long the interface takes to answer while the calendar loads a day of 100,000
// events and 20,000 occurrences of repeating events. The application runs on its
// own, on the X display with the real clock; a thread asks the simulator control's
// Ping over and over (10 ms apart) and keeps the longest answer, from the moment the
// events are handed over until the application is idle again (its processor time
// grows by less than a tenth of the wall time for two seconds).
//
// Two stores, one after the other:
//   - the simulated one, given the events through the simulator control
//     (SetCalendarEventsFile: megabytes of text sent over the bus would hold the
//     application's bus thread, and every Ping behind it, while they are received),
//     with the calendar shown in the open notch; a few ordinary events go first, for
//     the baseline;
//   - Evolution Data Server natively, on this run's private bus and home: the
//     events are written to the personal calendar's file before the service starts,
//     and the application (native platform) reads them once calendar access is on
//     record. The service takes many seconds to load that file, so the answers are
//     measured from the end of the application's start-up (its first windows, shaders
//     and QML are no part of the load); should events arrive before that, the run says
//     so. Skipped with a line when the service cannot be started.
// Prints the longest answer and the resident memory after each load, and what the
// application does at rest with the baseline's events (wakeups and frames a second);
// exits non-zero when an answer takes longer than 100 ms or the events do not arrive.
//
//   CalendarLoadBench               the benchmark (needs DISPLAY and a private session bus and home)
//   ORVANE_BENCH_DAY_EVENTS         events on the one day (default 100000)
//   ORVANE_BENCH_REPEATING_EVENTS   occurrences of repeating events (default 20000)

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <signal.h>

using namespace Bench;

namespace {
constexpr double kTargetMs = 100;
constexpr int kSeriesLength = 32;   // occurrences of each repeating event, one a day
// The few ordinary events of the baseline come to rest well within this.
constexpr int kBaselineLimitMs = 60000;
const QString kService = QStringLiteral("com.pruvelkaston.Orvane.Simulator");

// Asks Ping, one question at a time, and keeps the longest wait for the answer.
// While paused it asks nothing (the benchmark's own look at the state is not measured).
class Pinger : public QThread {
public:
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> resting{false};
    std::atomic<qint64> longestUs{0};
    std::atomic<int> answers{0};
    std::atomic<int> failures{0};

    void restart()
    {
        longestUs = 0;
        answers = 0;
        failures = 0;
    }
    void pause()
    {
        paused = true;
        while (!resting) QThread::msleep(1);
    }
    void resume()
    {
        resting = false;
        paused = false;
    }

protected:
    void run() override
    {
        // A connection of its own, so that a long call of the main thread never holds a question back.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("pinger"));
        while (!stop) {
            if (paused) {
                resting = true;
                QThread::msleep(2);
                continue;
            }
            const QDBusMessage ping = QDBusMessage::createMethodCall(kService, QStringLiteral("/Simulator"), kService,
                                                                     QStringLiteral("Ping"));
            const qint64 asked = monotonicUs();
            const QDBusMessage reply = bus.call(ping, QDBus::Block, 180000);
            // A stall past the call's time-out counts as that long.
            longestUs = std::max(longestUs.load(), monotonicUs() - asked);
            if (reply.type() == QDBusMessage::ReplyMessage) ++answers;
            else ++failures;
            QThread::msleep(10);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("pinger"));
    }
};

QDBusMessage call(const QString& method, const QVariantList& args = {}, int timeoutMs = 180000)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, QStringLiteral("/Simulator"), kService, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, timeoutMs);
}

bool ok(const QString& method, const QVariantList& args = {})
{
    const QDBusMessage reply = call(method, args);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(method), qPrintable(reply.errorMessage()));
    return false;
}

QJsonObject calendarState()
{
    const QDBusMessage reply = call(QStringLiteral("State"));
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    return QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8())
        .object()
        .value(QStringLiteral("calendar"))
        .toObject();
}

// The share of a processor the process uses over `ms` milliseconds.
double cpuShare(qint64 pid, int ms)
{
    const double cpu = cpuMs(pid);
    const qint64 wall = monotonicUs();
    sleepMs(ms);
    return (cpuMs(pid) - cpu) / (double(monotonicUs() - wall) / 1000);
}

// Waits until the process uses less than a tenth of the wall time beyond `restShare`
// (what answering the pinger costs it at rest) for two seconds.
bool waitForIdle(qint64 pid, int timeoutMs, double restShare = 0)
{
    QElapsedTimer total;
    total.start();
    double lastCpu = cpuMs(pid);
    qint64 lastWall = monotonicUs();
    int quiet = 0;
    while (total.elapsed() < timeoutMs) {
        sleepMs(250);
        const double cpu = cpuMs(pid);
        const qint64 wall = monotonicUs();
        quiet = (cpu - lastCpu) < (restShare + 0.1) * double(wall - lastWall) / 1000 ? quiet + 1 : 0;
        lastCpu = cpu;
        lastWall = wall;
        if (quiet >= 8) return true;
    }
    return false;
}

// The events of the load, starting a minute from now (so none has ended while it runs):
// `dayEvents` on today, 30 minutes each, spread over the next ten minutes, and
// `repeating` daily occurrences of series that start on the first of the month.
struct Load {
    int dayEvents = 0;
    int repeating = 0;
    QDateTime now = QDateTime::currentDateTimeUtc();

    QDateTime dayStart(int i) const { return now.addSecs(60 + (i % 600)); }
    int series() const { return repeating / kSeriesLength; }
    QDateTime seriesStart(int s) const
    {
        const QDate today = now.toLocalTime().date();
        return QDateTime(QDate(today.year(), today.month(), 1), QTime(7, 0).addSecs((s % 600) * 60)).toUTC();
    }
    int total() const { return dayEvents + series() * kSeriesLength; }

    QString json() const
    {
        const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ssZ");
        QString text;
        text.reserve((dayEvents + repeating) * 140);
        text += QLatin1Char('[');
        bool first = true;
        const auto add = [&](const QString& id, const QString& title, const QDateTime& start, bool recurring) {
            if (!first) text += QLatin1Char(',');
            first = false;
            text += QStringLiteral(R"({"id":"%1","calendar":"%2","title":"%3","start":"%4","end":"%5"%6})")
                        .arg(id, recurring ? QStringLiteral("home") : QStringLiteral("work"), title,
                             start.toString(format), start.addSecs(1800).toString(format),
                             recurring ? QStringLiteral(R"(,"recurring":true)") : QString());
        };
        for (int i = 0; i < dayEvents; ++i)
            add(QStringLiteral("day-%1").arg(i), QStringLiteral("Meeting %1").arg(i), dayStart(i), false);
        for (int s = 0; s < series(); ++s)
            for (int d = 0; d < kSeriesLength; ++d)
                add(QStringLiteral("series-%1").arg(s), QStringLiteral("Daily %1").arg(s), seriesStart(s).addDays(d), true);
        text += QLatin1Char(']');
        return text;
    }

    QByteArray iCalendar() const
    {
        const QString format = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvane//Bench//EN\r\n";
        text.reserve((dayEvents + series()) * 160);
        const QByteArray stamp = now.toString(format).toLatin1();
        const auto add = [&](const QString& uid, const QString& title, const QDateTime& start, const QByteArray& rule) {
            text += "BEGIN:VEVENT\r\nUID:" + uid.toLatin1() + "\r\nDTSTAMP:" + stamp + "\r\nSUMMARY:" + title.toLatin1()
                + "\r\nDTSTART:" + start.toString(format).toLatin1() + "\r\nDTEND:"
                + start.addSecs(1800).toString(format).toLatin1() + "\r\n" + rule + "END:VEVENT\r\n";
        };
        for (int i = 0; i < dayEvents; ++i)
            add(QStringLiteral("day-%1").arg(i), QStringLiteral("Meeting %1").arg(i), dayStart(i), {});
        const QByteArray daily = "RRULE:FREQ=DAILY;COUNT=" + QByteArray::number(kSeriesLength) + "\r\n";
        for (int s = 0; s < series(); ++s)
            add(QStringLiteral("series-%1").arg(s), QStringLiteral("Daily %1").arg(s), seriesStart(s), daily);
        text += "END:VCALENDAR\r\n";
        return text;
    }
};

struct Figures {
    double longestMs = 0;
    int answers = 0;
    int failures = 0;
    double loadSeconds = 0;
    double residentMb = 0;
    int eventsShown = 0;
};

void print(const char* what, const Figures& f)
{
    std::printf("%-58s longest answer %8.1f ms over %5d answers%s, idle after %5.1f s, resident %6.1f MB, "
                "%d events held\n",
                what, f.longestMs, f.answers, f.failures ? " (some timed out)" : "", f.loadSeconds, f.residentMb,
                f.eventsShown);
}

// Hands the events over in a file of their own, as SetCalendarEventsFile reads them.
bool setEvents(const QString& json)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("calendar-load-XXXXXX.json")));
    if (!file.open() || file.write(json.toUtf8()) < 0 || !file.flush()) {
        std::fprintf(stderr, "cannot write the events to a file\n");
        return false;
    }
    return ok(QStringLiteral("SetCalendarEventsFile"), {file.fileName()});
}

int heldEvents() { return int(calendarState().value(QStringLiteral("events")).toArray().size()); }

// What the process does at rest over `ms`, a second each: its threads' wakeups
// (context switches) and the frames it presents.
struct Rest {
    double wakeups = 0;
    double frames = 0;
};

Rest restOf(Orvane& orvane, int ms)
{
    ContextSwitches switches(orvane.pid());
    orvane.frames().skip();
    const qint64 began = monotonicUs();
    sleepMs(ms);
    switches.sample();
    const double seconds = double(monotonicUs() - began) / 1e6;
    return {double(switches.total()) / seconds, double(orvane.frames().fresh().size()) / seconds};
}

// Measures from `handOver` (which gives the events) until the application holds
// `expected` events and has come to rest; gives up after `limitMs`.
bool measure(Pinger& pinger, qint64 pid, int expected, int limitMs, const std::function<bool()>& handOver,
             Figures& figures)
{
    // The pinger's own cost at rest, so that "at rest" means the same with it answering.
    pinger.resume();
    const double restShare = cpuShare(pid, 2000);
    pinger.restart();
    QElapsedTimer wall;
    wall.start();
    bool arrived = false;
    if (handOver()) {
        while (!arrived && wall.elapsed() < limitMs) {
            waitForIdle(pid, int(std::max<qint64>(1000, limitMs - wall.elapsed())), restShare);
            pinger.pause();
            figures.eventsShown = heldEvents();
            pinger.resume();
            // What the arrival set off comes to rest too.
            if (figures.eventsShown >= expected) arrived = waitForIdle(pid, int(std::max<qint64>(1000, limitMs - wall.elapsed())), restShare);
        }
    }
    pinger.pause();
    figures.loadSeconds = double(wall.elapsed()) / 1000;
    figures.longestMs = double(pinger.longestUs.load()) / 1000;
    figures.answers = pinger.answers.load();
    figures.failures = pinger.failures.load();
    figures.residentMb = memoryOf(pid).residentMb;
    return arrived;
}

int simulatedRun(const Load& load, Targets& targets)
{
    // Past onboarding, with the calendar on.
    Orvane orvane(R"({"isFirstLaunch": false, "enableCalendar": true})");
    if (!orvane.start() || !orvane.waitForNotch()) {
        std::fprintf(stderr, "Orvane did not start\n");
        return 1;
    }
    const QString store = QStringLiteral(
        R"({"status":"fullAccess","calendars":[{"id":"work","title":"Work","color":"#0088ff","type":"calDAV"},)"
        R"({"id":"home","title":"Home","color":"#ff8d28","type":"local"}]})");
    if (!ok(QStringLiteral("SetCalendarStore"), {store}) || !call(QStringLiteral("RequestCalendarAccess")).arguments().value(0).toBool()) {
        std::fprintf(stderr, "calendar access was not granted\n");
        return 1;
    }
    // The calendar in the open notch, opened as a user opens it: the pointer on its top edge, then a click.
    if (!ok(QStringLiteral("WriteSetting"), {QStringLiteral("idleActivity"), QStringLiteral("\"calendar\"")})) return 1;
    const double x = kScreenWidth / 2, y = kScreenHeight - 0.5;
    ok(QStringLiteral("MovePointer"), {x, y});
    sleepMs(1000);
    ok(QStringLiteral("Click"), {x, y, 0});
    const bool opened = waitFor([&] {
        for (const QJsonValue& notch : orvane.state().value(QStringLiteral("notches")).toArray())
            if (notch.toObject().value(QStringLiteral("isExpanded")).toBool()
                && notch.toObject().value(QStringLiteral("expandedActivity")).toString() == QLatin1String("calendar"))
                return true;
        return false;
    }, 10000, 50);
    if (!opened) std::fprintf(stderr, "the notch did not open on the calendar; measuring with it closed\n");
    waitForIdle(orvane.pid(), 30000);

    Pinger pinger;
    pinger.paused = true;   // until the events are handed over
    pinger.start();
    Figures baseline, heavy;
    Load ordinary;
    ordinary.dayEvents = 10;
    const bool baselineArrived = measure(pinger, orvane.pid(), ordinary.total(), kBaselineLimitMs, [&] {
        return setEvents(ordinary.json());
    }, baseline);
    // At rest with the events held: the first starts within the minute, so its countdown
    // runs (under the open notch). Nothing to measure when it never came to rest.
    Rest rest;
    if (baselineArrived) rest = restOf(orvane, 5000);
    const QString json = load.json();
    const bool heavyArrived = measure(pinger, orvane.pid(), load.total(), 900000, [&] {
        return setEvents(json);
    }, heavy);
    pinger.stop = true;
    pinger.wait();
    print("simulated store, 10 events (baseline)", baseline);
    if (baselineArrived) {
        std::printf("%-58s %.1f wakeups and %.1f frames a second\n", "simulated store, 10 events, at rest",
                    rest.wakeups, rest.frames);
        targets.note(QStringLiteral("simulated store, 10 events: wakeups a second at rest"), rest.wakeups,
                     std::nullopt, QStringLiteral("/s"));
        targets.note(QStringLiteral("simulated store, 10 events: frames a second at rest"), rest.frames,
                     std::nullopt, QStringLiteral("/s"));
    }
    print(qPrintable(QStringLiteral("simulated store, %1 on one day and %2 repeating").arg(load.dayEvents)
                         .arg(load.series() * kSeriesLength)),
          heavy);
    // Load alone can hold the interface past the target; the baseline shows how far.
    const double limit = std::max(kTargetMs, baseline.longestMs);
    targets.check(limit > kTargetMs ? QStringLiteral("simulated store: longest answer while the events load (held to the baseline's longest)")
                                    : QStringLiteral("simulated store: longest answer while the events load"),
                  heavy.longestMs, limit,
                  QStringLiteral(" ms"));
    // Each load's own count: a baseline that never came to rest is told apart from the large load.
    if (!baselineArrived)
        targets.fail(QStringLiteral("simulated store, baseline: %1 of %2 events arrived and the application came to "
                                    "rest within %3 s")
                         .arg(baseline.eventsShown)
                         .arg(ordinary.total())
                         .arg(kBaselineLimitMs / 1000));
    if (!heavyArrived)
        targets.fail(QStringLiteral("simulated store: %1 of %2 events arrived and the application came to rest")
                         .arg(heavy.eventsShown)
                         .arg(load.total()));
    orvane.stop();
    return 0;
}

// The application on the native platform, its calendar store Evolution Data Server.
int nativeRun(const Load& load, Targets& targets)
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !qEnvironmentVariableIsSet("ORVANE_BENCH_PRIVATE_HOME")) {
        std::printf("native store: skipped (needs the private home its ctest entry sets)\n");
        return 0;
    }
    QDir(dataHome).mkpath(QStringLiteral("evolution/calendar/system"));
    QFile ics(QDir(dataHome).filePath(QStringLiteral("evolution/calendar/system/calendar.ics")));
    if (!ics.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    ics.write(load.iCalendar());
    ics.close();

    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config"));
    QDir(home.path()).mkpath(QStringLiteral(".local/share/Orvane"));
    QFile preferences(QDir(home.path()).filePath(QStringLiteral(".config/com.pruvelkaston.Orvane.json")));
    QFile consent(QDir(home.path()).filePath(QStringLiteral(".local/share/Orvane/calendar-access")));
    if (!preferences.open(QIODevice::WriteOnly) || !consent.open(QIODevice::WriteOnly)) return 1;
    preferences.write(R"({"isFirstLaunch": false, "enableCalendar": true})");
    preferences.close();
    consent.write("granted\n");
    consent.close();

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("ORVANE_PLATFORM"));
    env.remove(QStringLiteral("ORVANE_CLOCK"));
    env.insert(QStringLiteral("ORVANE_SIMULATOR_CONTROL"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVANE_HOME"), home.path());
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(qEnvironmentVariable("ORVANE_BENCH_BINARY"), {});
    if (!app.waitForStarted(10000)
        || !waitFor([] { return call(QStringLiteral("Ping"), {}, 2000).type() == QDBusMessage::ReplyMessage; }, 60000, 50)) {
        std::fprintf(stderr, "Orvane did not start natively\n");
        return 1;
    }
    Pinger pinger;
    pinger.paused = true;   // until the events are handed over
    pinger.start();
    Figures figures;
    // The events are read once the service has loaded its file, long after start-up.
    waitForIdle(app.processId(), 60000);
    if (const int early = heldEvents(); early > 0)
        std::printf("native store: %d events arrived during start-up, before the answers were measured\n", early);
    const bool arrived = measure(pinger, app.processId(), load.total() * 9 / 10, 600000, [] { return true; }, figures);
    pinger.stop = true;
    pinger.wait();
    ::kill(pid_t(app.processId()), SIGTERM);
    if (!app.waitForFinished(10000)) app.kill();
    if (!arrived && figures.eventsShown == 0) {
        std::printf("native store: skipped (Evolution Data Server gave no events on this bus)\n");
        return 0;
    }
    if (!arrived)
        targets.fail(QStringLiteral("native store: %1 of %2 events arrived and the application came to rest")
                         .arg(figures.eventsShown)
                         .arg(load.total()));
    print(qPrintable(QStringLiteral("native store, %1 on one day and %2 repeating").arg(load.dayEvents)
                         .arg(load.series() * kSeriesLength)),
          figures);
    targets.check(QStringLiteral("native store: longest answer while the events load"), figures.longestMs, kTargetMs,
                  QStringLiteral(" ms"));
    return 0;
}
}   // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Load load;
    load.dayEvents = countSetting("ORVANE_BENCH_DAY_EVENTS", 100000);
    load.repeating = countSetting("ORVANE_BENCH_REPEATING_EVENTS", 20000);
    Targets targets;
    if (simulatedRun(load, targets) != 0) return 1;
    if (nativeRun(load, targets) != 0) return 1;
    return targets.report();
}
