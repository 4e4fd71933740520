// What the application keeps in memory, beside the bare window with as many shown
// windows: resident memory at rest after start, after a volume HUD, an opening of
// the notch and a played track have come and gone, with the settings window open
// and after it closed (against a bare second window of the settings window's size
// opened and deleted), and the shared libraries mapped at rest.
// Exits non-zero when a figure misses its target.
//
//   MemoryBench               the benchmark (needs DISPLAY and a session bus)
//   MemoryBench --bare LOG    the bare window (see BenchSupport.h)

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>

#include <cstdio>

using namespace Bench;

namespace {
constexpr double kCentre = 756;
constexpr double kTop = kScreenHeight;
// Memory settles a while after a window shows or goes (its frames, the allocator's trims).
constexpr int kSettleMs = 3000;
}

int main(int argc, char** argv)
{
    if (isBareRequest(argc, argv)) return runBare(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Targets targets;

    Orvane orvane;
    if (!orvane.start() || !orvane.waitForNotch()) {
        std::fprintf(stderr, "Orvane did not start\n");
        return 1;
    }
    const qint64 pid = orvane.pid();
    const auto notch = [&] { return orvane.state().value(QStringLiteral("notches")).toArray().first().toObject(); };
    const auto settings = [&] { return orvane.state().value(QStringLiteral("settings")).toObject(); };
    orvane.ok(QStringLiteral("MovePointer"), {kCentre, 500.0});
    sleepMs(kSettleMs);
    const int restWindows = orvane.shownWindows();
    const Memory rest = memoryOf(pid);
    const QStringList restLibraries = librariesOf(pid);

    // Used once, as a user would: a HUD, an opening of the notch, a track played and gone.
    orvane.ok(QStringLiteral("WriteSetting"), {QStringLiteral("enableVolume"), QStringLiteral("true")});
    orvane.ok(QStringLiteral("PressKey"), {QStringLiteral("volumeUp"), false, QString()});
    if (!waitFor([&] { return notch().value(QStringLiteral("notification")).toString() == QLatin1String("didChangeVolume"); },
                 10000, 20)
        || !waitFor([&] { return notch().value(QStringLiteral("notification")).toString() == QLatin1String("none"); },
                    20000, 50)) {
        std::fprintf(stderr, "the volume HUD did not come and go\n");
        return 1;
    }
    sleepMs(kSettleMs);
    const Memory afterHud = memoryOf(pid);
    orvane.ok(QStringLiteral("Click"), {kCentre, kTop - 10, 0});
    if (!waitFor([&] { return notch().value(QStringLiteral("isExpanded")).toBool(); }, 10000, 20)) {
        std::fprintf(stderr, "the notch did not open\n");
        return 1;
    }
    sleepMs(kSettleMs);
    orvane.ok(QStringLiteral("MovePointer"), {kCentre, 500.0});
    if (!waitFor([&] { return !notch().value(QStringLiteral("isExpanded")).toBool(); }, 10000, 20)) {
        std::fprintf(stderr, "the notch did not close\n");
        return 1;
    }
    sleepMs(kSettleMs);
    const Memory afterExpansion = memoryOf(pid);
    orvane.ok(QStringLiteral("SetNowPlaying"), {nowPlaying(true)});
    if (!waitFor([&] { return notch().value(QStringLiteral("liveActivity")).toString() == QLatin1String("isPlaying"); },
                 20000, 20)) {
        std::fprintf(stderr, "the playing track did not show\n");
        return 1;
    }
    sleepMs(kSettleMs);
    const Memory playing = memoryOf(pid);
    // Paused, the activity ends after its idle delay; then the player goes.
    orvane.ok(QStringLiteral("SetNowPlaying"), {nowPlaying(false)});
    if (!waitFor([&] { return notch().value(QStringLiteral("liveActivity")).toString() == QLatin1String("none"); }, 30000,
                 20)) {
        std::fprintf(stderr, "the paused track's activity did not end\n");
        return 1;
    }
    orvane.ok(QStringLiteral("SetNowPlaying"), {QStringLiteral("null")});
    sleepMs(kSettleMs);
    const Memory afterTrack = memoryOf(pid);

    // The settings window, opened and closed.
    orvane.ok(QStringLiteral("OpenSettings"), {QStringLiteral("general")});
    if (!waitFor([&] { return settings().value(QStringLiteral("open")).toBool(); }, 20000, 20)) {
        std::fprintf(stderr, "the settings window did not open\n");
        return 1;
    }
    sleepMs(kSettleMs);
    const int settingsWindows = orvane.shownWindows();
    const Memory settingsOpen = memoryOf(pid);
    orvane.ok(QStringLiteral("CloseWindow"), {QStringLiteral("settings")});
    if (!waitFor([&] { return !settings().value(QStringLiteral("open")).toBool(); }, 20000, 20)) {
        std::fprintf(stderr, "the settings window did not close\n");
        return 1;
    }
    sleepMs(kSettleMs);
    const Memory settingsClosed = memoryOf(pid);
    const bool alive = orvane.state().contains(QStringLiteral("notches"));
    orvane.stop();
    if (!alive) {
        std::fprintf(stderr, "Orvane ended when its settings window closed\n");
        return 1;
    }

    // The bare window with as many windows.
    BareWindow bare(dir.filePath(QStringLiteral("bare-frames.log")));
    if (!bare.start()) {
        std::fprintf(stderr, "the bare window did not start\n");
        return 1;
    }
    for (int w = 1; w < restWindows; ++w) bare.send("window");
    sleepMs(kSettleMs);
    const Memory bareRest = memoryOf(bare.pid());
    const QStringList bareLibraries = librariesOf(bare.pid());
    for (int w = restWindows; w < settingsWindows; ++w) bare.send("window");
    sleepMs(kSettleMs);
    const Memory bareOpen = memoryOf(bare.pid());
    bare.send("close");
    sleepMs(kSettleMs);
    const Memory bareClosed = memoryOf(bare.pid());
    bare.stop();

    std::printf("shown windows: %d at rest, %d with the settings window open; the bare window shows as many\n",
                restWindows, settingsWindows);
    printHeader("resident memory (MB)");
    printRow(QStringLiteral("at rest"), bareRest.residentMb, rest.residentMb);
    printRow(QStringLiteral("at rest: anonymous"), bareRest.anonymousMb, rest.anonymousMb);
    printRow(QStringLiteral("at rest: files and shared"), bareRest.fileMb, rest.fileMb);
    printRow(QStringLiteral("at rest after a volume HUD"), bareRest.residentMb, afterHud.residentMb);
    printRow(QStringLiteral("at rest after an opening of the notch"), bareRest.residentMb, afterExpansion.residentMb);
    printRow(QStringLiteral("a track playing on the closed notch"), bareRest.residentMb, playing.residentMb);
    printRow(QStringLiteral("at rest after the track went"), bareRest.residentMb, afterTrack.residentMb);
    printRow(QStringLiteral("settings window open (bare: a second window)"), bareOpen.residentMb, settingsOpen.residentMb);
    printRow(QStringLiteral("settings window closed (bare: deleted)"), bareClosed.residentMb, settingsClosed.residentMb);
    const double cost = settingsOpen.residentMb - afterTrack.residentMb;
    const double kept = settingsClosed.residentMb - afterTrack.residentMb;
    printRow(QStringLiteral("the window's cost"), bareOpen.residentMb - bareRest.residentMb, cost);
    printRow(QStringLiteral("of it kept after closing"), bareClosed.residentMb - bareRest.residentMb, kept);
    printHeader("shared libraries mapped at rest");
    printRow(QStringLiteral("libraries"), double(bareLibraries.size()), double(restLibraries.size()), 0);
    std::printf("mapped by Orvane and not by the bare window:");
    for (const QString& library : restLibraries)
        if (!bareLibraries.contains(library)) std::printf(" %s", qPrintable(QFileInfo(library).fileName()));
    std::printf("\n");

    targets.check(QStringLiteral("at rest, to the bare window's"), rest.residentMb / bareRest.residentMb, 1.2,
                  QStringLiteral("x"));
    targets.check(QStringLiteral("at rest after a HUD, an opening and a track, to the bare window's"),
                  afterTrack.residentMb / bareRest.residentMb, 1.2, QStringLiteral("x"));
    targets.check(QStringLiteral("settings window open, to the bare window's with a second window"),
                  settingsOpen.residentMb / bareOpen.residentMb, 1.2, QStringLiteral("x"));
    // What the window cost comes back when it closes, as the bare window's does, within a tenth of the cost.
    targets.check(QStringLiteral("settings window: cost kept after closing (MB)"), kept,
                  std::max(0.0, bareClosed.residentMb - bareRest.residentMb) + 0.1 * std::max(0.0, cost), QString());
    return targets.report();
}
