// The longest the interface takes to answer while views come and go, on the real
// clock: the simulator's Ping is sent again and again from a thread of its own
// while the benchmark presses each onboarding page's Continue (and the
// introduction's Get Started), shows each settings pane in turn and lets the
// headphone notice come and close. A view whose teardown (or start) waits on the
// main thread shows as one long answer. Each transition's figure is the longest
// answer from its trigger until its new view stood for a settling span; the
// longest answer over as long a span with nothing changing is printed beside it.
// Exits non-zero when an answer across any transition exceeds 100 ms. On a loaded
// machine the program may answer that late with nothing changing: the rest spells
// then show it, and a transition is held to the longest answer at rest next to it
// (never below 100 ms), so that load alone fails nothing while a view that stalls
// the interface beyond what load does still fails.
//
//   TransitionStallBench       the benchmark (needs DISPLAY and a session bus)
//
// ORVANE_BENCH_RUNS (default 1) walks the whole round that many times, each with a
// fresh program, and keeps each transition's longest answer.
// ORVANE_BENCH_SCENES (default all) names the scenes walked, comma-separated, of
// onboarding, settings and notch.

#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>

using namespace Bench;

namespace {
constexpr double kTargetMs = 100;
// How long each new view stands after its transition, so that the old view's
// teardown, which may follow an animation, falls inside the measured span.
constexpr int kSettleMs = 2500;
const QString kService = QStringLiteral("com.pruvelkaston.Orvane.Simulator");

// Sends Ping after Ping (a few milliseconds apart) on a connection of its own and
// keeps each one's send and answer times.
class Pinger : public QThread {
public:
    struct Answer {
        qint64 sent;
        qint64 answered;
    };
    void run() override
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("pinger"));
        const QDBusMessage ping = QDBusMessage::createMethodCall(kService, QStringLiteral("/Simulator"), kService,
                                                                QStringLiteral("Ping"));
        while (!m_stop) {
            const qint64 sent = monotonicUs();
            const QDBusMessage reply = bus.call(ping, QDBus::Block, 60000);
            const qint64 answered = monotonicUs();
            if (reply.type() != QDBusMessage::ReplyMessage) m_failures.fetch_add(1);
            {
                QMutexLocker lock(&m_mutex);
                m_answers.append({sent, answered});
            }
            QThread::msleep(3);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("pinger"));
    }
    void finish()
    {
        m_stop = true;
        wait();
    }
    // The longest answer (ms) whose wait overlapped [from, to].
    double longestBetween(qint64 from, qint64 to)
    {
        QMutexLocker lock(&m_mutex);
        qint64 longest = 0;
        for (const Answer& a : m_answers)
            if (a.answered >= from && a.sent <= to) longest = std::max(longest, a.answered - a.sent);
        return double(longest) / 1000;
    }
    int answersBetween(qint64 from, qint64 to)
    {
        QMutexLocker lock(&m_mutex);
        return int(std::count_if(m_answers.begin(), m_answers.end(),
                                 [&](const Answer& a) { return a.answered >= from && a.sent <= to; }));
    }
    int failures() const { return m_failures.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_failures{0};
    QMutex m_mutex;
    QList<Answer> m_answers;
};

struct Figure {
    QString what;
    double longestMs = 0;
    double atRestMs = 0;
};

class Round {
public:
    Round(Orvane& orvane, Pinger& pinger, QList<Figure>& figures) : m_orvane(orvane), m_pinger(pinger), m_figures(figures) {}

    // Runs `trigger`, waits until `done` holds, lets the new view stand, and keeps the longest
    // answer over that span beside the longest over as long a span at rest right after it.
    bool measure(const QString& what, const std::function<bool()>& trigger, const std::function<bool()>& done)
    {
        const qint64 from = monotonicUs();
        if (!trigger()) return fail(what + QStringLiteral(": the trigger failed"));
        if (!waitFor(done, 30000, 20)) return fail(what + QStringLiteral(": the change did not come"));
        sleepMs(kSettleMs);
        const qint64 to = monotonicUs();
        // The same span again with nothing asked of the program: the machine's own noise.
        sleepMs(int((to - from) / 1000));
        const qint64 restEnd = monotonicUs();
        if (m_pinger.answersBetween(from, to) < 2) return fail(what + QStringLiteral(": Ping was not answered"));
        keep(what, m_pinger.longestBetween(from, to), m_pinger.longestBetween(to, restEnd));
        return true;
    }

    QJsonObject state() { return m_orvane.state(); }

private:
    bool fail(const QString& why)
    {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return false;
    }
    void keep(const QString& what, double longest, double atRest)
    {
        for (Figure& f : m_figures) {
            if (f.what != what) continue;
            f.longestMs = std::max(f.longestMs, longest);
            f.atRestMs = std::max(f.atRestMs, atRest);
            return;
        }
        m_figures.append({what, longest, atRest});
    }

    Orvane& m_orvane;
    Pinger& m_pinger;
    QList<Figure>& m_figures;
};

QJsonObject shownWindow(const QJsonObject& state, const QString& kind)
{
    for (const QJsonValue& w : state.value(QStringLiteral("windows")).toArray())
        if (w.toObject().value(QStringLiteral("kind")).toString() == kind && w.toObject().value(QStringLiteral("visible")).toBool())
            return w.toObject();
    return {};
}

QString onboardingPage(const QJsonObject& state)
{
    return state.value(QStringLiteral("onboarding")).toObject().value(QStringLiteral("page")).toString();
}

// Clicks the shown onboarding window's named button once it takes clicks.
bool press(Orvane& orvane, const QString& id)
{
    QJsonObject button;
    const bool enabled = waitFor([&] {
        for (const QJsonValue& c : shownWindow(orvane.state(), QStringLiteral("onboarding")).value(QStringLiteral("controls")).toArray())
            if (c.toObject().value(QStringLiteral("id")).toString() == id) button = c.toObject();
        return button.value(QStringLiteral("enabled")).toBool();
    }, 30000, 50);
    if (!enabled) return false;
    const QJsonArray f = button.value(QStringLiteral("frame")).toArray();
    const double x = f[0].toDouble() + f[2].toDouble() / 2, y = f[1].toDouble() + f[3].toDouble() / 2;
    return orvane.ok(QStringLiteral("MovePointer"), {x, y}) && orvane.ok(QStringLiteral("Click"), {x, y, 0});
}

bool onboarding(Round& round, Orvane& orvane)
{
    orvane.ok(QStringLiteral("SetCalendarStore"),
              {QStringLiteral(R"({"status":"notDetermined","grantOnRequest":true,"calendars":[]})")});
    // Trusted already: the last page goes on without waiting for a return.
    orvane.ok(QStringLiteral("SetAccessibilityTrust"), {true});
    if (!waitFor([&] { return onboardingPage(orvane.state()) == QLatin1String("music"); }, 30000, 50)) return false;
    sleepMs(kSettleMs);
    const QStringList pages{QStringLiteral("music"), QStringLiteral("browser"), QStringLiteral("calendar"),
                            QStringLiteral("bluetooth"), QStringLiteral("accessibility")};
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString next = i + 1 < pages.size() ? pages[i + 1] : QStringLiteral("intro");
        if (!round.measure(QStringLiteral("onboarding: Continue on the %1 page").arg(pages[i]),
                           [&] { return press(orvane, QStringLiteral("continue")); },
                           [&] { return onboardingPage(orvane.state()) == next; }))
            return false;
    }
    return round.measure(QStringLiteral("onboarding: Get Started on the introduction"),
                         [&] { return press(orvane, QStringLiteral("getStarted")); },
                         [&] { return shownWindow(orvane.state(), QStringLiteral("onboarding")).isEmpty(); });
}

bool settingsPanes(Round& round, Orvane& orvane)
{
    if (!orvane.ok(QStringLiteral("OpenSettings"), {QStringLiteral("general")})) return false;
    const auto settings = [&] { return orvane.state().value(QStringLiteral("settings")).toObject(); };
    if (!waitFor([&] { return settings().value(QStringLiteral("effectiveTab")).toString() == QLatin1String("general"); }, 30000, 50))
        return false;
    sleepMs(kSettleMs);
    QStringList tabs;
    for (const QJsonValue& row : settings().value(QStringLiteral("sidebar")).toArray())
        if (row.toObject().value(QStringLiteral("enabled")).toBool()) tabs.append(row.toObject().value(QStringLiteral("tab")).toString());
    tabs.removeAll(QStringLiteral("general"));
    tabs.append(QStringLiteral("general"));   // and back, so the last pane is left too
    if (!tabs.contains(QStringLiteral("connectivity"))) {
        std::fprintf(stderr, "the Connectivity pane is not in the sidebar\n");
        return false;
    }
    QString shown = QStringLiteral("general");
    for (const QString& tab : tabs) {
        if (!round.measure(QStringLiteral("settings: %1 pane to %2").arg(shown, tab),
                           [&] { return orvane.ok(QStringLiteral("SelectSettingsTab"), {tab}); },
                           [&] { return settings().value(QStringLiteral("effectiveTab")).toString() == tab; }))
            return false;
        shown = tab;
    }
    return round.measure(QStringLiteral("settings: the window closed"),
                         [&] { return orvane.ok(QStringLiteral("CloseWindow"), {QStringLiteral("settings")}); },
                         [&] { return shownWindow(orvane.state(), QStringLiteral("settings")).isEmpty(); });
}

bool headphoneNotice(Round& round, Orvane& orvane)
{
    const auto notification = [&] {
        return orvane.state().value(QStringLiteral("notches")).toArray().first().toObject().value(QStringLiteral("notification")).toString();
    };
    orvane.ok(QStringLiteral("SetBluetoothAuthorization"), {QStringLiteral("allowedAlways")});
    // The notice comes and shows its model's clip; what is measured is its closing,
    // which it does by itself.
    orvane.ok(QStringLiteral("SetOutputDevice"),
              {QStringLiteral(R"({"uid":"aa-bb-cc-dd-ee-ff:output","name":"AirPods Pro","transport":"bluetooth",)"
                              R"("modelUID":"2014 004c","batteryLevels":{"left":80,"right":60}})")});
    if (!waitFor([&] { return notification() == QLatin1String("didConnectAirPods"); }, 30000, 20)) {
        std::fprintf(stderr, "the headphone notice did not come\n");
        return false;
    }
    // Its coming has played out; it stays for a few seconds more.
    sleepMs(1500);
    return round.measure(QStringLiteral("notch: the headphone notice closed"), [] { return true; },
                         [&] { return notification() == QLatin1String("none"); });
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = countSetting("ORVANE_BENCH_RUNS", 1);
    QList<Figure> figures;
    Targets targets;
    int failures = 0;
    const QStringList chosen = QString::fromLocal8Bit(qgetenv("ORVANE_BENCH_SCENES")).split(u',', Qt::SkipEmptyParts);
    for (const QString& name : chosen) {
        if (QStringList{QStringLiteral("onboarding"), QStringLiteral("settings"), QStringLiteral("notch")}.contains(name)) continue;
        std::fprintf(stderr, "ORVANE_BENCH_SCENES: no scene is named %s\n", qPrintable(name));
        return 1;
    }

    for (int run = 0; run < runs; ++run) {
        struct Scene {
            QString name;
            QByteArray preferences;
            std::function<bool(Round&, Orvane&)> walk;
        };
        const QList<Scene> scenes{
            {QStringLiteral("onboarding"), R"({"isFirstLaunch": true})", onboarding},
            {QStringLiteral("settings"), R"({"isFirstLaunch": false})", settingsPanes},
            {QStringLiteral("notch"), R"({"isFirstLaunch": false})", headphoneNotice},
        };
        for (const Scene& scene : scenes) {
            if (!chosen.isEmpty() && !chosen.contains(scene.name)) continue;
            Orvane orvane(scene.preferences);
            if (!orvane.start()) {
                std::fprintf(stderr, "Orvane did not answer Ping\n");
                return 1;
            }
            if (scene.preferences.contains("false") && !orvane.waitForNotch()) {
                std::fprintf(stderr, "the notch did not come\n");
                return 1;
            }
            Pinger pinger;
            pinger.start();
            Round round(orvane, pinger, figures);
            const bool walked = scene.walk(round, orvane);
            pinger.finish();
            failures += pinger.failures();
            orvane.stop();
            if (!walked) targets.fail(QStringLiteral("a scene could not be walked through (see above)"));
        }
    }

    std::printf("\n%d round%s; the longest answer to Ping (ms) from each trigger until its view settled\n", runs,
                runs == 1 ? "" : "s");
    std::printf("%-58s %12s %12s\n", "transition", "at rest", "longest");
    for (const Figure& f : figures) {
        std::printf("%-58s %12.1f %12.1f\n", qPrintable(f.what), f.atRestMs, f.longestMs);
        const double limit = std::max(kTargetMs, f.atRestMs);
        targets.check(limit > kTargetMs ? f.what + QStringLiteral(" (held to its rest spells' longest)") : f.what,
                      f.longestMs, limit, QStringLiteral(" ms"));
    }
    std::fflush(stdout);
    if (failures > 0) targets.fail(QStringLiteral("%1 Ping calls failed").arg(failures));
    return targets.report();
}
