#include "Orvane/Notch/NotchFixture.h"

#include "Orvane/Notch/NotchShape.h"

#include <QSignalSpy>

using LiveActivity = NotchController::LiveActivity;
using QuickPeek = NotchController::QuickPeek;
using Notification = NotchController::Notification;
using namespace NotchScreens;

namespace {
// A screen at the origin; a housing of the given size, or none (housingWidth 0).
ScreenInfo screenWith(double housingWidth, double housingHeight, double menuBar = 24, bool dropRightArea = false)
{
    ScreenInfo s;
    s.uuid = builtIn;
    s.main = true;
    s.builtIn = true;
    s.frame = QRectF(0, 0, 1512, 982);
    s.visibleFrame = QRectF(0, 0, 1512, 982 - menuBar);
    if (housingWidth > 0) {
        const double side = (1512 - housingWidth) / 2;
        s.safeAreaTop = housingHeight;
        s.auxiliaryTopLeftArea = QRectF(0, 982 - housingHeight, side, housingHeight);
        if (!dropRightArea) s.auxiliaryTopRightArea = QRectF(1512 - side, 982 - housingHeight, side, housingHeight);
    }
    return s;
}

enum class Kind { hardware, simulated, pill };
enum class State { idle, volume, locked, playing, peekCalendar, peekAdjusting, expanded, expandedOutput };
}
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(State)

class NotchGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void baseGeometry_data();
    void baseGeometry();
    void metricsAtRest_data();
    void metricsAtRest();
    void simulatedNotchNarrowsWhileInvisible();
    void damagedAdjustmentsSizeTheHitRegionsAsDrawn();
    void swipesShapeTheClosedNotch();
    void swipeRegion();
    void screenLookupIgnoresLetterCase();
    void shapeClamping_data();
    void shapeClamping();
    void pillBecomesACapsule();
};

void NotchGeometryTest::baseGeometry_data()
{
    QTest::addColumn<ScreenInfo>("screen");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("hasNotch");
    QTest::addColumn<QList<double>>("expected");   // width, height, expanded width, expanded height

    QTest::newRow("housing 188 x 38") << screenWith(188, 38) << false << true << QList<double>{188, 38, 348, 180};
    QTest::newRow("housing 180: expanded stays 345") << screenWith(180, 38) << false << true
                                                     << QList<double>{180, 38, 345, 180};
    QTest::newRow("housing 190: expanded 350") << screenWith(190, 38) << false << true
                                               << QList<double>{190, 38, 350, 180};
    QTest::newRow("housing 32 deep: expanded 175") << screenWith(188, 32) << false << true
                                                   << QList<double>{188, 32, 348, 175};
    QTest::newRow("housing ignores the simulated setting") << screenWith(188, 38) << true << true
                                                           << QList<double>{188, 38, 348, 180};
    QTest::newRow("one auxiliary area missing: pill") << screenWith(188, 38, 38, true) << false << false
                                                      << QList<double>{74, 32.5, 321, 175};
    ScreenInfo emptyArea = screenWith(188, 38, 38);
    emptyArea.auxiliaryTopRightArea = QRectF(1512, 944, 0, 38);
    QTest::newRow("one auxiliary area empty: pill") << emptyArea << false << false << QList<double>{74, 32.5, 321, 175};
    QTest::newRow("simulated, menu bar 24") << screenWith(0, 0) << true << false << QList<double>{140, 23, 345, 175};
    QTest::newRow("simulated, no menu bar") << screenWith(0, 0, 0) << true << false << QList<double>{140, 24, 345, 175};
    QTest::newRow("pill, menu bar 24") << screenWith(0, 0) << false << false << QList<double>{74, 18.5, 321, 175};
    QTest::newRow("pill, no menu bar") << screenWith(0, 0, 0) << false << false << QList<double>{74, 19.5, 321, 175};
}

void NotchGeometryTest::baseGeometry()
{
    QFETCH(ScreenInfo, screen);
    QFETCH(bool, force);
    QFETCH(bool, hasNotch);
    QFETCH(QList<double>, expected);
    const NotchGeometry g = NotchController::notchGeometry(screen, force);
    QCOMPARE((QList<double>{g.width, g.height, g.expandedWidth, g.expandedHeight}), expected);
    QCOMPARE(NotchController::screenHasNotch(screen), hasNotch);

    NotchFixture f;
    f.screens.setScreens({screen});
    f.settings.set(SettingsKeys::forceSimulatedNotch, force);
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    QCOMPARE(c->hasNotch(), hasNotch);
    QCOMPARE(c->hasSimulatedNotch(), force && !hasNotch);
    c->updateNotchGeometry(screen);
    QCOMPARE((QList<double>{c->notchWidth(), c->notchHeight(), c->notchExpandedWidth(), c->notchExpandedHeight()}),
             expected);
}

void NotchGeometryTest::metricsAtRest_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<State>("state");
    QTest::addColumn<QList<double>>("expected");   // width, height, top radius, bottom radius

    // Hardware: 188 x 38, expanded 348 x 180. Pill: 74 x 18.5, expanded 321 x 175.
    QTest::newRow("hardware idle") << Kind::hardware << State::idle << QList<double>{188, 38, 5, 10};
    QTest::newRow("hardware volume") << Kind::hardware << State::volume << QList<double>{188 + 184, 38, 8, 11.5};
    QTest::newRow("hardware locked") << Kind::hardware << State::locked << QList<double>{188 + 74, 38, 8, 11.5};
    QTest::newRow("hardware calendar peek") << Kind::hardware << State::peekCalendar
                                            << QList<double>{188 + 74, 38 + 32, 8, 19.5};
    QTest::newRow("hardware adjusting peek") << Kind::hardware << State::peekAdjusting
                                             << QList<double>{188, 38 + 36.8, 8, 19.5};
    QTest::newRow("hardware expanded") << Kind::hardware << State::expanded << QList<double>{348, 180, 17, 34};
    QTest::newRow("hardware expanded with output") << Kind::hardware << State::expandedOutput
                                                   << QList<double>{348, 212, 17, 34};
    QTest::newRow("pill volume") << Kind::pill << State::volume << QList<double>{74 + 172, 18.5, 8, 11.5};
    QTest::newRow("pill locked") << Kind::pill << State::locked << QList<double>{74 + 46, 18.5, 8, 11.5};
    QTest::newRow("pill playing") << Kind::pill << State::playing << QList<double>{74 + 62, 18.5, 8, 11.5};
    QTest::newRow("pill calendar peek") << Kind::pill << State::peekCalendar << QList<double>{74 + 62, 18.5 + 32, 8, 19.5};
    QTest::newRow("pill adjusting peek") << Kind::pill << State::peekAdjusting << QList<double>{74, 18.5 + 36.8, 8, 19.5};
    QTest::newRow("simulated playing") << Kind::simulated << State::playing << QList<double>{140 + 74, 23, 8, 11.5};
    QTest::newRow("simulated expanded") << Kind::simulated << State::expanded << QList<double>{345, 175, 17, 34};
}

void NotchGeometryTest::metricsAtRest()
{
    QFETCH(Kind, kind);
    QFETCH(State, state);
    QFETCH(QList<double>, expected);
    NotchFixture f;
    const ScreenInfo screen = kind == Kind::hardware ? screenWith(188, 38) : screenWith(0, 0);
    f.screens.setScreens({screen});
    f.settings.set(SettingsKeys::forceSimulatedNotch, kind == Kind::simulated);
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->updateNotchGeometry(screen);
    c->setIsVisible(true);
    switch (state) {
    case State::idle: break;
    case State::volume:
        c->setHasNotification(true);
        c->setNotification(Notification::didChangeVolume);
        break;
    case State::locked:
    case State::playing:
        c->setHasLiveActivity(true);
        c->setLiveActivity(state == State::locked ? LiveActivity::isLocked : LiveActivity::isPlaying);
        break;
    case State::peekCalendar:
    case State::peekAdjusting:
        c->setIsQuickPeeking(true);
        c->setQuickPeek(state == State::peekCalendar ? QuickPeek::isCalendar : QuickPeek::isAdjusting);
        break;
    case State::expanded:
    case State::expandedOutput:
        c->setIsExpanded(true);
        c->setUsesExpandedCornerRadius(true);
        c->setHasOutput(state == State::expandedOutput);
        c->setExpandedActivity(ExpandedActivity::nowPlaying);
        // The adjustment and a gesture play no part while expanded.
        c->setGestureVerticalDirection(NotchSwipeDirection::down);
        c->setGestureVerticalScroll(20);
        break;
    }
    const NotchMetricInputs inputs{true, true, 0, 0};
    QCOMPARE((QList<double>{c->currentWidth(inputs), c->currentHeight(inputs), c->currentTopCornerRadius(inputs),
                            c->currentCornerRadius(inputs)}),
             expected);
    if (state == State::expanded) QCOMPARE(c->currentWidth({true, true, 30, 30}), expected[0]);
}

void NotchGeometryTest::simulatedNotchNarrowsWhileInvisible()
{
    for (const bool simulated : {true, false}) {
        NotchFixture f;
        f.setScreens({housing(builtIn, true, true, 0), plain(external, false, 1512)});
        f.settings.set(SettingsKeys::forceSimulatedNotch, simulated);
        f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
        for (NotchController* c : f.coordinator.controllers(true)) {
            c->updateNotchGeometry(*c->screen());
            const double shown = (c->setIsVisible(true), c->currentWidth({}));
            const double hidden = (c->setIsVisible(false), c->currentWidth({}));
            QCOMPARE(shown - hidden, c->hasSimulatedNotch() ? 48.0 : 0.0);
        }
    }
}

// A hand-edited preferences file cannot make the hit regions differ from the drawn notch.
void NotchGeometryTest::damagedAdjustmentsSizeTheHitRegionsAsDrawn()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    f.settings.set(SettingsKeys::notchAdjustedWidth, -400.0);
    f.settings.set(SettingsKeys::notchAdjustedHeight, 9.0);
    NotchController* c = f.coordinator.controllers(true).value(0);
    QVERIFY(c);
    QCOMPARE(c->notchAdjustedWidth(), -2.0);
    QCOMPARE(c->notchAdjustedHeight(), 2.0);
    const NotchMetricInputs hit = c->hitRegionMetricInputs();
    QCOMPARE(hit.adjustedWidth, -2.0);
    QCOMPARE(hit.adjustedHeight, 2.0);
}

void NotchGeometryTest::swipesShapeTheClosedNotch()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->updateNotchGeometry(*c->screen());
    c->setIsVisible(true);
    c->setGestureVerticalDirection(NotchSwipeDirection::down);
    c->setGestureVerticalScroll(10);
    c->setGestureVerticalProgress(0.5);

    // The pull-down preview: wider, deeper, rounder, with a stronger shadow.
    c->setIsElevated(true);
    const NotchMetricInputs both{true, true, 0, 0};
    QCOMPARE(c->currentWidth(both), 188.0 + 10);
    QCOMPARE(c->currentHeight(both), 38.0 + 7.5);
    QCOMPARE(c->currentTopCornerRadius(both), 6.0);
    QCOMPARE(c->currentCornerRadius(both), 11.5);
    QCOMPARE(c->shadowOpacity(both), 0.4 + 0.0625);

    // Pulling down on the calendar while a dismissed now playing may come back narrows the notch.
    c->setHasLiveActivity(true);
    c->setLiveActivity(LiveActivity::isCalendar);
    c->dismissedLiveActivityStack = {LiveActivity::isPlaying};
    f.neighbours.nowPlaying = true;
    QCOMPARE(c->currentWidth(both), 188.0 + 74 - 10);
    QCOMPARE(c->currentHeight(both), 38.0);
    QCOMPARE(c->currentCornerRadius(both), 11.5);
    QCOMPARE(c->shadowOpacity(both), 0.4);

    // Pushed up: narrower by the travel (negative while swiping up).
    c->setGestureVerticalDirection(NotchSwipeDirection::up);
    c->setGestureVerticalScroll(-6);
    QCOMPARE(c->currentWidth(both), 188.0 + 74 - 6);
    // The adjustments count only on a display with a housing, and are not clamped.
    QCOMPARE(c->currentWidth({false, false, -200, 0}), 188.0 + 74 - 200);
}

void NotchGeometryTest::swipeRegion()
{
    NotchFixture f;
    f.setScreens({plain(external, true, 0)});
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    QVERIFY(c->swipeRegion().isNull());   // disabled
    c->enable();
    c->setIsVisible(true);
    // A pill: 2.5 points deeper than drawn, no flares, hanging from the top centre.
    QCOMPARE(c->swipeRegion(), QRectF(960 - 37, 1080 - 21, 74, 21));
    c->setIsExpanded(true);
    c->setHasOutput(true);
    c->setExpandedActivity(ExpandedActivity::nowPlaying);
    QCOMPARE(c->swipeRegion().height(), 175.0 + 32 + 2.5);
    c->setIsHidden(true);
    QVERIFY(c->swipeRegion().isNull());
    c->setIsHidden(false);
    f.screens.setScreens({});
    QVERIFY(c->swipeRegion().isNull());
    c->disable(true);

    NotchFixture notched;
    notched.setScreens({housing(builtIn, true, true, 0)});
    NotchController* n = notched.coordinator.controller(std::nullopt, true);
    n->enable();
    // A notch: widened by the flares on both sides, not deepened.
    QCOMPARE(n->swipeRegion(), QRectF(756 - 99, 982 - 38, 198, 38));
    n->disable(true);
}

void NotchGeometryTest::screenLookupIgnoresLetterCase()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::specificDisplay);
    f.settings.set(SettingsKeys::showOnDisplayUUID, builtIn.toLower());
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    QVERIFY(c);
    QCOMPARE(c->displayUUID(), builtIn.toLower());
    QVERIFY(c->screen());
    QVERIFY(c->hasNotch());
    QCOMPARE(NotchController::panelFrame(*c->screen()), QRectF(444, 662, 624, 320));
}

void NotchGeometryTest::shapeClamping_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("drawnTop");
    QTest::addColumn<double>("drawnBottom");

    QTest::newRow("as asked") << 5.0 << 10.0 << QRectF(0, 0, 188, 38) << 5.0 << 10.0;
    QTest::newRow("bottom cut to half the width") << 5.0 << 60.0 << QRectF(0, 0, 40, 100) << 5.0 << 20.0;
    QTest::newRow("bottom cut to the height, no room for a flare") << 8.0 << 60.0 << QRectF(0, 0, 188, 30) << 0.0
                                                                   << 30.0;
    QTest::newRow("flare at most 24") << 40.0 << 10.0 << QRectF(0, 0, 348, 180) << 24.0 << 10.0;
    QTest::newRow("flare at most the room") << 20.0 << 30.0 << QRectF(0, 0, 348, 36) << 6.0 << 30.0;
}

void NotchGeometryTest::shapeClamping()
{
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(QRectF, rect);
    QFETCH(double, drawnTop);
    QFETCH(double, drawnBottom);
    QCOMPARE(NotchShape::drawnBottomRadius(NotchShape::Style::notch, bottom, rect), drawnBottom);
    QCOMPARE(NotchShape::drawnTopRadius(NotchShape::Style::notch, top, bottom, rect), drawnTop);
    // The flares reach out from the top corners by their radius; the body keeps its rectangle.
    const QPainterPath outline = NotchShape::path(NotchShape::Style::notch, top, bottom, rect);
    QCOMPARE(outline.boundingRect(), rect.adjusted(-drawnTop, 0, drawnTop, 0));
    if (drawnTop > 0) QVERIFY(outline.contains(QPointF(rect.left() - drawnTop / 10, rect.top() + 0.01)));
    QVERIFY(!outline.contains(QPointF(rect.left() + 0.5, rect.bottom() - 0.5)) || drawnBottom < 1);
    QVERIFY(outline.contains(rect.center()));
}

void NotchGeometryTest::pillBecomesACapsule()
{
    const QRectF rect(0, 0, 74, 18.5);
    QCOMPARE(NotchShape::drawnBottomRadius(NotchShape::Style::pill, 40, rect), 9.25);
    const QPainterPath pill = NotchShape::path(NotchShape::Style::pill, 24, 40, rect);
    QCOMPARE(pill.boundingRect(), rect);   // no flares on a pill
    QVERIFY(!pill.contains(QPointF(0.5, 0.5)));
    QVERIFY(pill.contains(QPointF(9.25, 9.25)));

    // Radii are plain properties, so an animation on them redraws the outline.
    NotchShape shape;
    QSignalSpy spy(&shape, &NotchShape::topCornerRadiusChanged);
    shape.setTopCornerRadius(8);
    shape.setTopCornerRadius(8);
    QCOMPARE(spy.count(), 1);
    shape.setPill(true);
    QCOMPARE(shape.style(), NotchShape::Style::pill);
}

int main(int argc, char** argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    NotchGeometryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NotchGeometryTest.moc"
