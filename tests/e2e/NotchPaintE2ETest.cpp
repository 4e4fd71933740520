#include "e2e/AppProcess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTest>
#include <QThread>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace NotchPaintScene {
// One built-in panel with a camera housing (188 by 38 points) at the top centre.
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
constexpr double kTop = 982;
constexpr double kCentre = 756;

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
    // Expanding and collapsing draws every frame of the motion with the same
    // programs and textures: after the first cycle the process does not grow.
    void memoryStaysFlatAcrossExpandAndCollapse()
    {
        // The address sanitizer keeps freed memory in quarantine and maps shadow
        // memory as the heap grows, so the resident size says nothing there.
        if (qEnvironmentVariableIsSet("ORVANE_SANITIZED"))
            QSKIP("the resident size is not the application's under the sanitizers");
        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        const qint64 pid = app.process().processId();
        app.call("MovePointer", {kCentre, 500.0});
        advanceDrawing(app, 0.5, 0.05);
        const qint64 atRest = residentKb(pid);
        qint64 afterFirst = 0;
        for (int cycle = 1; cycle <= 5; ++cycle) {
            // Frames fall at other moments of the motion in each cycle, as they do on a real clock.
            const double step = 0.03 + 0.01 * cycle;
            app.call("Click", {kCentre, kTop - 10, 0});
            advanceDrawing(app, 1.5, step);
            QVERIFY(isExpanded(app));
            app.call("MovePointer", {kCentre, 500.0});
            advanceDrawing(app, 1.5, step);
            QVERIFY(!isExpanded(app));
            const qint64 rss = residentKb(pid);
            qInfo("resident at rest %lld kB, after cycle %d: %lld kB", atRest, cycle, rss);
            if (cycle == 1) afterFirst = rss;
        }
        // A shader program built and kept per drawn radius grew the first cycle alone
        // by a few hundred megabytes, and every later one that met new radii.
        QVERIFY2(afterFirst - atRest < 64 * 1024, qPrintable(QStringLiteral("the first cycle took %1 kB")
                                                                  .arg(afterFirst - atRest)));
        const qint64 growth = residentKb(pid) - afterFirst;
        QVERIFY2(growth < 24 * 1024, qPrintable(QStringLiteral("grew by %1 kB over 4 cycles").arg(growth)));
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
};
}
using NotchPaintScene::NotchPaintE2ETest;

QTEST_GUILESS_MAIN(NotchPaintE2ETest)
#include "NotchPaintE2ETest.moc"
