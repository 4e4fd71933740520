// Wallpaper windows, the near-white sample and the agent's log road, over the
// simulated window list, wallpaper, processes and log.
#include "Orvane/Status/WallpaperChangeMonitor.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Wallpaper/Wallpaper.h"
#include "Platform/WindowList/WindowList.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Scheduler.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The visible frame equals the whole frame, so these tests leave no room for a menu bar or dock.
ScreenInfo screen(const QString& uuid, QRectF frame, bool main)
{
    ScreenInfo s;
    s.uuid = uuid;
    s.frame = frame;
    s.visibleFrame = frame;
    s.main = main;
    return s;
}

// Takes bare variants rather than typed values, so that a row can put the wrong type in a field,
// such as the text "-5" for the layer.
QVariantMap entry(const QVariant& owner, const QVariant& name, const QVariant& layer, const QVariant& number,
                  const QVariant& bounds)
{
    return {{WindowList::ownerNameKey, owner}, {WindowList::nameKey, name}, {WindowList::layerKey, layer},
            {WindowList::numberKey, number}, {WindowList::boundsKey, bounds}};
}

// Doubles under the four keys of a window-server rectangle; y counts down here, unlike in
// ScreenInfo frames.
QVariantMap bounds(double x, double y, double w, double h) { return {{"X", x}, {"Y", y}, {"Width", w}, {"Height", h}}; }

// White, with the bottom `darkShare` of its height black.
QImage picture(double darkShare, QSize size = QSize(200, 100))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Truncates to whole rows: 0.2 of 100 rows is 20. A share of 0 gives an empty rectangle and
    // the picture stays white.
    const int dark = int(size.height() * darkShare);
    // Image rows count from the top, so the dark band starts at height minus dark: row 80 of 100
    // for a share of 0.2.
    painter.fillRect(QRect(0, size.height() - dark, size.width(), dark), Qt::black);
    return image;
}

// One main screen of 1000 × 500 points and no wallpaper window until showWallpaper is called. A
// test hands the members one by one to the sampling function, which keeps the three sources
// separately replaceable.
struct Fixture {
    SimulatedScreens screens;
    SimulatedWindowList windows;
    SimulatedWallpaper wallpaper;
    const ScreenInfo main = screen("MAIN", QRectF(0, 0, 1000, 500), true);
    Fixture() { screens.setScreens({main}); }
    void showWallpaper(const QImage& image)
    {
        // The window covers the whole main screen. The default 200 × 100 picture has the same 2:1
        // shape, so one pixel stands for 5 × 5 points and nothing is cropped.
        windows.setWindows({{7, "Dock", "Wallpaper-", -2147483624, QRectF(0, 0, 1000, 500), image}});
    }
};
}

class WallpaperChangeMonitorTest : public QObject {
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void bestWindowFitsTheScreen();
    void nearlyWhite_data();
    void nearlyWhite();
    void outsideTheWindowTellsNothing();
    void pictureFileWithoutWindows();
    void agentLogRoad();
};

// Two rows are accepted; each of the others spoils a single field, so a failure names the check
// that broke.
void WallpaperChangeMonitorTest::entries_data()
{
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<bool>("accepted");
    const auto b = bounds(0, 0, 100, 100);
    QTest::newRow("the Dock's wallpaper") << entry("Dock", "Wallpaper-", -2147483624, 5, b) << true;
    // The longer name shows that "Wallpaper-" need only be a prefix, and -5 that the layer need
    // not be the Dock's own number.
    QTest::newRow("the window manager's") << entry("WindowManager", "Wallpaper-x", -5, 5, b) << true;
    QTest::newRow("another owner") << entry("Finder", "Wallpaper-", -2147483624, 5, b) << false;
    QTest::newRow("another name") << entry("Dock", "Desktop", -2147483624, 5, b) << false;
    QTest::newRow("layer 0") << entry("Dock", "Wallpaper-", 0, 5, b) << false;
    QTest::newRow("layer as text") << entry("Dock", "Wallpaper-", "-5", 5, b) << false;
    QTest::newRow("negative number") << entry("Dock", "Wallpaper-", -5, -1, b) << false;
    // 2^33 has 32 zero low bits, so cutting it to 32 bits would turn it into window 0 instead of
    // rejecting it. The cast comes first because shifting a 32-bit int by 33 is undefined.
    QTest::newRow("number beyond 32 bits") << entry("Dock", "Wallpaper-", -5, qint64(1) << 33, b) << false;
    QTest::newRow("empty bounds") << entry("Dock", "Wallpaper-", -5, 5, bounds(0, 0, 0, 100)) << false;
    QTest::newRow("bounds not a rectangle") << entry("Dock", "Wallpaper-", -5, 5, QVariant("0,0,10,10")) << false;
}

void WallpaperChangeMonitorTest::entries()
{
    QFETCH(QVariantMap, entry);
    QFETCH(bool, accepted);
    // Looks only at whether a window came back, not at the fields copied into it.
    QCOMPARE(WallpaperWindow::fromEntry(entry).has_value(), accepted);
}

// Runs the choice of window over screens side by side, stacked and absent. The right answer is
// mostly listed last, so that simply taking the first window would fail.
void WallpaperChangeMonitorTest::bestWindowFitsTheScreen()
{
    SimulatedScreens screens;
    const ScreenInfo left = screen("L", QRectF(0, 0, 1512, 982), true);
    const ScreenInfo right = screen("R", QRectF(1512, 0, 1920, 1080), false);
    screens.setScreens({left, right});
    // Window-server bounds: y down from the main display's top.
    const WallpaperWindow onLeft{1, QRectF(0, 0, 1512, 982), "Wallpaper-", -2147483624};
    // The main display's top is at y 982 counted upwards and the right screen's at 1080, so in
    // window-server terms its top is 982 - 1080 = -98.
    const WallpaperWindow onRight{2, QRectF(1512, -98, 1920, 1080), "Wallpaper-", -2147483624};
    QCOMPARE(bestWallpaperWindow(right, {onLeft, onRight}, screens)->id, 2u);
    QCOMPARE(bestWallpaperWindow(left, {onRight, onLeft}, screens)->id, 1u);
    QCOMPARE(bestWallpaperWindow(std::nullopt, {onRight, onLeft}, screens)->id, 1u);   // the main display's

    // Equal scores: the first listed wins.
    const WallpaperWindow twin{3, onLeft.bounds, "Wallpaper-", -2147483624};
    // The twin shares bounds, name and layer with onLeft, which leaves the list position as the
    // only difference.
    QCOMPARE(bestWallpaperWindow(left, {twin, onLeft}, screens)->id, 3u);
    // A name other than "Wallpaper-" costs a point.
    const WallpaperWindow named{4, onLeft.bounds, "Wallpaper-Dynamic", -2147483624};
    // Same bounds again, with the longer name listed first: the lost point has to outweigh the
    // list order.
    QCOMPARE(bestWallpaperWindow(left, {named, onLeft}, screens)->id, 1u);
    QCOMPARE(bestWallpaperWindow(left, {}, screens), std::nullopt);

    // Screens stacked: the frames are turned into window-server coordinates before they are compared.
    SimulatedScreens stacked;
    const ScreenInfo lower = screen("LO", QRectF(0, 0, 1000, 500), true);
    const ScreenInfo upper = screen("UP", QRectF(0, 500, 1000, 500), false);
    stacked.setScreens({lower, upper});
    const WallpaperWindow onLower{5, QRectF(0, 0, 1000, 500), "Wallpaper-", -2147483624};
    // The upper screen's top is at 500 + 500 = 1000 and the main top at 500, hence y = 500 - 1000
    // = -500. Compared without turning, the upper frame at y 500 to 1000 would overlap neither
    // window.
    const WallpaperWindow onUpper{6, QRectF(0, -500, 1000, 500), "Wallpaper-", -2147483624};
    QCOMPARE(bestWallpaperWindow(upper, {onLower, onUpper}, stacked)->id, 6u);
    QCOMPARE(bestWallpaperWindow(lower, {onUpper, onLower}, stacked)->id, 5u);

    SimulatedScreens none;
    none.setScreens({});
    // With no screen there is no frame to score against, so the first window listed is returned
    // rather than nothing.
    QCOMPARE(bestWallpaperWindow(std::nullopt, {onRight, onLeft}, none)->id, 2u);
}

void WallpaperChangeMonitorTest::nearlyWhite_data()
{
    QTest::addColumn<double>("darkShare");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("white");
    // The screen is 1000 × 500 points, y up; the picture's dark part is at its bottom.
    QTest::newRow("pure white") << 0.0 << QRectF(0, 0, 1000, 500) << true;
    // This row and the next bracket the limit: 10 % dark still counts as nearly white, 20 % does
    // not.
    QTest::newRow("a dark strip over 20 %") << 0.2 << QRectF(0, 0, 1000, 500) << false;
    QTest::newRow("a dark strip over 10 %") << 0.1 << QRectF(0, 0, 1000, 500) << true;
    // With y up, 250 to 500 is the upper half, which maps to picture rows 0 to 49, all white. A
    // missed flip would swap the results of this row and the next.
    QTest::newRow("top half of a half-dark picture") << 0.5 << QRectF(0, 250, 1000, 250) << true;
    QTest::newRow("bottom half of a half-dark picture") << 0.5 << QRectF(0, 0, 1000, 250) << false;
}

void WallpaperChangeMonitorTest::nearlyWhite()
{
    QFETCH(double, darkShare);
    QFETCH(QRectF, rect);
    QFETCH(bool, white);
    Fixture f;
    f.showWallpaper(picture(darkShare));
    // The function returns an optional, and an empty one does not equal false, so the dark rows
    // need a real sample and not just a missing answer.
    QCOMPARE(sampleWallpaperIsNearlyWhite(f.main, rect, f.windows, f.screens, f.wallpaper), white);
}

void WallpaperChangeMonitorTest::outsideTheWindowTellsNothing()
{
    Fixture f;
    f.showWallpaper(picture(0));
    // The rectangle starts at x 2000 while the window ends at 1000, so there are no pixels to
    // judge.
    QCOMPARE(sampleWallpaperIsNearlyWhite(f.main, QRectF(2000, 0, 100, 100), f.windows, f.screens, f.wallpaper),
             std::nullopt);
    // A window that cannot be captured tells nothing either.
    f.showWallpaper(QImage());
    QCOMPARE(sampleWallpaperIsNearlyWhite(f.main, QRectF(0, 0, 100, 100), f.windows, f.screens, f.wallpaper),
             std::nullopt);
}

void WallpaperChangeMonitorTest::pictureFileWithoutWindows()
{
    Fixture f;
    QCOMPARE(sampleWallpaperIsNearlyWhite(f.main, QRectF(0, 0, 1000, 500), f.windows, f.screens, f.wallpaper),
             std::nullopt);   // no window, no picture

    QTemporaryDir dir;
    const QString file = dir.filePath("wallpaper.png");
    // Taller than the screen's shape: covering crops its top and bottom.
    QVERIFY(picture(0.5, QSize(400, 400)).save(file));
    // Still no window in the list, so the picture file is the only source left for the sample.
    f.wallpaper.setPicture(Wallpaper::readPicture(file));
    // Scaled to the 1000-point width, the 400 × 400 picture is 1000 points high, twice the screen.
    // The crop at both ends leaves the border between white and black inside the screen: the top
    // 100 points are white, the bottom 100 black.
    QCOMPARE(sampleWallpaperIsNearlyWhite(f.main, QRectF(0, 400, 1000, 100), f.windows, f.screens, f.wallpaper), true);
    QCOMPARE(sampleWallpaperIsNearlyWhite(f.main, QRectF(0, 0, 1000, 100), f.windows, f.screens, f.wallpaper), false);

    // The name ends in .png but the content is text, so the null result has to come from decoding
    // and not from the extension.
    const QString notPicture = dir.filePath("notes.png");
    QFile text(notPicture);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the buffered text to disk; before that the reader might find an empty file.
    text.close();
    QVERIFY(Wallpaper::readPicture(notPicture).isNull());
    QVERIFY(Wallpaper::readPicture(dir.filePath("missing.png")).isNull());
}

// Follows the agent from absent to launched to ended, and checks which log messages count as a
// change while it runs.
void WallpaperChangeMonitorTest::agentLogRoad()
{
    ManualScheduler scheduler;
    // Installed before the monitor is built, and cleared at the end because the scheduler is a
    // local variable.
    Scheduler::setMain(&scheduler);
    SimulatedWorkspace workspace;
    SimulatedProcesses processes;
    SimulatedLogSource log;
    SimulatedWallpaper wallpaper;
    const QString agent = WallpaperChangeMonitor::processName;
    // Takes the agent out of the simulated process table first, so that the test starts without it
    // whatever the table holds.
    processes.remove(processes.pidOf(agent));
    WallpaperChangeMonitor monitor(workspace, processes, log, wallpaper);
    int changes = 0;
    connect(&monitor, &WallpaperChangeMonitor::didChange, this, [&] { ++changes; });
    monitor.isMonitoring = true;
    monitor.startObserving();
    monitor.startLogStream();
    QVERIFY(!monitor.isReading());   // the agent does not run

    const qint32 pid = processes.ensure(agent);
    // The launch notice carries the pid just entered in the process table, and with it the monitor
    // starts reading without another startLogStream.
    workspace.launch({pid, std::nullopt, std::nullopt, agent});
    QVERIFY(monitor.isReading());
    // Name and pid match the running agent, so the message text alone decides whether a record
    // counts.
    auto write = [&](const QString& message) {
        LogEntry e;
        e.message = message;
        e.process = agent;
        e.processID = pid;
        e.date = QDateTime::currentDateTimeUtc();
        log.append(e);
    };
    // The stream hands records over through the event loop.
    write("END - Exporting wallpaper");
    // That nothing happens cannot be polled for, so the test gives the event loop 50 ms to deliver
    // the record before it looks.
    QTest::qWait(50);
    QCOMPARE(changes, 0);
    write("BEGIN - Exporting wallpaper for display 1");
    // Polls while the event loop runs and goes on as soon as the record arrives. Only the BEGIN
    // record has counted, so the END before it left no trace.
    QTRY_COMPARE(changes, 1);
    QCOMPARE(monitor.changes(), 1);

    // The agent ends: the reader goes and nothing is read until it launches again.
    processes.remove(pid);
    workspace.terminate({pid, std::nullopt, std::nullopt, agent});
    QVERIFY(!monitor.isReading());
    Scheduler::setMain(nullptr);
}

// No window system is needed: QPainter here draws only into a QImage.
QTEST_GUILESS_MAIN(WallpaperChangeMonitorTest)
#include "WallpaperChangeMonitorTest.moc"
