// What the application keeps in memory, beside the bare window with as many shown
// windows, read in turn with it at each step of the same run (the bare window waits
// below the notch's place), so that what else runs on the machine weighs on both.
// Two programs: the first at rest after start, then after a volume HUD, an opening of
// the notch and a played track have come and gone, then with the settings window
// open and after it closed, every pane visited; the second opens the settings window
// first, before anything else, closes it, then visits every pane in one opening and
// closes it again, twice.
// Also the shared libraries mapped at rest, and what stays after each closing of
// the second program by mapping (a library or font by its file; the main heap, the
// heaps of other threads, other anonymous memory). Exits non-zero when a figure misses its
// target: at rest at most 1.2 times the bare window's, and what the settings window
// leaves behind once closed at most 10 MB, in either order.
//
//   MemoryBench               the benchmark (needs DISPLAY and a session bus)
//   MemoryBench --bare LOG    the bare window (see BenchSupport.h)

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <cstdio>

using namespace Bench;

namespace {
constexpr double kCentre = 756;
constexpr double kTop = kScreenHeight;
// Memory settles a while after a window shows or goes (its frames, the allocator's trims).
constexpr int kSettleMs = 3000;
constexpr double kRestRatio = 1.2;
constexpr double kKeptMb = 10;
// Every pane of the settings window on a computer without a battery (the file tray's
// tab shows the general pane).
// The mappings named in what stays after a closing.
constexpr qsizetype kShownMappings = 14;
const char* const kPanes[] = {"general", "connectivity", "focus", "display", "sound",
                              "nowPlaying", "calendar", "lockScreen", "about"};

struct Reading {
    Memory orvane;
    Memory bare;
};

// The bare window, started once and read beside each program at each step.
class Beside {
public:
    explicit Beside(const QString& log) : m_window(log) {}
    bool start()
    {
        if (!m_window.start()) return false;
        // Clear of the notch's place and of the pointer's way to it.
        m_window.send("move 444 640");
        return true;
    }
    // Shows as many windows as the program does (one is its panel).
    void windows(int count)
    {
        for (; m_shown < count; ++m_shown) m_window.send("window");
        for (; m_shown > std::max(1, count); --m_shown) m_window.send("close");
    }
    Reading read(qint64 pid) const { return {memoryOf(pid), memoryOf(m_window.pid())}; }
    QStringList libraries() const { return librariesOf(m_window.pid()); }
    void stop() { m_window.stop(); }

private:
    BareWindow m_window;
    int m_shown = 1;
};

// The program under the simulator, with what the steps ask of it.
struct Program {
    Orvane orvane;
    QJsonObject notch() { return orvane.state().value(QStringLiteral("notches")).toArray().first().toObject(); }
    QJsonObject settings() { return orvane.state().value(QStringLiteral("settings")).toObject(); }
    bool start()
    {
        if (!orvane.start() || !orvane.waitForNotch()) return false;
        orvane.ok(QStringLiteral("MovePointer"), {kCentre, 500.0});
        return true;
    }
    bool openSettings(const char* tab)
    {
        orvane.ok(QStringLiteral("OpenSettings"), {QString::fromLatin1(tab)});
        return waitFor([&] {
            const QJsonObject s = settings();
            return s.value(QStringLiteral("open")).toBool()
                && s.value(QStringLiteral("effectiveTab")).toString() == QLatin1String(tab);
        }, 20000, 20);
    }
    // Shows each pane in turn, in one opening of the window.
    bool visitEveryPane()
    {
        for (const char* pane : kPanes) {
            if (!openSettings(pane)) return false;
            sleepMs(1500);
        }
        return true;
    }
    bool closeSettings()
    {
        orvane.ok(QStringLiteral("CloseWindow"), {QStringLiteral("settings")});
        return waitFor([&] { return !settings().value(QStringLiteral("open")).toBool(); }, 20000, 20)
            && orvane.state().contains(QStringLiteral("notches"));
    }
};

// The mappings whose resident memory grew most from `before` to `after`, largest first.
void printGrowth(const char* title, const QHash<QString, double>& before, const QHash<QString, double>& after)
{
    QList<std::pair<double, QString>> growth;
    for (auto it = after.begin(); it != after.end(); ++it)
        growth.append({it.value() - before.value(it.key()), it.key()});
    std::sort(growth.begin(), growth.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    double rest = 0;
    for (qsizetype i = kShownMappings; i < growth.size(); ++i) rest += growth[i].first;
    std::printf("%s (MB):", title);
    for (qsizetype i = 0; i < std::min(kShownMappings, growth.size()); ++i)
        std::printf(" %s %.2f;", qPrintable(growth[i].second), growth[i].first / 1024);
    std::printf(" the rest %.2f\n", rest / 1024);
}

int stop(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    return 1;
}
}

int main(int argc, char** argv)
{
    if (isBareRequest(argc, argv)) return runBare(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Targets targets;

    Beside bare(dir.filePath(QStringLiteral("bare-frames.log")));
    if (!bare.start()) return stop("the bare window did not start");

    // The first program: used as a user would, then the settings window.
    Reading rest, afterHud, afterExpansion, playing, afterTrack, settingsOpen, settingsClosed;
    int restWindows = 0, settingsWindows = 0;
    QStringList restLibraries, bareLibraries;
    {
        Program p;
        if (!p.start()) return stop("Orvane did not start");
        const qint64 pid = p.orvane.pid();
        sleepMs(kSettleMs);
        restWindows = p.orvane.shownWindows();
        bare.windows(restWindows);
        sleepMs(kSettleMs);
        rest = bare.read(pid);
        restLibraries = librariesOf(pid);
        bareLibraries = bare.libraries();

        p.orvane.ok(QStringLiteral("WriteSetting"), {QStringLiteral("enableVolume"), QStringLiteral("true")});
        p.orvane.ok(QStringLiteral("PressKey"), {QStringLiteral("volumeUp"), false, QString()});
        if (!waitFor([&] { return p.notch().value(QStringLiteral("notification")).toString() == QLatin1String("didChangeVolume"); },
                     10000, 20)
            || !waitFor([&] { return p.notch().value(QStringLiteral("notification")).toString() == QLatin1String("none"); },
                        20000, 50))
            return stop("the volume HUD did not come and go");
        sleepMs(kSettleMs);
        afterHud = bare.read(pid);
        p.orvane.ok(QStringLiteral("Click"), {kCentre, kTop - 10, 0});
        if (!waitFor([&] { return p.notch().value(QStringLiteral("isExpanded")).toBool(); }, 10000, 20))
            return stop("the notch did not open");
        sleepMs(kSettleMs);
        p.orvane.ok(QStringLiteral("MovePointer"), {kCentre, 500.0});
        if (!waitFor([&] { return !p.notch().value(QStringLiteral("isExpanded")).toBool(); }, 10000, 20))
            return stop("the notch did not close");
        sleepMs(kSettleMs);
        afterExpansion = bare.read(pid);
        p.orvane.ok(QStringLiteral("SetNowPlaying"), {nowPlaying(true)});
        if (!waitFor([&] { return p.notch().value(QStringLiteral("liveActivity")).toString() == QLatin1String("isPlaying"); },
                     20000, 20))
            return stop("the playing track did not show");
        sleepMs(kSettleMs);
        playing = bare.read(pid);
        // Paused, the activity ends after its idle delay; then the player goes.
        p.orvane.ok(QStringLiteral("SetNowPlaying"), {nowPlaying(false)});
        if (!waitFor([&] { return p.notch().value(QStringLiteral("liveActivity")).toString() == QLatin1String("none"); },
                     30000, 20))
            return stop("the paused track's activity did not end");
        p.orvane.ok(QStringLiteral("SetNowPlaying"), {QStringLiteral("null")});
        sleepMs(kSettleMs);
        afterTrack = bare.read(pid);

        if (!p.openSettings("general")) return stop("the settings window did not open");
        settingsWindows = p.orvane.shownWindows();
        bare.windows(settingsWindows);
        sleepMs(kSettleMs);
        settingsOpen = bare.read(pid);
        // The panes a user has not seen yet, as in the second program.
        if (!p.visitEveryPane()) return stop("a pane of the settings window did not show");
        if (!p.closeSettings()) return stop("the settings window did not close, or Orvane ended with it");
        bare.windows(restWindows);
        sleepMs(kSettleMs);
        settingsClosed = bare.read(pid);
    }

    // The second program: the settings window first, then every pane in one opening.
    Reading firstRest, firstClosed, panesClosed, panesAgainClosed;
    QHash<QString, double> firstRestMappings, firstClosedMappings, panesClosedMappings;
    {
        Program p;
        if (!p.start()) return stop("Orvane did not start a second time");
        const qint64 pid = p.orvane.pid();
        sleepMs(kSettleMs);
        firstRest = bare.read(pid);
        firstRestMappings = residentByMapping(pid);
        if (!p.openSettings("general")) return stop("the settings window did not open first");
        sleepMs(kSettleMs);
        if (!p.closeSettings()) return stop("the settings window did not close, or Orvane ended with it");
        sleepMs(kSettleMs);
        firstClosed = bare.read(pid);
        firstClosedMappings = residentByMapping(pid);
        if (!p.visitEveryPane()) return stop("a pane of the settings window did not show");
        if (!p.closeSettings()) return stop("the settings window did not close, or Orvane ended with it");
        sleepMs(kSettleMs);
        panesClosed = bare.read(pid);
        panesClosedMappings = residentByMapping(pid);
        // Whatever a first visit made once for the whole process is not made again.
        if (!p.visitEveryPane()) return stop("a pane of the settings window did not show again");
        if (!p.closeSettings()) return stop("the settings window did not close, or Orvane ended with it");
        sleepMs(kSettleMs);
        panesAgainClosed = bare.read(pid);
    }
    bare.stop();

    std::printf("shown windows: %d at rest, %d with the settings window open; the bare window shows as many\n",
                restWindows, settingsWindows);
    printHeader("resident memory (MB)");
    printRow(QStringLiteral("at rest"), rest.bare.residentMb, rest.orvane.residentMb);
    printRow(QStringLiteral("at rest: anonymous"), rest.bare.anonymousMb, rest.orvane.anonymousMb);
    printRow(QStringLiteral("at rest: files and shared"), rest.bare.fileMb, rest.orvane.fileMb);
    printRow(QStringLiteral("at rest after a volume HUD"), afterHud.bare.residentMb, afterHud.orvane.residentMb);
    printRow(QStringLiteral("at rest after an opening of the notch"), afterExpansion.bare.residentMb,
             afterExpansion.orvane.residentMb);
    printRow(QStringLiteral("a track playing on the closed notch"), playing.bare.residentMb, playing.orvane.residentMb);
    printRow(QStringLiteral("at rest after the track went"), afterTrack.bare.residentMb, afterTrack.orvane.residentMb);
    printRow(QStringLiteral("settings window open (bare: a second window)"), settingsOpen.bare.residentMb,
             settingsOpen.orvane.residentMb);
    printRow(QStringLiteral("every pane visited, closed (bare: deleted)"), settingsClosed.bare.residentMb,
             settingsClosed.orvane.residentMb);
    const double cost = settingsOpen.orvane.residentMb - afterTrack.orvane.residentMb;
    const double kept = settingsClosed.orvane.residentMb - afterTrack.orvane.residentMb;
    const double bareKept = settingsClosed.bare.residentMb - afterTrack.bare.residentMb;
    printRow(QStringLiteral("the window's cost"), settingsOpen.bare.residentMb - afterTrack.bare.residentMb, cost);
    printRow(QStringLiteral("of it kept after closing"), bareKept, kept);
    printHeader("resident memory, the settings window first (MB)");
    printRow(QStringLiteral("at rest"), firstRest.bare.residentMb, firstRest.orvane.residentMb);
    printRow(QStringLiteral("settings window opened first, closed"), firstClosed.bare.residentMb,
             firstClosed.orvane.residentMb);
    printRow(QStringLiteral("every pane visited, closed"), panesClosed.bare.residentMb, panesClosed.orvane.residentMb);
    const double keptFirst = firstClosed.orvane.residentMb - firstRest.orvane.residentMb;
    const double keptPanes = panesClosed.orvane.residentMb - firstRest.orvane.residentMb;
    printRow(QStringLiteral("kept after the first closing"), firstClosed.bare.residentMb - firstRest.bare.residentMb,
             keptFirst);
    printRow(QStringLiteral("kept after every pane"), panesClosed.bare.residentMb - firstRest.bare.residentMb, keptPanes);
    const double addedAgain = panesAgainClosed.orvane.residentMb - panesClosed.orvane.residentMb;
    printRow(QStringLiteral("added by visiting every pane again"),
             panesAgainClosed.bare.residentMb - panesClosed.bare.residentMb, addedAgain);
    // Anonymous memory is what the program holds; pages of mapped files (the libraries and
    // fonts a window loaded first) the system can drop and read again.
    printRow(QStringLiteral("kept after the first closing: anonymous"),
             firstClosed.bare.anonymousMb - firstRest.bare.anonymousMb,
             firstClosed.orvane.anonymousMb - firstRest.orvane.anonymousMb);
    printRow(QStringLiteral("kept after the first closing: files and shared"), firstClosed.bare.fileMb - firstRest.bare.fileMb,
             firstClosed.orvane.fileMb - firstRest.orvane.fileMb);
    printRow(QStringLiteral("kept after every pane: anonymous"), panesClosed.bare.anonymousMb - firstRest.bare.anonymousMb,
             panesClosed.orvane.anonymousMb - firstRest.orvane.anonymousMb);
    printRow(QStringLiteral("kept after every pane: files and shared"), panesClosed.bare.fileMb - firstRest.bare.fileMb,
             panesClosed.orvane.fileMb - firstRest.orvane.fileMb);
    printGrowth("kept after the first closing, by mapping", firstRestMappings, firstClosedMappings);
    printGrowth("added by visiting every pane, by mapping", firstClosedMappings, panesClosedMappings);
    printHeader("shared libraries mapped at rest");
    printRow(QStringLiteral("libraries"), double(bareLibraries.size()), double(restLibraries.size()), 0);
    std::printf("mapped by Orvane and not by the bare window:");
    for (const QString& library : restLibraries)
        if (!bareLibraries.contains(library)) std::printf(" %s", qPrintable(QFileInfo(library).fileName()));
    std::printf("\n");

    targets.compare(QStringLiteral("resident memory at rest"), rest.orvane.residentMb, rest.bare.residentMb,
                    QStringLiteral(" MB"), kRestRatio);
    targets.check(QStringLiteral("settings window opened first: kept after closing"), keptFirst, kKeptMb,
                  QStringLiteral(" MB"), false, firstClosed.bare.residentMb - firstRest.bare.residentMb);
    targets.check(QStringLiteral("settings window, every pane visited: kept after closing"), keptPanes, kKeptMb,
                  QStringLiteral(" MB"), false, panesClosed.bare.residentMb - firstRest.bare.residentMb);
    targets.check(QStringLiteral("settings window after use, every pane visited: kept after closing"), kept, kKeptMb,
                  QStringLiteral(" MB"), false, bareKept);
    targets.note(QStringLiteral("settings window, every pane visited again: added after closing"), addedAgain,
                 panesAgainClosed.bare.residentMb - panesClosed.bare.residentMb, QStringLiteral(" MB"));
    targets.note(QStringLiteral("resident memory at rest after a HUD, an opening and a track"), afterTrack.orvane.residentMb,
                 afterTrack.bare.residentMb, QStringLiteral(" MB"));
    targets.note(QStringLiteral("resident memory, settings window open (bare: a second window)"),
                 settingsOpen.orvane.residentMb, settingsOpen.bare.residentMb, QStringLiteral(" MB"));
    return targets.report();
}
