// What the notch costs while it shows something that stays, on the X display with a
// real clock: frames presented and processor time over 30 s in each of four scenes
// (idle; a track playing on the closed notch; the open player playing; the open
// player paused), each set beside the bare window presenting frames at the same
// rate (moving a rectangle, or idle where the notch presents none). A scene is
// measured in three spells of each, in turn (the notch stopped while the bare
// window runs, the bare window idle while the notch runs), so that a change in the
// machine's load over the run weighs on both alike. A second look of 5 s at the
// display's pixels counts the frames that changed no pixel. Exits non-zero when a
// figure misses its target.
//
//   FrameCostBench               the benchmark (needs DISPLAY and a session bus)
//   FrameCostBench --bare LOG    the bare window (see BenchSupport.h)
//
// ORVANE_BENCH_SECONDS (default 30) sets the length of each scene.

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>

using namespace Bench;

namespace {
constexpr double kCentre = 756;
constexpr double kTop = kScreenHeight;
constexpr int kLookSeconds = 5;

struct Spell {
    double frames = 0;
    double cpuMs = 0;
    double switches = 0;
    double fps(int seconds) const { return frames / seconds; }
    Spell& operator+=(const Spell& other)
    {
        frames += other.frames;
        cpuMs += other.cpuMs;
        switches += other.switches;
        return *this;
    }
};

// Frames, processor time and context switches of a process over a spell.
Spell measure(qint64 pid, FrameLog& frames, int seconds)
{
    frames.skip();
    ContextSwitches switches(pid);
    const double cpuBefore = cpuMs(pid);
    for (int i = 0; i < seconds * 10; ++i) {
        sleepMs(100);
        switches.sample();
    }
    Spell s;
    s.cpuMs = cpuMs(pid) - cpuBefore;
    s.frames = double(frames.fresh().size());
    s.switches = double(switches.total());
    return s;
}

// Frames presented over a few seconds, and those of them that changed no pixel. A
// frame is judged when one grab of the display came whole between the frame before
// and it, and another between it and the next frame: what differs between the last
// such grabs is what it drew (the server shows a frame a little after it is logged).
// Frames that come within one grab cannot be told apart, and are left out rather
// than guessed.
struct Look {
    int frames = 0;
    int judged = 0;
    int unchanged = 0;
};

Look look(FrameLog& frames)
{
    ScreenWatch watch(panelRegion());
    frames.skip();
    watch.start();
    sleepMs(kLookSeconds * 1000);
    watch.stop();
    const QList<ScreenWatch::Grab> grabs = watch.grabs();
    const QList<FrameLog::Frame> times = frames.freshFrames();
    Look l;
    l.frames = int(times.size());
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < times.size(); ++i) {
        const qint64 previous = i > 0 ? times[i - 1].presented : -never;
        const qint64 next = i + 1 < times.size() ? times[i + 1].swapBegan : never;
        // The grab before a frame must have its pixels before the frame's swap began:
        // the swap sends them to the server before it returns.
        qsizetype before = -1, after = -1;
        for (qsizetype g = 0; g < grabs.size(); ++g) {
            if (grabs[g].asked >= previous && grabs[g].came <= times[i].swapBegan) before = g;
            if (grabs[g].asked >= times[i].presented && grabs[g].came <= next) after = g;
        }
        if (before < 0 || after < 0) continue;
        ++l.judged;
        bool changed = false;
        for (qsizetype g = before + 1; g <= after; ++g) changed = changed || grabs[g].changed;
        if (!changed) ++l.unchanged;
    }
    return l;
}

struct Scene {
    explicit Scene(const QString& name) : name(name) {}
    QString name;
    Spell orvane;
    Look seen;
    Spell bare;
    int bareFps = -1;   // the rate the bare window was given; -1: idle
    QList<double> cpuRatios;   // each spell's processor time to the bare window's spell after it
    QList<std::pair<double, double>> spellFrames;   // each spell's frames, the notch's and the bare window's
    double worstRatio() const { return cpuRatios.isEmpty() ? 0 : *std::max_element(cpuRatios.begin(), cpuRatios.end()); }
};
}

int main(int argc, char** argv)
{
    if (isBareRequest(argc, argv)) return runBare(argc, argv);
    QCoreApplication app(argc, argv);
    constexpr int kSpells = 3;
    const int spellSeconds = std::max(1, countSetting("ORVANE_BENCH_SECONDS", 30) / kSpells);
    const int seconds = spellSeconds * kSpells;
    QTemporaryDir dir;
    Targets targets;
    QList<Scene> scenes;

    // The bare window waits for its spells idle, below the notch's place, where the
    // look at the display does not see it.
    BareWindow bare(dir.filePath(QStringLiteral("bare-frames.log")));
    if (!bare.start()) {
        std::fprintf(stderr, "the bare window did not start\n");
        return 1;
    }
    bare.send("move 444 640");

    Orvane orvane;
    if (!orvane.start() || !orvane.waitForNotch()) {
        std::fprintf(stderr, "Orvane did not start\n");
        return 1;
    }
    const qint64 pid = orvane.pid();
    const auto notch = [&] { return orvane.state().value(QStringLiteral("notches")).toArray().first().toObject(); };
    const auto settle = [&] { sleepMs(3000); };
    // Spells of the notch and of the bare window in turn: the notch is stopped while
    // the bare window runs; the notch's first spell sets the bare window's rate.
    const auto measureScene = [&](Scene& scene) {
        for (int spell = 0; spell < kSpells; ++spell) {
            const Spell mine = measure(pid, orvane.frames(), spellSeconds);
            scene.orvane += mine;
            if (spell == 0) {
                const double fps = scene.orvane.fps(spellSeconds);
                // At or above the display's rate the rectangle moves with every frame Qt draws.
                scene.bareFps = fps < 0.5 ? -1 : fps >= 55 ? 0 : int(std::lround(fps));
            }
            ::kill(pid_t(pid), SIGSTOP);
            if (scene.bareFps >= 0) {
                bare.send("animate " + QByteArray::number(scene.bareFps));
                sleepMs(2000);
            }
            const Spell theirs = measure(bare.pid(), bare.frames(), spellSeconds);
            scene.bare += theirs;
            scene.cpuRatios.append(mine.cpuMs / std::max(1.0, theirs.cpuMs));
            scene.spellFrames.append({mine.frames, theirs.frames});
            bare.send("stop");
            sleepMs(500);
            ::kill(pid_t(pid), SIGCONT);
            sleepMs(1500);
        }
        scene.seen = look(orvane.frames());
    };
    orvane.ok(QStringLiteral("MovePointer"), {kCentre, 500.0});
    settle();

    Scene idle(QStringLiteral("idle"));
    measureScene(idle);
    scenes.append(idle);

    if (!orvane.ok(QStringLiteral("SetNowPlaying"), {nowPlaying(true)})
        || !waitFor([&] { return notch().value(QStringLiteral("liveActivity")).toString() == QLatin1String("isPlaying"); },
                    20000, 20)) {
        std::fprintf(stderr, "the playing track did not show on the notch\n");
        return 1;
    }
    settle();
    Scene closed(QStringLiteral("a track playing on the closed notch"));
    measureScene(closed);
    scenes.append(closed);

    orvane.ok(QStringLiteral("MovePointer"), {kCentre, kTop - 10});
    orvane.ok(QStringLiteral("Click"), {kCentre, kTop - 10, 0});
    if (!waitFor([&] { return notch().value(QStringLiteral("isExpanded")).toBool()
                              && !orvane.state().value(QStringLiteral("mediaPlayers")).toArray().isEmpty(); },
                 20000, 20)) {
        std::fprintf(stderr, "the player did not open\n");
        return 1;
    }
    settle();
    Scene playing(QStringLiteral("the open player playing"));
    measureScene(playing);
    scenes.append(playing);

    orvane.ok(QStringLiteral("SetNowPlaying"), {nowPlaying(false)});
    if (!waitFor([&] { return !orvane.state().value(QStringLiteral("nowPlaying")).toObject()
                                   .value(QStringLiteral("isPlaying")).toBool(); }, 20000, 20)) {
        std::fprintf(stderr, "the track did not pause\n");
        return 1;
    }
    settle();
    Scene paused(QStringLiteral("the open player paused"));
    measureScene(paused);
    const bool stillOpen = notch().value(QStringLiteral("isExpanded")).toBool();
    scenes.append(paused);
    orvane.stop();
    bare.stop();
    if (!stillOpen) {
        std::fprintf(stderr, "the player closed during the scenes\n");
        return 1;
    }

    std::printf("each scene %d s; frames that changed no pixel from a look of %d s at the display\n", seconds, kLookSeconds);
    for (const Scene& s : scenes) {
        printHeader(qPrintable(s.name));
        printRow(QStringLiteral("frames presented"), s.bare.frames, s.orvane.frames, 0);
        printRow(QStringLiteral("frames a second"), s.bare.fps(seconds), s.orvane.fps(seconds));
        printRow(QStringLiteral("processor time (ms)"), s.bare.cpuMs, s.orvane.cpuMs, 0);
        if (s.orvane.frames > 0 && s.bare.frames > 0)
            printRow(QStringLiteral("processor time a frame (ms)"), s.bare.cpuMs / s.bare.frames,
                     s.orvane.cpuMs / s.orvane.frames, 2);
        printRow(QStringLiteral("context switches"), s.bare.switches, s.orvane.switches, 0);
        printRow(QStringLiteral("look: frames presented"), std::nullopt, s.seen.frames, 0);
        printRow(QStringLiteral("look: of them judged (a grab before and after)"), std::nullopt, s.seen.judged, 0);
        printRow(QStringLiteral("look: of those changing no pixel"), std::nullopt, s.seen.unchanged, 0);
        if (s.bareFps >= 0)
            std::printf("(the bare window moved its rectangle %s)\n",
                        s.bareFps == 0 ? "with every frame at the display's rate"
                                       : qPrintable(QStringLiteral("%1 times a second").arg(s.bareFps)));
    }

    targets.check(QStringLiteral("idle: frames presented"), idle.orvane.frames, 0, QString());
    targets.check(QStringLiteral("open player paused: frames presented"), paused.orvane.frames, 0, QString());
    for (const Scene* s : {&closed, &playing})
        targets.check(s->name + QStringLiteral(": frames that changed no pixel, of those judged"),
                      s->seen.judged ? double(s->seen.unchanged) / s->seen.judged : 0, 0.05, QString());
    // A playing track's processor time, beside the bare window at the same rate: in
    // every spell, each set beside the bare window's spell that follows it.
    for (const Scene* s : {&closed, &playing}) {
        std::printf("%s: processor time to the bare window's, spell by spell:", qPrintable(s->name));
        for (qsizetype i = 0; i < s->cpuRatios.size(); ++i)
            std::printf(" %.2fx (frames %.0f, bare %.0f)", s->cpuRatios[i], s->spellFrames[i].first,
                        s->spellFrames[i].second);
        std::printf("\n");
        targets.check(s->name + QStringLiteral(": processor time to the bare window's at the same rate, worst spell"),
                      s->worstRatio(), 1.5, QStringLiteral("x"));
        targets.note(s->name + QStringLiteral(": processor time, every spell"), s->orvane.cpuMs, s->bare.cpuMs,
                     QStringLiteral(" ms"));
        targets.note(s->name + QStringLiteral(": frames a second"), s->orvane.fps(seconds), s->bare.fps(seconds),
                     QString());
    }
    return targets.report();
}
