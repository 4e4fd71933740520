#include "e2e/AppProcess.h"

#include <QDBusInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTest>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {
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

// The X server's own view: what is on screen, and the panel's bounding shape.
struct XScreen {
    Display* display = nullptr;
    XScreen()
    {
        // The server starts afresh when its last client leaves, and refuses
        // connections meanwhile: the previous test's program may just have left.
        for (int i = 0; i < 50 && !display; ++i) {
            display = XOpenDisplay(nullptr);
            if (!display) QThread::msleep(100);
        }
    }
    ~XScreen()
    {
        if (display) XCloseDisplay(display);
    }

    Window findNamed(Window under, const char* name) const
    {
        char* own = nullptr;
        if (XFetchName(display, under, &own) && own) {
            const bool match = qstrcmp(own, name) == 0;
            XFree(own);
            if (match) return under;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) found = findNamed(children[i], name);
        if (children) XFree(children);
        return found;
    }

    // The window's rectangle in root coordinates.
    QRect geometry(Window window) const
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, window, &a)) return {};
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

    // The bounding shape in root coordinates (the whole window when it has none).
    QRegion shape(Window window) const
    {
        const QRect frame = geometry(window);
        int count = 0, ordering = 0;
        XRectangle* rects = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
        QRegion region;
        for (int i = 0; i < count; ++i)
            region += QRect(frame.x() + rects[i].x, frame.y() + rects[i].y, rects[i].width, rects[i].height);
        if (rects) XFree(rects);
        return region;
    }

    QImage grab(const QRect& rect) const
    {
        XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x(), rect.y(), unsigned(rect.width()),
                                  unsigned(rect.height()), AllPlanes, ZPixmap);
        if (!image) return {};
        QImage copy(rect.size(), QImage::Format_RGB32);
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x) copy.setPixel(x, y, uint(XGetPixel(image, x, y)) | 0xff000000u);
        XDestroyImage(image);
        return copy;
    }
};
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
            const double scale = image.height() / kTop;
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

    // When a click opens the notch, the panel's shape grows before the opening
    // is drawn: the area it takes in shows nothing of what was there before (on
    // a screen without compositing a transparent pixel shows black).
    void firstFrameAfterAClickHasNoStalePixels()
    {
        XScreen x;
        QVERIFY(x.display);
        const Window root = DefaultRootWindow(x.display);
        // A white desktop, so anything left of it shows.
        XSetWindowBackground(x.display, root, WhitePixel(x.display, DefaultScreen(x.display)));
        XClearWindow(x.display, root);
        XSync(x.display, False);

        AppProcess app({QStringLiteral("ORVANE_SIM_SCREENS=") + kScreens});
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        app.advance(1);
        QThread::msleep(300);
        const Window panel = x.findNamed(root, "Orvane Notch");
        QVERIFY(panel);
        const QRect frame = x.geometry(panel);
        const QRegion before = x.shape(panel);

        // The notch as drawn until time moves on: the closed size at the top
        // centre, with room for its flares, pop and shadow.
        const QRect closed(frame.x() + frame.width() / 2 - 94 - 40, frame.y(), 188 + 80, 38 + 30);

        // The click goes out without waiting for its answer, and the screen is read
        // as fast as it can be from then on: a row just below the closed notch,
        // inside the open notch's extent, until the shape has grown and stayed a while.
        QDBusInterface control(QStringLiteral("com.pruvelkaston.Orvane.Simulator"), QStringLiteral("/Simulator"),
                               QStringLiteral("com.pruvelkaston.Orvane.Simulator"));
        const QRect row(frame.x() + frame.width() / 2 - 150, closed.bottom() + 4, 300, 1);
        control.asyncCall(QStringLiteral("Click"), kCentre, kTop - 10, 0);
        QElapsedTimer clock;
        clock.start();
        QRegion grown;
        qint64 grewAt = -1;
        int lightPixels = 0;
        while (clock.elapsed() < 5000 && (grewAt < 0 || clock.elapsed() - grewAt < 500)) {
            const QImage picture = x.grab(row);
            for (int px = 0; px < picture.width(); ++px)
                if (QColor(picture.pixel(px, 0)).lightness() > 200) ++lightPixels;
            if (lightPixels) {
                picture.save(artifactPath(QStringLiteral("paint-stale-after-click.png")));
                break;
            }
            if (grewAt < 0) {
                grown = x.shape(panel);
                if (grown.contains(row)) grewAt = clock.elapsed();
            }
        }
        QVERIFY2(!lightPixels, qPrintable(QStringLiteral("%1 light pixels below the closed notch after %2 ms")
                                              .arg(lightPixels).arg(clock.elapsed())));
        // The shape did grow, so the check above looked at the area it took in.
        const auto area = [](const QRegion& r) {
            qint64 sum = 0;
            for (const QRect& rect : r) sum += qint64(rect.width()) * rect.height();
            return sum;
        };
        QVERIFY2(area(grown) > area(before), qPrintable(QStringLiteral("%1 -> %2").arg(area(before)).arg(area(grown))));
    }
};

QTEST_GUILESS_MAIN(NotchPaintE2ETest)
#include "NotchPaintE2ETest.moc"
