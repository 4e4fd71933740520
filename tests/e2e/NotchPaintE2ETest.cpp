#include "e2e/AppProcess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdlib>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace NotchPaintScene {
// One built-in panel with a camera housing (188 by 38 points) at the top centre.
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
constexpr double kTop = 982;
constexpr double kCentre = 756;
// Cycles that may still fill caches, then the cycles measured, and the most a measured
// cycle may add.
constexpr int kWarmUpCycles = 4;
constexpr int kMeasuredCycles = 12;
constexpr qint64 kLeakPerCycleKb = 1024;

bool isExpanded(AppProcess& app)
{
    const QJsonArray notches = app.state().value("notches").toArray();
    return !notches.isEmpty() && notches[0].toObject().value("isExpanded").toBool();
}

// The process's resident memory, in kilobytes.
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The address sanitizer holds freed memory in quarantine before it uses it again, so a
// program that churns memory grows until the quarantine is full, whatever it keeps, and
// it keeps the stack of every allocation in a store that grows with each new stack. With
// neither (and nothing handed back to the system in between), the resident size follows
// what the program holds. A build without the sanitizer ignores these options.
QString sanitizerOptionsForSizes()
{
    const QString inherited = qEnvironmentVariable("ASAN_OPTIONS");
    return QStringLiteral("ASAN_OPTIONS=%1%2quarantine_size_mb=0:malloc_context_size=0:allocator_release_to_os_interval_ms=-1")
        .arg(inherited, inherited.isEmpty() ? QString() : QStringLiteral(":"));
}

// Moves virtual time on in steps of `step` with a real pause after each, so the
// render loop draws the motion frame by frame as it would on screen.
void advanceDrawing(AppProcess& app, double seconds, double step)
{
    for (double t = 0; t < seconds; t += step) {
        app.advance(step);
        QThread::msleep(15);
    }
}

class NotchPaintE2ETest : public QObject {
    Q_OBJECT
private slots:
    // Expanding and collapsing draws every frame of the motion with the same programs and
    // textures and keeps nothing per cycle: once the first cycles have filled the caches,
    // the process stops growing.
    void memoryStaysFlatAcrossExpandAndCollapse()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens, sanitizerOptionsForSizes()});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        const qint64 pid = app.process().processId();
        app.call("MovePointer", {kCentre, 500.0});
        advanceDrawing(app, 0.5, 0.05);
        const qint64 atRest = residentKb(pid);
        QList<qint64> sizes;   // after each cycle
        for (int cycle = 1; cycle <= kWarmUpCycles + kMeasuredCycles; ++cycle) {
            // Frames fall at other moments of the motion in each cycle, as they do on a real clock.
            const double step = 0.08 + 0.01 * (cycle % 5);
            app.call("Click", {kCentre, kTop - 10, 0});
            advanceDrawing(app, 1.5, step);
            QVERIFY(isExpanded(app));
            app.call("MovePointer", {kCentre, 500.0});
            advanceDrawing(app, 1.5, step);
            QVERIFY(!isExpanded(app));
            sizes << residentKb(pid);
        }
        QStringList shown;
        for (qint64 kb : std::as_const(sizes)) shown << QString::number(kb);
        qInfo("resident at rest %lld kB, after each cycle: %s", atRest, qPrintable(shown.join(QLatin1Char(' '))));
        // A shader program built and kept per drawn radius grew the first cycle alone by a
        // few hundred megabytes, and every later one that met new radii. (The first cycle
        // takes some 50 MB under the sanitizer, a little less without.)
        QVERIFY2(sizes.first() - atRest < 128 * 1024,
                 qPrintable(QStringLiteral("the first cycle took %1 kB").arg(sizes.first() - atRest)));
        // After the warm-up the process still settles a little (a few hundred kilobytes a
        // cycle, less and less), while a leak adds the same every cycle. The median step
        // is not moved by the odd cycle in which the allocator takes a new region; the
        // whole growth is bounded too, for a leak that shows only every few cycles.
        QList<qint64> steps;
        for (int i = kWarmUpCycles; i < sizes.size(); ++i) steps << sizes[i] - sizes[i - 1];
        std::sort(steps.begin(), steps.end());
        const qint64 median = steps[steps.size() / 2];
        QVERIFY2(median < kLeakPerCycleKb, qPrintable(QStringLiteral("grew by %1 kB a cycle").arg(median)));
        const qint64 growth = sizes.last() - sizes[kWarmUpCycles - 1];
        QVERIFY2(growth < kMeasuredCycles * kLeakPerCycleKb,
                 qPrintable(QStringLiteral("grew by %1 kB over %2 cycles").arg(growth).arg(kMeasuredCycles)));
    }

    // The notch's shadow follows its springs: under the opening notch and under
    // the open one it darkens the background just below the body, and nothing farther away.
    void shadowFollowsTheOpeningNotch()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        // The shade of the backdrop panel reaches farther than the shadow: only the shadow is measured here.
        app.call("WriteSetting", {QStringLiteral("progressiveBlur"), QStringLiteral("false")});
        const auto shadowed = [&](const QString& name) -> QString {
            const QImage image = app.screenshot(name);
            if (image.isNull()) return QStringLiteral("no picture");
            // The picture has the screen's scale; the lowest dark pixel of the centre
            // column (above any shadow) is the body's bottom edge.
            const double scale = displayScale;
            const int x = int(kCentre * scale);
            int bottom = int(300 * scale);
            while (bottom > 0 && QColor(image.pixel(x, bottom)).lightness() >= 30) --bottom;
            const QColor near(image.pixel(x, bottom + int(3 * scale)));
            const QColor far(image.pixel(x, bottom + int(60 * scale)));
            if (bottom <= int(30 * scale)) return name + QStringLiteral(": no body");
            if (near.lightness() >= 120) return name + QStringLiteral(": no shadow: ") + near.name();
            if (far != QColor(128, 128, 128)) return name + QStringLiteral(": shadow too far: ") + far.name();
            return {};
        };
        app.call("MovePointer", {kCentre, kTop - 10});
        app.advance(1);
        QString fault = shadowed(QStringLiteral("paint-hovered.png"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        app.call("Click", {kCentre, kTop - 10, 0});
        app.advance(0.12);
        fault = shadowed(QStringLiteral("paint-opening.png"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        app.advance(1.5);
        fault = shadowed(QStringLiteral("paint-open.png"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The expanded view keeps what it built once the notch has closed: what it kept
    // draws the same at every later opening, while it opens and once open. (The
    // first opening draws its opening frames a little dimmer, kept views or not.)
    void reopeningsDrawAlike()
    {
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        QList<QImage> pictures;
        for (int opening = 0; opening < 3; ++opening) {
            app.call("MovePointer", {kCentre, kTop - 10});
            app.advance(1);
            app.call("Click", {kCentre, kTop - 10, 0});
            app.advance(0.12);
            pictures << app.screenshot(QStringLiteral("reopen-%1-opening.png").arg(opening));
            app.advance(1.5);
            pictures << app.screenshot(QStringLiteral("reopen-%1-open.png").arg(opening));
            QVERIFY(isExpanded(app));
            app.call("MovePointer", {kCentre, 500.0});
            app.advance(2);
            QVERIFY(!isExpanded(app));
        }
        for (int i = 0; i < 2; ++i) {
            const QImage& first = pictures[2 + i];
            const QImage& second = pictures[4 + i];
            QVERIFY(!first.isNull() && first.size() == second.size());
            int differing = 0;
            for (int y = 0; y < first.height(); ++y)
                for (int x = 0; x < first.width(); ++x) {
                    const QRgb a = first.pixel(x, y), b = second.pixel(x, y);
                    if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
                        ++differing;
                }
            QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1: %2 pixels differ").arg(i ? "open" : "opening").arg(differing)));
        }
    }
};
}
using NotchPaintScene::NotchPaintE2ETest;

QTEST_GUILESS_MAIN(NotchPaintE2ETest)
#include "NotchPaintE2ETest.moc"
