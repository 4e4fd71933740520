// How long a volume key takes to reach the X display, on a real clock: from the
// key (the simulator's PressKey) to the notch panel's frame whose pixels first
// differ from the closed notch, and to the frame whose pixels first show the HUD's
// white level and glyph, over 30 presses with the notch at rest and 30 with a live
// activity (a playing track) on it, whose own moving pixels are learned and left
// out beforehand. Beside it, the bare window's command to its first changed frame,
// and its frame interval, which makes "a frame". Exits non-zero when a median
// comes more than two frames after the bare window's, or when, at rest, more
// frames that change nothing come before the first change than before the bare
// window's.
//
//   HudLatencyBenchmark               the benchmark (needs DISPLAY and a session bus)
//   HudLatencyBenchmark --bare LOG    the bare window (see tests/bench/BenchSupport.h)
//
// ORVANE_BENCH_PRESSES (default 30) sets the number of presses of each series.
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cstdio>

using namespace Bench;

namespace {
constexpr double kCentre = 756;
// The level bar alone covers more than this many pixels once drawn in full.
constexpr int kLightPixels = 40;

// The presented frame that put a change on the display: the last one swapped before the grab that saw it.
qint64 frameOf(const QList<qint64>& swaps, qint64 seen, qint64 after)
{
    qint64 frame = seen;
    for (qint64 at : swaps)
        if (at >= after && at <= seen) frame = at;
    return frame;
}

struct Press {
    double toChangeMs = 0;
    double toHudMs = 0;
    int framesBefore = 0;   // presented after the key and before the first change
};

struct Series {
    QList<double> change, hud, framesBefore;
    void add(const Press& p)
    {
        change.append(p.toChangeMs);
        hud.append(p.toHudMs);
        framesBefore.append(p.framesBefore);
    }
};

// One trigger, followed on the display until its first change and its first light pixels,
// what the watch learned as moving on its own left out.
std::optional<Press> follow(ScreenWatch& watch, FrameLog& frames, bool waitForHud, const std::function<void()>& trigger)
{
    watch.setLightPixels(kLightPixels);
    frames.skip();
    watch.start(true);
    const qint64 start = monotonicUs();
    trigger();
    const bool changed = waitFor([&] { return !watch.changes().isEmpty() && (!waitForHud || watch.firstLight()); },
                                 5000, 1);
    const QList<qint64> changes = watch.stop();
    const QList<qint64> swaps = frames.fresh();
    if (!changed) return std::nullopt;
    Press p;
    const qint64 firstFrame = frameOf(swaps, changes.first(), start);
    p.toChangeMs = double(firstFrame - start) / 1000;
    if (waitForHud) p.toHudMs = double(frameOf(swaps, watch.firstLight(), start) - start) / 1000;
    for (qint64 at : swaps)
        if (at >= start && at < firstFrame) ++p.framesBefore;
    return p;
}

void printSeries(const QString& what, const Series& bare, const Series& s, bool hud)
{
    printRow(what + QStringLiteral(": to the first changed frame, median (ms)"), median(bare.change), median(s.change));
    printRow(what + QStringLiteral(": to the first changed frame, p95 (ms)"), percentile(bare.change, 0.95),
             percentile(s.change, 0.95));
    if (hud) {
        printRow(what + QStringLiteral(": to the HUD's level drawn, median (ms)"), std::nullopt, median(s.hud));
        printRow(what + QStringLiteral(": to the HUD's level drawn, p95 (ms)"), std::nullopt, percentile(s.hud, 0.95));
    }
    printRow(what + QStringLiteral(": frames before the first change, median"), median(bare.framesBefore),
             median(s.framesBefore), 0);
}
}

int main(int argc, char* argv[])
{
    if (isBareRequest(argc, argv)) return runBare(argc, argv);
    QCoreApplication app(argc, argv);
    const int presses = countSetting("ORVANE_BENCH_PRESSES", 30);
    QTemporaryDir dir;
    Targets targets;

    // The bare window: a toggle of its rectangle, the same number of times.
    Series bare;
    double frameMs = 0;
    {
        BareWindow window(dir.filePath(QStringLiteral("bare-frames.log")));
        if (!window.start()) {
            std::fprintf(stderr, "the bare window did not start\n");
            return 1;
        }
        sleepMs(500);
        QList<double> intervals;
        ScreenWatch watch(panelRegion());
        for (int i = 0; i < presses; ++i) {
            const auto p = targets.retry<Press>(QStringLiteral("a toggle of the bare window that changed nothing"), 3, [&] {
                return follow(watch, window.frames(), false, [&] { window.send("toggle"); });
            });
            if (!p) {
                std::fprintf(stderr, "the bare window did not change in three tries\n");
                return 1;
            }
            bare.add(*p);
            // Its motion runs on: its frame interval is the display's.
            sleepMs(800);
            const QList<qint64> swaps = window.frames().fresh();
            for (qsizetype k = 1; k < swaps.size(); ++k) intervals.append(double(swaps[k] - swaps[k - 1]) / 1000);
        }
        frameMs = median(intervals);
    }

    // Past onboarding, volume keys on, a short HUD so that presses can follow each other.
    Orvane orvane(R"({"isFirstLaunch": false, "enableVolume": true, "volumeDuration": 0.3})");
    if (!orvane.start() || !orvane.waitForNotch()) {
        std::fprintf(stderr, "Orvane did not start\n");
        return 1;
    }
    orvane.ok(QStringLiteral("MovePointer"), {kCentre, 500.0});
    const auto notch = [&] { return orvane.state().value(QStringLiteral("notches")).toArray().first().toObject(); };
    // The notch at rest is learned once, with what moves on it by itself (a live
    // activity's level meter); each press waits for that picture to come back.
    const auto run = [&](Series& series, const QString& expected) {
        ScreenWatch watch(panelRegion());
        watch.learn(1500);
        std::printf("%s: %d pixels of the panel move by themselves and are left out\n",
                    qPrintable(expected == QLatin1String("none") ? QStringLiteral("at rest")
                                                                 : QStringLiteral("with a live activity")),
                    watch.learnedPixels());
        for (int i = 0; i < presses; ++i) {
            const QString key = i % 2 ? QStringLiteral("volumeDown") : QStringLiteral("volumeUp");
            const auto p = targets.retry<Press>(QStringLiteral("a press that showed no HUD on the display"), 3,
                                                [&]() -> std::optional<Press> {
                if (!waitFor([&] { return notch().value(QStringLiteral("notification")).toString() == QLatin1String("none")
                                          && notch().value(QStringLiteral("liveActivity")).toString() == expected; },
                             10000, 20)
                    || !watch.waitForRest(10000)) {
                    std::fprintf(stderr, "the notch did not come back from its HUD\n");
                    return std::nullopt;
                }
                return follow(watch, orvane.frames(), true, [&] {
                    orvane.call(QStringLiteral("PressKey"), {key, false, QString()});
                });
            });
            if (!p) {
                std::fprintf(stderr, "press %d showed no HUD on the display in three tries\n", i + 1);
                return false;
            }
            series.add(*p);
        }
        return true;
    };
    Series quiet, active;
    sleepMs(2000);   // the notch's first motions end
    if (!run(quiet, QStringLiteral("none"))) return 1;
    if (!orvane.ok(QStringLiteral("SetNowPlaying"), {nowPlaying(true)})
        || !waitFor([&] { return notch().value(QStringLiteral("liveActivity")).toString() == QLatin1String("isPlaying"); },
                    20000, 20)) {
        std::fprintf(stderr, "the playing track did not show\n");
        return 1;
    }
    sleepMs(2000);
    if (!run(active, QStringLiteral("isPlaying"))) return 1;
    orvane.stop();

    std::printf("%d presses each; a frame is the bare window's frame interval, %.1f ms\n", presses, frameMs);
    printHeader("key to the display (bare: command to its first changed frame)");
    printSeries(QStringLiteral("at rest"), bare, quiet, true);
    printSeries(QStringLiteral("with a live activity"), bare, active, true);

    // The bare window's answer holds what no program can avoid here: the way in of the
    // command and the grab that sees the change. The HUD may take two frames beyond it.
    const double limit = median(bare.change) + 2 * frameMs;
    targets.check(QStringLiteral("at rest: key to the first changed frame, median"), median(quiet.change), limit,
                  QStringLiteral(" ms"), false, median(bare.change));
    targets.check(QStringLiteral("with a live activity: key to the first changed frame, median"), median(active.change),
                  limit, QStringLiteral(" ms"), false, median(bare.change));
    // The first frame after the key already shows the HUD growing: no more frames that
    // change nothing come first than come before the bare window's own change. A live
    // activity's meter presents frames of its own, so that series is only reported.
    const double bareBefore = median(bare.framesBefore);
    targets.check(QStringLiteral("at rest: frames before the first change, median"), median(quiet.framesBefore),
                  bareBefore, QString(), false, bareBefore);
    targets.note(QStringLiteral("with a live activity: frames before the first change, median"),
                 median(active.framesBefore), bareBefore, QString());
    targets.note(QStringLiteral("a frame (the bare window's frame interval)"), frameMs, std::nullopt, QStringLiteral(" ms"));
    return targets.report();
}
