// The calendar widget in the running application: a click opens the notch on
// the calendar, its header launches the desktop's calendar application, a day of
// the month grid selects that day, and the next event's row joins its meeting
// (or, with Option held, opens the event).
#include "e2e/AppProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <optional>

// The scene's helpers and its test class have a namespace of their own, so the
// scenes compile together as one unit whatever names their helpers share.
namespace CalendarViewScene {
// A 1512 x 982 screen with a camera housing 188 points wide: the open notch is 348 x 180 at the top centre.
const QString kScreens = QStringLiteral(
    R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in","frame":[0,0,1512,982],"builtIn":true,)"
    R"("main":true,"notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
constexpr double kScreenWidth = 1512, kScreenHeight = 982;
const QString kStore = QStringLiteral(
    R"({"status":"fullAccess","calendars":[{"id":"work","title":"Work","color":"#ff383c","type":"calDAV","account":"me@example.com"}]})");
const QString kEvents = QString::fromUtf8(
    R"([{"id":"review","calendar":"work","title":"Review","start":"2026-01-05T14:00:00+00:00","end":"2026-01-05T15:00:00+00:00","url":"https://zoom.us/j/5551234567"},)"
    R"({"id":"lunch","calendar":"work","title":"Lunch","start":"2026-01-06T12:00:00+00:00","end":"2026-01-06T13:00:00+00:00"}])");

// The widget's columns inside the open notch (x from its left edge): the housing's
// insets 18 on each side, and two columns 16 apart.
constexpr double kNotchLeft = (kScreenWidth - 348) / 2;
constexpr double kColumnWidth = (348 - 18 - 18 - 16) / 2.0;
constexpr double kDayColumnLeft = kNotchLeft + 18;
constexpr double kSideColumnLeft = kDayColumnLeft + kColumnWidth + 16;
constexpr double kOpenHeight = 180;
// A month of five rows (January 2026) has rows 20 points high.
constexpr double kGridRowHeight = 20;

QJsonObject notch(AppProcess& app) { return app.state().value("notches").toArray().first().toObject(); }
// Moves time on in frames, so the panel draws the motion as it goes.
void advanceDrawing(AppProcess& app, double seconds)
{
    for (double t = 0; t < seconds; t += 0.05) {
        app.advance(0.05);
        QThread::msleep(15);
    }
}

QStringList stringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray()) list << item.toString();
    return list;
}

bool startWithCalendar(AppProcess& app)
{
    if (!app.startPastOnboarding()) return false;
    app.call("SetCalendarStore", {kStore});
    if (!app.call("RequestCalendarAccess").toBool()) return false;
    app.call("WriteSetting", {"enableCalendar", "true"});
    app.call("SetCalendarEvents", {kEvents});
    app.call("WriteSetting", {"idleActivity", "\"calendar\""});
    app.advance(2.0);
    // The store is read off the main thread: wait for the events to arrive.
    for (int i = 0; i < 40; ++i) {
        if (app.state().value("calendar").toObject().value("events").toArray().size() == 2) break;
        app.advance(0.25);
        QThread::msleep(50);
    }
    app.advance(1.0);
    return true;
}

bool openNotch(AppProcess& app)
{
    app.call("MovePointer", {756.0, 972.0});
    app.advance(1.0);
    app.call("Click", {756.0, 972.0, 0});
    advanceDrawing(app, 1.5);
    const QJsonObject open = notch(app);
    return open.value("isExpanded").toBool() && open.value("expandedActivity").toString() == "calendar";
}

// Screenshots cover the screen at its device pixel ratio, top row at the top of the screen.
struct Picture {
    QImage image;
    double scale = 1;
    QPointF toScreen(const QPointF& pixel) const { return {pixel.x() / scale, kScreenHeight - pixel.y() / scale}; }
    int px(double screenX) const { return int(screenX * scale); }
    int py(double screenY) const { return int((kScreenHeight - screenY) * scale); }
};

Picture shoot(AppProcess& app, const QString& name)
{
    Picture picture;
    picture.image = app.screenshot(name).convertToFormat(QImage::Format_RGB32);
    picture.scale = displayScale;
    return picture;
}

// A pixel of full colour: the calendar colours and the rose of today, not the
// greys and whites of text nor a row's faint tint.
bool vivid(QRgb pixel)
{
    const int hi = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int lo = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return hi - lo > 110;
}

// The longest straight run of vivid pixels within the screen rectangle
// [left, right] x [bottom, top], along rows (horizontal) or columns; its middle in screen points.
std::optional<QPointF> longestVividRun(const Picture& p, double left, double right, double bottom, double top,
                                       bool horizontal, int minimum)
{
    const int x0 = p.px(left), x1 = p.px(right), y0 = p.py(top), y1 = p.py(bottom);
    int best = 0;
    QPointF middle;
    const int outer0 = horizontal ? y0 : x0, outer1 = horizontal ? y1 : x1;
    const int inner0 = horizontal ? x0 : y0, inner1 = horizontal ? x1 : y1;
    for (int o = outer0; o < outer1; ++o) {
        int run = 0;
        for (int i = inner0; i <= inner1; ++i) {
            const bool on = i < inner1 && vivid(horizontal ? p.image.pixel(i, o) : p.image.pixel(o, i));
            if (on) {
                ++run;
                continue;
            }
            if (run > best) {
                best = run;
                const double mid = i - run / 2.0;
                middle = horizontal ? QPointF(mid, o + 0.5) : QPointF(o + 0.5, mid);
            }
            run = 0;
        }
    }
    if (best < minimum * p.scale) return std::nullopt;
    return p.toScreen(middle);
}

// The middle of the vivid disc around a screen point: its top and bottom edges,
// read off a pixel column beside the middle (clear of the number drawn on it).
QPointF discCentre(const Picture& p, const QPointF& near, double aside)
{
    const int x = p.px(near.x() - aside);
    int top = p.py(near.y()), bottom = top;
    while (top > 0 && vivid(p.image.pixel(x, top - 1))) --top;
    while (bottom + 1 < p.image.height() && vivid(p.image.pixel(x, bottom + 1))) ++bottom;
    return {near.x(), p.toScreen(QPointF(x, (top + bottom + 1) / 2.0)).y()};
}

// How many pixels of the screen rectangle are nearly white.
int whitePixels(const Picture& p, double left, double right, double bottom, double top)
{
    int count = 0;
    for (int y = p.py(top); y < p.py(bottom); ++y)
        for (int x = p.px(left); x < p.px(right); ++x) {
            const QRgb c = p.image.pixel(x, y);
            if (qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) > 220) ++count;
        }
    return count;
}

// How many pixels of the screen rectangle differ between two pictures.
int differingPixels(const Picture& a, const Picture& b, double left, double right, double bottom, double top)
{
    int count = 0;
    for (int y = a.py(top); y < a.py(bottom); ++y)
        for (int x = a.px(left); x < a.px(right); ++x)
            if (a.image.pixel(x, y) != b.image.pixel(x, y)) ++count;
    return count;
}

class CalendarViewE2ETest : public QObject {
    Q_OBJECT
private slots:
    void clickOpensTheCalendarAndItsHeaderLaunchesTheCalendarApp()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(startWithCalendar(app), qPrintable(app.output()));
        QVERIFY2(openNotch(app), QJsonDocument(notch(app)).toJson().constData());
        QVERIFY(!app.screenshot(QStringLiteral("calendar-widget.png")).isNull());

        // The header sits at the housing's insets (18, 18) from the open notch's top-left corner.
        app.call("SetDefaultHandler", {"webcal", "org.gnome.Calendar"});
        app.call("Click", {kDayColumnLeft + 12.0, kScreenHeight - 18.0 - 25.0, 0});
        app.advance(0.5);
        QVERIFY(notch(app).value("isExpanded").toBool());
        QCOMPARE(stringList(app.state().value("launchedApplications")), QStringList{"org.gnome.Calendar"});

        QVERIFY(!app.callError("SetKeyboardModifiers", {"hyper"}).isEmpty());
        QVERIFY(!app.callError("SetDefaultHandler", {"web cal", "x"}).isEmpty());
        QVERIFY(app.callError("SetKeyboardModifiers", {"option"}).isEmpty());
    }

    void monthGridSelectsTheDayClicked()
    {
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens});
        QVERIFY2(startWithCalendar(app), qPrintable(app.output()));
        app.call("WriteSetting", {"alwaysShowMonthView", "true"});
        app.advance(0.5);
        QVERIFY2(openNotch(app), QJsonDocument(notch(app)).toJson().constData());
        const Picture before = shoot(app, QStringLiteral("calendar-month-grid.png"));
        QVERIFY(!before.image.isNull());
        QVERIFY(app.state().value("calendar").toObject().value("selectedDate").toString().startsWith("2026-01-05"));

        // Today (Monday 5 January) is selected: the rose disc in the side column.
        const double top = kScreenHeight, bottom = kScreenHeight - kOpenHeight;
        const auto run = longestVividRun(before, kSideColumnLeft, kSideColumnLeft + kColumnWidth, bottom, top, true, 12);
        QVERIFY2(run, "no selection disc on today in the month grid");
        const QPointF today = discCentre(before, *run, 6);

        // The cell one row down is Monday 12 January.
        app.call("Click", {today.x(), today.y() - kGridRowHeight, 0});
        advanceDrawing(app, 1.0);
        QVERIFY(notch(app).value("isExpanded").toBool());
        const QString selected = app.state().value("calendar").toObject().value("selectedDate").toString();
        QVERIFY2(selected.startsWith("2026-01-12"), qPrintable(selected));

        const Picture after = shoot(app, QStringLiteral("calendar-month-grid-selected.png"));
        // The day column shows the new day; today keeps no disc, the new day has the white one
        // (its number drawn in black on it).
        QVERIFY(differingPixels(before, after, kDayColumnLeft, kDayColumnLeft + kColumnWidth, bottom, top) > 200);
        QVERIFY(!longestVividRun(after, kSideColumnLeft, kSideColumnLeft + kColumnWidth, bottom, top, true, 12));
        const double x = today.x(), y = today.y() - kGridRowHeight;
        QVERIFY2(whitePixels(after, x - 9, x + 9, y - 9, y + 9) > 80 * after.scale * after.scale,
                 qPrintable(QString::number(whitePixels(after, x - 9, x + 9, y - 9, y + 9))));
        QVERIFY(whitePixels(before, x - 9, x + 9, y - 9, y + 9) < 60 * before.scale * before.scale);
    }

    void nextEventRowJoinsItsMeetingAndOptionOpensTheEvent()
    {
        // Ten minutes before the review, within its lead time.
        AppProcess app({"ORVANE_SIM_SCREENS=" + kScreens, "ORVANE_START_TIME=2026-01-05T13:50:00+00:00"});
        QVERIFY2(startWithCalendar(app), qPrintable(app.output()));
        const QJsonObject calendar = app.state().value("calendar").toObject();
        QCOMPARE(calendar.value("nextEventActivity").toObject().value("id").toString(), "review");
        QVERIFY2(openNotch(app), QJsonDocument(notch(app)).toJson().constData());
        const Picture open = shoot(app, QStringLiteral("calendar-next-event.png"));
        QVERIFY(!open.image.isNull());

        // The review's row in the day column, found by its calendar's colour bar.
        const double top = kScreenHeight, bottom = kScreenHeight - kOpenHeight;
        const auto bar = longestVividRun(open, kDayColumnLeft, kDayColumnLeft + kColumnWidth, bottom, top, false, 14);
        QVERIFY2(bar, "no event row in the day column");
        const QPointF row(bar->x() + 30, bar->y());

        app.call("Click", {row.x(), row.y(), 0});
        app.advance(0.5);
        QCOMPARE(stringList(app.state().value("openedUrls")), QStringList{"https://zoom.us/j/5551234567"});
        QVERIFY(stringList(app.state().value("launchedApplications")).isEmpty());

        // With Option held the same click opens the event: the desktop's calendar application is launched.
        app.call("SetDefaultHandler", {"webcal", "org.gnome.Calendar"});
        app.call("SetKeyboardModifiers", {"option"});
        QVERIFY(notch(app).value("isExpanded").toBool());
        app.call("Click", {row.x(), row.y(), 0});
        app.advance(0.5);
        QCOMPARE(stringList(app.state().value("launchedApplications")), QStringList{"org.gnome.Calendar"});
        QCOMPARE(stringList(app.state().value("openedUrls")), QStringList{"https://zoom.us/j/5551234567"});
    }
};
}
using CalendarViewScene::CalendarViewE2ETest;

QTEST_GUILESS_MAIN(CalendarViewE2ETest)
#include "CalendarViewE2ETest.moc"
