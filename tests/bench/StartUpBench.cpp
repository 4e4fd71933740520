// How long the application takes to start on the X display with a real clock:
// from exec to the answer of the simulator's Ping (given once the launch sequence
// has finished) and to the notch panel's first presented frame, beside the bare
// window's exec to its first frame. Median and worst of several starts.
// Exits non-zero when the median misses its target: ready no later than the bare
// window's first frame.
//
//   StartUpBench               the benchmark (needs DISPLAY and a session bus)
//   StartUpBench --bare LOG    the bare window (see BenchSupport.h)
//
// ORVANE_BENCH_RUNS (default 7) sets the number of starts of each.

#include "bench/BenchSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace Bench;

namespace {
constexpr double kTargetRatio = 1.0;
}

int main(int argc, char** argv)
{
    if (isBareRequest(argc, argv)) return runBare(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = countSetting("ORVANE_BENCH_RUNS", 7);
    QTemporaryDir dir;
    Targets targets;
    QList<double> bareFirst, ping, notchFirst;

    for (int run = 0; run < runs; ++run) {
        {
            BareWindow bare(dir.filePath(QStringLiteral("bare-frames.log")));
            if (!bare.start()) {
                std::fprintf(stderr, "the bare window did not start\n");
                return 1;
            }
            bareFirst.append(double(bare.firstFrameUs() - bare.execUs()) / 1000);
        }
        Orvane orvane;
        double execToPing = 0;
        const qint64 exec = monotonicUs();
        if (!orvane.start(&execToPing)) {
            std::fprintf(stderr, "Orvane did not answer Ping\n");
            return 1;
        }
        ping.append(execToPing);
        QList<qint64> frames;
        if (!waitFor([&] { return !(frames = orvane.frames().fresh()).isEmpty(); }, 30000)) {
            std::fprintf(stderr, "the notch presented no frame\n");
            return 1;
        }
        notchFirst.append(double(frames.first() - exec) / 1000);
        orvane.stop();
    }

    std::printf("%d starts of each\n", runs);
    printHeader("start (ms)");
    printRow(QStringLiteral("exec to Ping (bare: to its first frame), median"), median(bareFirst), median(ping));
    printRow(QStringLiteral("exec to Ping (bare: to its first frame), worst"),
             *std::max_element(bareFirst.begin(), bareFirst.end()), *std::max_element(ping.begin(), ping.end()));
    printRow(QStringLiteral("exec to the notch's first frame, median"), median(bareFirst), median(notchFirst));
    // Each start of the program follows one of the bare window, so that the machine's
    // load weighs on both: the launch must be done by the time a bare window shows.
    targets.compare(QStringLiteral("exec to Ping (bare: exec to its first frame), median"), median(ping),
                    median(bareFirst), QStringLiteral(" ms"), kTargetRatio);
    targets.note(QStringLiteral("exec to the notch's first frame, median"), median(notchFirst), median(bareFirst),
                 QStringLiteral(" ms"));
    return targets.report();
}
