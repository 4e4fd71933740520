// What opening and closing the notch costs on the X display with a real clock,
// beside the bare window animating its rectangle over the same motion: for each
// motion, the frames the panel presents until the display's pixels stop changing,
// how many of them changed a pixel, the frames still presented once the picture
// holds, the first change and the longest wait between changes, the context
// switches of the whole motion; and the memory one more open-and-close cycle
// keeps, read at rest after each cycle. A motion ends when the panel's pixels have
// not changed for a second. The first opening is made as a user makes it: the
// pointer, on its way up, crosses the area below the notch (where nothing is
// drawn) a moment before the click, as it must to reach the notch.
// Exits non-zero when a figure misses its target.
//
//   NotchAnimationBench               the benchmark (needs DISPLAY and a session bus)
//   NotchAnimationBench --bare LOG    the bare window (see BenchSupport.h)
//
// ORVANE_BENCH_CYCLES (default 60) sets how many cycles follow the two first ones.
// Resident memory after a cycle wanders by a few hundred KB as the allocator's
// arenas grow and trim; a line fitted over 20 cycles swung from -125 to +170 KB a
// cycle between runs, so the default takes 60.

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <cstdio>

using namespace Bench;

namespace {
constexpr double kCentre = 756;
constexpr double kTop = kScreenHeight;
// The picture holds this long when a motion has ended.
constexpr qint64 kQuietUs = 1'000'000;
constexpr qint64 kLongestMotionUs = 20'000'000;
// The notch lets the graphics a closing leaves behind go 1.5 s after it; memory is
// read at rest, once that is done.
constexpr int kRestMs = 2500;
// Where the pointer passes on its way to the first click, in points below the
// screen's top (below the closed notch, within the opened one's reach), and how
// long before the click.
constexpr double kApproachBelowTop = 150;
constexpr int kApproachMs = 300;
// Two frames of the display's 60 a second.
constexpr double kTwoFramesMs = 33.4;
// The longest wait between two changes of an opening, to the bare window's.
constexpr double kGapRatio = 1.5;

struct Motion {
    bool ended = false;            // the picture came to rest within the longest motion
    int frames = 0;                // presented from the trigger to the last change
    int changes = 0;               // pictures that differed from the one before
    int framesAtRest = 0;          // presented in the quiet second after the last change
    double firstChangeMs = 0;
    double lastChangeMs = 0;
    double longestGapMs = 0;       // between two changes
    double switches = 0;           // context switches from the trigger to the end of the quiet second
};

// Triggers a motion and follows the panel's pixels until they hold for a second.
Motion follow(qint64 pid, FrameLog& frames, const std::function<void()>& trigger)
{
    ScreenWatch watch(panelRegion());
    frames.skip();
    ContextSwitches switches(pid);
    watch.start();
    const qint64 start = monotonicUs();
    trigger();
    Motion m;
    qint64 last = start;
    while (true) {
        sleepMs(20);
        switches.sample();
        const QList<qint64> changes = watch.changes();
        if (!changes.isEmpty()) last = changes.last();
        const qint64 now = monotonicUs();
        if (now - last >= kQuietUs) {
            m.ended = true;
            break;
        }
        if (now - start >= kLongestMotionUs) break;
    }
    const QList<qint64> changes = watch.stop();
    const QList<qint64> presented = frames.fresh();
    switches.sample();
    m.switches = double(switches.total());
    m.changes = int(changes.size());
    if (!changes.isEmpty()) {
        m.firstChangeMs = double(changes.first() - start) / 1000;
        m.lastChangeMs = double(changes.last() - start) / 1000;
        for (qsizetype i = 1; i < changes.size(); ++i)
            m.longestGapMs = std::max(m.longestGapMs, double(changes[i] - changes[i - 1]) / 1000);
    }
    for (qint64 at : presented) {
        if (at < start) continue;
        if (at <= last) ++m.frames;
        else if (at - last <= kQuietUs) ++m.framesAtRest;
    }
    return m;
}

struct Motions {
    QList<Motion> expand;
    QList<Motion> collapse;
    bool allEnded() const
    {
        return std::all_of(expand.begin(), expand.end(), [](const Motion& m) { return m.ended; })
            && std::all_of(collapse.begin(), collapse.end(), [](const Motion& m) { return m.ended; });
    }
};

// The median of one figure over the cycles after the first.
double again(const QList<Motion>& motions, double Motion::*figure)
{
    QList<double> values;
    for (qsizetype i = 1; i < motions.size(); ++i) values.append(motions[i].*figure);
    return median(values);
}

// The least-squares slope of the values over their index.
double slope(const QList<double>& values)
{
    const double n = double(values.size());
    if (n < 2) return 0;
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double x = double(i);
        sumX += x, sumY += values[i], sumXY += x * values[i], sumXX += x * x;
    }
    return (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
}

double againCount(const QList<Motion>& motions, int Motion::*figure)
{
    QList<double> values;
    for (qsizetype i = 1; i < motions.size(); ++i) values.append(motions[i].*figure);
    return median(values);
}

void printMotion(const char* what, const QList<Motion>& bare, const QList<Motion>& orvane)
{
    const QString name = QString::fromLatin1(what);
    printRow(name + QStringLiteral(", first: frames to the last change"), bare.first().frames, orvane.first().frames, 0);
    printRow(name + QStringLiteral(", first: trigger to first change (ms)"), bare.first().firstChangeMs,
             orvane.first().firstChangeMs);
    printRow(name + QStringLiteral(", first: trigger to last change (ms)"), bare.first().lastChangeMs,
             orvane.first().lastChangeMs);
    printRow(name + QStringLiteral(", first: longest gap between changes (ms)"), bare.first().longestGapMs,
             orvane.first().longestGapMs);
    printRow(name + QStringLiteral(": frames to the last change"), againCount(bare, &Motion::frames),
             againCount(orvane, &Motion::frames), 0);
    printRow(name + QStringLiteral(": of them changing pixels"), againCount(bare, &Motion::changes),
             againCount(orvane, &Motion::changes), 0);
    printRow(name + QStringLiteral(": frames in the second at rest"), againCount(bare, &Motion::framesAtRest),
             againCount(orvane, &Motion::framesAtRest), 0);
    printRow(name + QStringLiteral(": trigger to first change (ms)"), again(bare, &Motion::firstChangeMs),
             again(orvane, &Motion::firstChangeMs));
    printRow(name + QStringLiteral(": trigger to last change (ms)"), again(bare, &Motion::lastChangeMs),
             again(orvane, &Motion::lastChangeMs));
    printRow(name + QStringLiteral(": longest gap between changes (ms)"), again(bare, &Motion::longestGapMs),
             again(orvane, &Motion::longestGapMs));
    printRow(name + QStringLiteral(": context switches with the quiet second"), again(bare, &Motion::switches),
             again(orvane, &Motion::switches), 0);
}
}

int main(int argc, char** argv)
{
    if (isBareRequest(argc, argv)) return runBare(argc, argv);
    QCoreApplication app(argc, argv);
    const int cycles = countSetting("ORVANE_BENCH_CYCLES", 60);
    QTemporaryDir dir;
    Targets targets;

    // The bare window: its first two cycles and as many again.
    Motions bare;
    {
        BareWindow window(dir.filePath(QStringLiteral("bare-frames.log")));
        if (!window.start()) {
            std::fprintf(stderr, "the bare window did not start\n");
            return 1;
        }
        sleepMs(500);
        for (int cycle = 0; cycle < 2 + std::min(cycles, 10); ++cycle) {
            bare.expand.append(follow(window.pid(), window.frames(), [&] { window.send("toggle"); }));
            bare.collapse.append(follow(window.pid(), window.frames(), [&] { window.send("toggle"); }));
        }
    }

    Orvane orvane;
    if (!orvane.start() || !orvane.waitForNotch()) {
        std::fprintf(stderr, "Orvane did not start\n");
        return 1;
    }
    orvane.ok(QStringLiteral("MovePointer"), {kCentre, 500.0});
    sleepMs(1000);
    orvane.ok(QStringLiteral("MovePointer"), {kCentre, kTop - kApproachBelowTop});
    sleepMs(kApproachMs);
    const auto open = [&] { orvane.call(QStringLiteral("Click"), {kCentre, kTop - 10, 0}); };
    const auto close = [&] { orvane.call(QStringLiteral("MovePointer"), {kCentre, 500.0}); };
    Motions notch;
    // Resident memory at rest after each cycle from the second on. What the first cycles
    // make is kept on purpose (caches, views made on first use); what every cycle keeps
    // after them is a leak.
    QList<double> residentMb;
    for (int cycle = 0; cycle < 2 + cycles; ++cycle) {
        notch.expand.append(follow(orvane.pid(), orvane.frames(), open));
        notch.collapse.append(follow(orvane.pid(), orvane.frames(), close));
        if (cycle < 1) continue;
        sleepMs(kRestMs);
        residentMb.append(memoryOf(orvane.pid()).residentMb);
    }
    const bool expanded = orvane.state().value(QStringLiteral("notches")).toArray().first().toObject()
                              .value(QStringLiteral("isExpanded")).toBool();
    orvane.stop();

    std::printf("%d cycles after the first two; figures without \"first\" are medians over the cycles after the first\n",
                cycles);
    printHeader("motion");
    printMotion("expand", bare.expand, notch.expand);
    printMotion("collapse", bare.collapse, notch.collapse);
    printHeader("memory");
    printRow(QStringLiteral("resident after two cycles (MB)"), std::nullopt, residentMb.first());
    printRow(QStringLiteral("resident after the following cycles (MB)"), std::nullopt, residentMb.last());
    // The slope of a line fitted through the samples: one cycle's page-sized jitter or an
    // allocator's trim moves it less than the difference of two samples.
    const double perCycleKb = slope(residentMb) * 1024;
    printRow(QStringLiteral("kept per cycle, fitted over the cycles (KB)"), std::nullopt, perCycleKb);

    if (!bare.allEnded()) targets.fail(QStringLiteral("the bare window's motions came to rest"));
    if (!notch.allEnded()) targets.fail(QStringLiteral("every motion of the notch came to rest within 20 s"));
    if (expanded) targets.fail(QStringLiteral("the notch was closed at the end"));
    // An opening's first change within two frames of the click, and its motion as even
    // as the bare window's, warm and in a fresh process alike.
    const Motion& bareFirst = bare.expand.first();
    const Motion& notchFirst = notch.expand.first();
    // Two frames, or the bare window's own time where the machine's load made that longer.
    const double bareChange = again(bare.expand, &Motion::firstChangeMs);
    targets.check(QStringLiteral("expand: click to the first changed pixel, median"), again(notch.expand, &Motion::firstChangeMs),
                  std::max(kTwoFramesMs, bareChange), QStringLiteral(" ms"), false, bareChange);
    targets.check(QStringLiteral("expand, first in a fresh process: click to the first changed pixel"),
                  notchFirst.firstChangeMs, std::max(kTwoFramesMs, bareFirst.firstChangeMs), QStringLiteral(" ms"), false,
                  bareFirst.firstChangeMs);
    // The first opening is held to what a warm one is. The bare window's own first
    // motion is no measure of a display's pace: its first frames come unthrottled (its
    // 30 frames in about 160 ms, where each later motion takes about 470 ms), so its
    // gaps are shorter than a frame of the display.
    targets.compare(QStringLiteral("expand, first in a fresh process: longest gap between changes"),
                    notchFirst.longestGapMs, again(bare.expand, &Motion::longestGapMs), QStringLiteral(" ms"),
                    kGapRatio);
    for (const auto& [name, b, o] : {std::tuple{"expand", &bare.expand, &notch.expand},
                                     std::tuple{"collapse", &bare.collapse, &notch.collapse}}) {
        const QString what = QString::fromLatin1(name);
        targets.compare(what + QStringLiteral(": longest gap between changes, median"), again(*o, &Motion::longestGapMs),
                        again(*b, &Motion::longestGapMs), QStringLiteral(" ms"), what == QLatin1String("expand") ? kGapRatio : 2);
        targets.check(what + QStringLiteral(": pictures shown, to the bare window's"),
                      againCount(*o, &Motion::changes) / std::max(1.0, againCount(*b, &Motion::changes)), 0.5,
                      QStringLiteral("x"), true);
        // An eased motion's last frames move less than a pixel: the bare window's own tail is the measure.
        targets.check(what + QStringLiteral(": frames presented once the picture holds, over the bare window's"),
                      againCount(*o, &Motion::framesAtRest) - againCount(*b, &Motion::framesAtRest), 0, QString());
    }
    targets.check(QStringLiteral("memory kept per cycle"), perCycleKb, 16, QStringLiteral(" KB"));
    return targets.report();
}
