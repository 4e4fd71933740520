#include "Orvane/Effects/QuickHarness.h"
#include "Orvane/Effects/XvfbRelaunch.h"
#include "Orvane/Notch/NotchFixture.h"
#include "Orvane/Notch/NotchShape.h"

#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/NotchViews/ExpandedSnapshotRenderer.h"
#include "Orvane/NotchViews/HudMetrics.h"
#include "Orvane/NotchViews/NotchApproachWatch.h"
#include "Orvane/NotchViews/NotchViewModel.h"
#include "Platform/Input/EventMonitors.h"

#include <QDir>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {
// What the brightness HUD reads, settable by the test.
class FakeBrightness final : public QObject {
    Q_OBJECT
    Q_PROPERTY(float currentBrightness MEMBER currentBrightness NOTIFY changed)
    Q_PROPERTY(bool shouldShowExternalDisplaySymbol MEMBER shouldShowExternalDisplaySymbol NOTIFY changed)
public:
    float currentBrightness = 0.5f;
    bool shouldShowExternalDisplaySymbol = false;
signals:
    void changed();
};

// Pictures of the views for review, beside the end-to-end screenshots. Their names
// start with "view-": the end-to-end scenes write the same folder at the same time.
void keepPicture(QQuickWindow* window, const QString& name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {}
    if (!dir.exists(QStringLiteral("CMakeCache.txt"))) return;
    dir.mkpath(QStringLiteral("artifacts"));
    window->grabWindow().save(dir.filePath(QStringLiteral("artifacts/") + name));
}

// The views read the settings through the shared store, which the QML engine
// keeps for the whole run; the controllers get the same one, so both sides agree.
SettingsStore* g_settings = nullptr;

struct ViewWorld {
    NotchFixture notch;
    std::unique_ptr<NotchController> controller;
    QuickHarness harness;
    VolumeManager volume;
    FakeBrightness brightness;
    QQuickItem* root = nullptr;
    NotchViewModel* model = nullptr;

    explicit ViewWorld(bool housing)
    {
        notch.setScreens({housing ? NotchScreens::housing(NotchScreens::builtIn, true, true, 0)
                                  : NotchScreens::plain(NotchScreens::external, true, 0)});
        const QString uuid = housing ? NotchScreens::builtIn : NotchScreens::external;
        controller = std::make_unique<NotchController>(
            uuid, NotchEnvironment{notch.scheduler, notch.screens, *g_settings, notch.neighbours});
        if (const auto s = controller->screen()) controller->updateNotchGeometry(*s);
        controller->setIsVisible(true);
        root = harness.load("import QtQuick\nimport Orvane\nNotchView { width: 624; height: 320; controller: testController }",
                            {{QStringLiteral("testController"), QVariant::fromValue(controller.get())}}, {624, 320});
        if (!root) return;
        model = qobject_cast<NotchViewModel*>(root->property("model").value<QObject*>());
        model->setSources(&volume, &brightness);
        settle();
    }
    ~ViewWorld()
    {
        g_settings->set(SettingsKeys::showVolumePercentage, false);
        g_settings->set(SettingsKeys::hideVolumeLabel, false);
    }

    void settle()
    {
        notch.scheduler.runUntilIdle();
        harness.advance(2);
    }
    QQuickItem* item(const char* name) const { return root->findChild<QQuickItem*>(QString::fromLatin1(name)); }
    // Content made from the QML text, placed in the expanded view; nullptr when it does not build.
    QQuickItem* addToExpandedView(const QByteArray& qml) const
    {
        QQuickItem* view = item("expandedView");
        if (!view) return nullptr;
        QQmlComponent component(&AppEngine::qml());
        component.setData(qml, QUrl());
        auto* content = qobject_cast<QQuickItem*>(component.create());
        if (!content) qWarning().noquote() << component.errorString();
        else content->setParentItem(view);
        return content;
    }
    QRectF sceneRect(const char* name) const
    {
        QQuickItem* i = item(name);
        return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) : QRectF();
    }
    void showNotification(NotchController::Notification n)
    {
        controller->setNotification(n);
        controller->setHasNotification(true);
        settle();
    }
};
}

class NotchViewQuickTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void initTestCase()
    {
        g_settings = new SettingsStore(m_dir.filePath(QStringLiteral("com.pruvelkaston.Orvane.json")));
        SettingsStore::setShared(g_settings);
        StringCatalogue::install();
    }

    void closedNotchHangsFromTheTopCentre()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        QVERIFY(w.root);
        QQuickItem* stack = w.item("notchStack");
        QVERIFY(stack);
        const double width = w.controller->currentWidth(w.model->metricInputs());
        QCOMPARE(stack->width(), width);
        QCOMPARE(stack->height(), 38.0);
        QCOMPARE(stack->x(), (624 - width) / 2);
        QCOMPARE(stack->y(), 0.0);
        // The fill is the notch shape, not the pill.
        QQuickItem* fill = w.item("notchFill");
        QVERIFY(fill);
        QCOMPARE(fill->property("pill").toBool(), false);
        // The closed expanded view stays in the tree, invisible and shrunk.
        QQuickItem* expanded = w.item("expandedContainer");
        QVERIFY(expanded);
        QCOMPARE(expanded->opacity(), 0.0);
    }

    void hoverPopsTheBody()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        QQuickItem* body = w.item("notchBody");
        const QRectF before = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
        w.controller->setIsElevated(true);
        w.settle();
        const QRectF popped = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
        // After the spring has settled (to within its rest threshold).
        QVERIFY(qAbs(popped.width() - before.width() * 1.075) < 0.01);
        QVERIFY(qAbs(popped.height() - before.height() * 1.15) < 0.01);
        QVERIFY(qAbs(popped.top() - before.top()) < 0.01);
        QVERIFY(qAbs(popped.center().x() - before.center().x()) < 0.01);
    }

    // The expanded view is seen only inside the notch outline: with white content
    // filling it, the rounded bottom corners of the open notch stay background.
    void expandedViewIsClippedToTheOutline()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        QVERIFY(w.addToExpandedView("import QtQuick\nRectangle { anchors.fill: parent; color: \"white\" }"));
        w.controller->setIsExpanded(true);
        w.settle();

        const QRectF body = w.sceneRect("notchBody");
        QVERIFY(body.height() > 38);
        const QImage picture = w.harness.window()->grabWindow();
        keepPicture(w.harness.window(), QStringLiteral("view-expanded-clipped.png"));
        const auto at = [&](double x, double y) { return QColor(picture.pixel(int(x), int(y))); };
        QCOMPARE(at(body.center().x(), body.center().y()), QColor(Qt::white));
        // Just inside the body's rectangle, outside its rounded bottom corners.
        QCOMPARE(at(body.left() + 1, body.bottom() - 1), QColor(128, 128, 128));
        QCOMPARE(at(body.right() - 2, body.bottom() - 1), QColor(128, 128, 128));
    }

    // The open body is filled out to its outline on every side, around its opaque inside as well as over it.
    void openBodyIsFilledToItsEdges()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        w.controller->setIsExpanded(true);
        w.settle();
        const QRectF body = w.sceneRect("notchBody");
        const QImage picture = w.harness.window()->grabWindow();
        const double midY = body.center().y(), midX = body.center().x();
        for (const QPointF& p : {QPointF(body.left() + 1, midY), QPointF(body.right() - 2, midY),
                                 QPointF(midX, body.top() + 1), QPointF(midX, body.bottom() - 2)})
            QCOMPARE(QColor(picture.pixel(p.toPoint())), QColor(Qt::black));
    }

    // A collapsing swipe that has closed the notch keeps the shade dark over the
    // fill, although the expanded container has faded out.
    void collapsingSwipeKeepsTheShade()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        w.controller->setIsAdjusting(true);   // a coloured fill, so the shade shows
        w.settle();
        const QRectF body = w.sceneRect("notchBody");
        const QPoint top(int(body.center().x()), int(body.top() + 4));
        const QColor plain(w.harness.window()->grabWindow().pixel(top));
        QVERIFY(plain.lightness() > 60);

        w.controller->setIsCollapsingSwipe(true);
        w.settle();
        QCOMPARE(w.item("expandedContainer")->opacity(), 0.0);
        const QColor shaded(w.harness.window()->grabWindow().pixel(top));
        QVERIFY2(shaded.lightness() < 10, qPrintable(shaded.name()));

        w.controller->setIsCollapsingSwipe(false);
        w.controller->setIsAdjusting(false);
        w.settle();
    }

    // At rest with the player's bars moving, the notch is one still picture with the
    // bars drawn over it: the screen shows the same pixels as the live notch, and
    // the bars go back to their place when they stop and when the notch closes. A part
    // that leaves with the bars is drawn over the picture too, and what it shows while
    // away is what it shows in its place.
    void movingBarsAreDrawnOverAStillPicture()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        QQuickItem* filler = w.addToExpandedView("import QtQuick\n"
                                                 "Item {\n"
                                                 "    anchors.fill: parent\n"
                                                 "    Rectangle { x: 40; y: 12; width: 120; height: 30; radius: 8; color: \"white\" }\n"
                                                 "    Text { x: 40; y: 50; text: \"Title\"; color: \"white\" }\n"
                                                 "    Item {\n"
                                                 "        id: place\n"
                                                 "        x: 200.5; y: 14; width: 24; height: 24\n"
                                                 "        Rectangle {\n"
                                                 "            objectName: \"waveform\"\n"
                                                 "            readonly property Item home: place\n"
                                                 "            property bool canLeavePlace: true\n"
                                                 "            property bool isPlaying: true\n"
                                                 "            property var isPaused: true\n"
                                                 "            property point awayAt\n"
                                                 "            x: parent === place ? 0 : awayAt.x\n"
                                                 "            y: parent === place ? 0 : awayAt.y\n"
                                                 "            width: 24; height: 24; color: \"red\"\n"
                                                 "        }\n"
                                                 "    }\n"
                                                 "    Item {\n"
                                                 "        id: row\n"
                                                 "        x: 40.5; y: 70; width: 120; height: 14\n"
                                                 "        Text {\n"
                                                 "            objectName: \"companion\"\n"
                                                 "            readonly property bool leavesWithBars: true\n"
                                                 "            readonly property bool canLeavePlace: true\n"
                                                 "            readonly property Item home: row\n"
                                                 "            property point awayAt\n"
                                                 "            x: parent === row ? 0 : awayAt.x\n"
                                                 "            y: parent === row ? 0 : awayAt.y\n"
                                                 "            text: \"0:38\"; color: \"white\"\n"
                                                 "        }\n"
                                                 "    }\n"
                                                 "}\n");
        QVERIFY(filler);
        auto* bars = filler->findChild<QQuickItem*>(QStringLiteral("waveform"));
        QVERIFY(bars);
        QQuickItem* home = bars->parentItem();
        auto* companion = filler->findChild<QQuickItem*>(QStringLiteral("companion"));
        QVERIFY(companion);
        QQuickItem* companionHome = companion->parentItem();
        QQuickItem* still = w.item("stillPicture");
        QVERIFY(still);

        w.controller->setIsExpanded(true);
        w.settle();
        // Still bars stay in place and the notch is drawn live.
        QCOMPARE(bars->parentItem(), home);
        QVERIFY(!still->isVisible());
        const QImage live = w.harness.window()->grabWindow();

        bars->setProperty("isPaused", false);
        w.settle();
        QCOMPARE(bars->parentItem(), w.item("barsAwayLayer"));
        QCOMPARE(companion->parentItem(), w.item("barsAwayLayer"));
        QVERIFY(still->isVisible());
        // Below the flares' band the picture is copied over the body's width alone: the
        // picture drawn in its two parts is what the notch drew live.
        QQuickItem* band = w.item("stillPictureTop");
        QQuickItem* below = w.item("stillPictureBelow");
        QVERIFY(band && below);
        QVERIFY(below->isVisible());
        QVERIFY(below->width() < band->width());
        QCOMPARE(below->y(), band->y() + band->height());
        const QImage apart = w.harness.window()->grabWindow();
        keepPicture(w.harness.window(), QStringLiteral("view-bars-over-still-picture.png"));
        QCOMPARE(apart, live);

        companion->setProperty("text", QStringLiteral("0:39"));
        w.settle();
        const QImage changedApart = w.harness.window()->grabWindow();
        QVERIFY(changedApart != apart);

        bars->setProperty("isPaused", true);
        w.settle();
        QCOMPARE(bars->parentItem(), home);
        QCOMPARE(companion->parentItem(), companionHome);
        QVERIFY(!still->isVisible());
        QCOMPARE(w.harness.window()->grabWindow(), changedApart);

        bars->setProperty("isPaused", false);
        w.settle();
        QCOMPARE(bars->parentItem(), w.item("barsAwayLayer"));
        w.controller->setIsExpanded(false);
        QCOMPARE(bars->parentItem(), home);
        QCOMPARE(companion->parentItem(), companionHome);
        QVERIFY(!still->isVisible());
    }

    void plainScreenDrawsAPill()
    {
        ViewWorld w(false);
        QVERIFY(w.root);
        // Content without a request to animate: the full pill at once.
        w.model->runCutoutTransition(false, false, true);
        w.settle();
        QQuickItem* fill = w.item("notchFill");
        QCOMPARE(fill->property("pill").toBool(), true);
        QQuickItem* stack = w.item("notchStack");
        QCOMPARE(stack->width(), 74.0);
        QCOMPARE(stack->y(), 2.5);   // a pill sits below the top edge
        // Nothing to show: it shrinks to its point.
        w.model->runCutoutTransition(false, false, false);
        w.settle();
        const QRectF shrunk = w.sceneRect("notchStack");
        QVERIFY(shrunk.width() < 1);
    }

    void volumeHud_data()
    {
        QTest::addColumn<float>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<double>("wave1");
        QTest::addColumn<double>("wave2");
        QTest::addColumn<double>("offset");
        QTest::newRow("quarter") << 0.25f << false << 0.0 << 0.0 << 2.0;
        QTest::newRow("just above") << 0.2501f << false << 1.0 << 0.0 << 0.5;
        QTest::newRow("three quarters, muted") << 0.75f << true << 1.0 << 1.0 << -1.0;
    }
    void volumeHud()
    {
        QFETCH(float, volume);
        QFETCH(bool, muted);
        QFETCH(double, wave1);
        QFETCH(double, wave2);
        QFETCH(double, offset);
        ViewWorld w(true);
        QVERIFY(w.root);
        w.volume.apply(volume, muted);
        w.showNotification(NotchController::Notification::didChangeVolume);

        QQuickItem* glyph = w.item("speakerGlyph");
        QVERIFY(glyph);
        QQuickItem* icon = w.item("volumeIcon");
        QCOMPARE(icon->width(), 20.0);
        QCOMPARE(glyph->x() - (icon->width() - glyph->width()) / 2, offset);
        QCOMPARE(w.item("wave1")->opacity(), wave1);
        QCOMPARE(w.item("wave2")->opacity(), wave2);
        QCOMPARE(w.item("muteSlash")->opacity(), muted ? 1.0 : 0.0);
        QCOMPARE(w.item("volumeLabel")->property("text").toString(), QStringLiteral("Sound"));
        // The trailing side: a 68 pt bar without a percentage.
        QCOMPARE(w.item("levelBar")->width(), 68.0);
        QCOMPARE(w.item("trailingColumn")->width(), 79.5);
        if (muted) keepPicture(w.harness.window(), QStringLiteral("view-hud-volume-muted.png"));
    }

    void percentageAndHiddenLabel()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        g_settings->set(SettingsKeys::showVolumePercentage, true);
        g_settings->set(SettingsKeys::hideVolumeLabel, true);
        w.volume.apply(0.125f, false);
        w.showNotification(NotchController::Notification::didChangeVolume);
        QCOMPARE(w.item("percentage")->property("text").toString(), QStringLiteral("12"));
        QVERIFY(w.item("levelBar")->width() < 68);
        QCOMPARE(w.item("volumeLabel")->isVisible(), false);
        keepPicture(w.harness.window(), QStringLiteral("view-hud-volume-percentage.png"));
    }

    // Changing the picture setting or the bar style blends over a short spring
    // instead of swapping at once.
    void outputPictureAndBarStyleBlend()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        w.volume.apply(0.5f, false);
        w.controller->setNotificationContext(
            NotchController::NotificationContext{NotchController::Notification::didChangeVolume, QStringLiteral("airPodsPro")});
        w.showNotification(NotchController::Notification::didChangeVolume);
        QQuickItem* device = w.item("deviceImage");
        QQuickItem* speaker = w.item("speakerGlyph");
        QCOMPARE(device->opacity(), 1.0);
        QCOMPARE(speaker->isVisible(), false);

        // The first spring after a quiet spell starts from where it is, not at its end.
        QQuickItem* hud = w.item("volumeLeading");
        g_settings->set(SettingsKeys::hideVolumeLabel, true);
        w.harness.advance(0.05);
        const double label = hud->property("labelReveal").toDouble();
        QVERIFY2(label > 0.05 && label < 0.95, qPrintable(QString::number(label)));
        w.settle();

        g_settings->set(SettingsKeys::volumeOutputDevice, OutputDevice::symbol);
        w.harness.advance(0.05);
        QVERIFY2(device->opacity() > 0.05 && device->opacity() < 0.95, qPrintable(QString::number(device->opacity())));
        QVERIFY(speaker->isVisible());
        w.settle();
        QCOMPARE(device->isVisible(), false);
        QCOMPARE(speaker->opacity(), 1.0);

        QQuickItem* level = w.item("levelBar")->parentItem();
        const QColor accent = HudMetrics::accentColor();
        g_settings->set(SettingsKeys::volumeProgressStyle, HUDProgressStyle::accent);
        w.harness.advance(0.05);
        const QColor midway = level->property("fillStart").value<QColor>();
        QVERIFY2(midway != QColor(Qt::white) && midway != accent, qPrintable(midway.name()));
        w.settle();
        QCOMPARE(level->property("fillStart").value<QColor>(), accent);

        g_settings->set(SettingsKeys::volumeOutputDevice, OutputDevice::device);
        g_settings->set(SettingsKeys::volumeProgressStyle, HUDProgressStyle::white);
        g_settings->set(SettingsKeys::hideVolumeLabel, false);
        w.controller->setNotificationContext(std::nullopt);
    }

    void brightnessHudDrawsTheSun()
    {
        ViewWorld w(false);
        QVERIFY(w.root);
        w.model->runCutoutTransition(false, false, true);
        w.brightness.currentBrightness = 1.0f;
        w.showNotification(NotchController::Notification::didChangeBrightness);
        QQuickItem* sun = w.item("sunGlyph");
        QVERIFY(sun);
        QCOMPARE(sun->scale(), 0.9);   // without notch metrics
        QCOMPARE(w.item("brightnessLabel")->property("text").toString(), QStringLiteral("Display"));
        // Eight rays, 2.5 pt long at full brightness, their inner ends 4.25 pt from the centre.
        int rays = 0;
        for (QQuickItem* child : sun->childItems()) {
            if (!child->objectName().startsWith(QLatin1String("sunRay"))) continue;
            ++rays;
            if (child->objectName() != QLatin1String("sunRay0")) continue;
            QQuickItem* capsule = child->childItems().value(0);
            QVERIFY(capsule);
            const QRectF r = capsule->mapRectToItem(sun, QRectF(0, 0, capsule->width(), capsule->height()));
            QVERIFY(qAbs(r.height() - 2.5) < 0.01);
            QVERIFY(qAbs(r.bottom() - (sun->height() / 2 - 4.25)) < 0.01);
        }
        QCOMPARE(rays, 8);
        QCOMPARE(w.item("brightnessIcon")->width(), 18.0);
        keepPicture(w.harness.window(), QStringLiteral("view-hud-brightness-pill.png"));
    }

    // A sideways swipe brings in the chevron on its side only, sharpening as it goes.
    void sidewaysSwipeShowsItsChevron()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        QQuickItem* previous = w.item("previousSkipChevron");
        QQuickItem* next = w.item("nextSkipChevron");
        QVERIFY(previous && next);
        QCOMPARE(next->opacity(), 0.0);
        w.controller->setGestureHorizontalDirection(NotchSwipeDirection::right);
        w.controller->setGestureHorizontalProgress(0.5);
        w.settle();
        QCOMPARE(next->opacity(), 0.5);
        QCOMPARE(previous->opacity(), 0.0);
        QCOMPARE(next->property("values").toMap().value("blur").toDouble(), 4.0);
        // The next chevron sits at the notch's trailing end.
        const QRectF stack = w.sceneRect("notchStack");
        const QRectF chevron = next->mapRectToScene(QRectF(0, 0, next->width(), next->height()));
        QVERIFY2(chevron.right() <= stack.right() && chevron.right() > stack.right() - 30,
                 qPrintable(QStringLiteral("%1 in %2").arg(chevron.right()).arg(stack.right())));
        w.controller->setGestureHorizontalProgress(0.95);
        w.controller->setHasPassedHorizontalSwipeThreshold(true);
        w.settle();
        QCOMPARE(next->opacity(), 0.95);
        keepPicture(w.root->window(), QStringLiteral("view-chevron-mid-swipe.png"));
        w.controller->setGestureHorizontalDirection(NotchSwipeDirection::up);
        w.settle();
        QCOMPARE(next->opacity(), 0.0);
    }

    // The control strip's picture, as the expanded view makes it for the next
    // expansion, is the strip a player of the same controller shows live.
    // The expanded player is built between frames, hidden, once the pointer draws
    // near, so the first opening does not wait for it; the opening shows that same
    // player. At rest nothing of it is built.
    void thePlayerIsBuiltBeforeTheFirstOpening()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        w.harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.harness.window()));
        const auto player = [&]() -> QQuickItem* {
            auto* outer = w.root->findChild<QQuickItem*>(QStringLiteral("nowPlayingContent"));
            auto* inner = outer ? outer->property("item").value<QQuickItem*>() : nullptr;
            return inner ? inner->property("item").value<QQuickItem*>() : nullptr;
        };
        auto* content = w.item("nowPlayingContent");
        QVERIFY(content);
        QVERIFY(!player());
        // The opening's effects are drawn once, outside the window, and go: nothing of
        // them is made at rest or kept after.
        auto* warmUp = w.item("effectsWarmUp");
        QVERIFY(warmUp);
        QSignalSpy warmUpLoaded(warmUp, SIGNAL(loaded()));
        // Its pieces and their shadow's margin, wherever the panel lies in its window.
        const QRectF warmUpReach = warmUp->mapRectToScene(QRectF(-60, -60, 260, 150));
        QVERIFY2(!warmUpReach.intersects(QRectF(QPointF(0, 0), w.harness.window()->size())),
                 qPrintable(QStringLiteral("%1,%2").arg(warmUpReach.x()).arg(warmUpReach.y())));

        auto& pointer = static_cast<SimulatedEventMonitors&>(Platform::current().get<EventMonitors>());
        const QRectF near = NotchApproachWatch::region(*w.controller);
        pointer.movePointer({near.center().x(), 500});
        w.settle();
        QVERIFY(!player());
        QCOMPARE(warmUpLoaded.count(), 0);
        pointer.movePointer({near.center().x(), near.top() + 1});
        QTRY_VERIFY(player());
        QQuickItem* built = player();
        QVERIFY(!content->isVisible());
        QTRY_VERIFY(warmUp->property("done").toBool());
        QCOMPARE(warmUpLoaded.count(), 1);
        QVERIFY(!warmUp->property("item").value<QObject*>());

        w.controller->setExpanded(true, false, false);
        w.settle();
        QTRY_VERIFY(content->isVisible());
        QCOMPARE(player(), built);
        QVERIFY(built->isVisible());
    }

    void controlStripPictureIsTheLiveStrip_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("player alone") << false;
        QTest::newRow("duo column") << true;
    }
    void controlStripPictureIsTheLiveStrip()
    {
        QFETCH(bool, compact);
        ViewWorld w(true);
        QVERIFY(w.root);
        w.harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.harness.window()));
        QQmlComponent scene(&AppEngine::qml());
        scene.setData(R"(import QtQuick
import Orvane
Rectangle {
    property alias player: player
    color: "black"
    MediaPlayer {
        id: player
        anchors.fill: parent
        notchController: testController
        hasExpand: true
        hasTranslucency: false
        blendMode: "normal"
        showsControlHoverEffect: true
    }
})", QUrl(QStringLiteral("qrc:/tests/StripScene.qml")));
        QQmlContext context(AppEngine::qml().rootContext());
        context.setContextProperty(QStringLiteral("testController"), w.controller.get());
        std::unique_ptr<QQuickItem> live(qobject_cast<QQuickItem*>(scene.createWithInitialProperties(
            {{QStringLiteral("x"), 20}, {QStringLiteral("y"), 60}, {QStringLiteral("width"), compact ? 210 : 420},
             {QStringLiteral("height"), 240}}, &context)));
        QVERIFY2(live, qPrintable(scene.errorString()));
        live->property("player").value<QQuickItem*>()->setProperty("compactMode", compact);
        live->setParentItem(w.harness.window()->contentItem());
        w.settle();
        auto* strip = live->findChild<QQuickItem*>(QStringLiteral("controlStrip"));
        QVERIFY(strip);
        const QRect where = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height())).toAlignedRect();

        auto* renderer = w.root->findChild<ExpandedSnapshotRenderer*>();
        QVERIFY(renderer);
        QImage picture;
        bool answered = false;
        renderer->render(SnapshotRenderer::Content::controlStrip, QSizeF(strip->width(), strip->height()), 1.0, compact,
                         [&](QImage image) { picture = std::move(image); answered = true; });
        for (int i = 0; i < 600 && !answered; ++i) {
            w.harness.advance(0.05);
            QTest::qWait(10);
        }
        QVERIFY(answered && !picture.isNull());
        QCOMPARE(picture.size(), where.size());
        // Once it has answered, the grab lets go of its copy of the picture.
        QTRY_VERIFY(picture.isDetached());

        // The picture over the player's black, beside the strip on screen.
        QImage over(where.size(), QImage::Format_ARGB32_Premultiplied);
        over.fill(Qt::black);
        QPainter(&over).drawImage(0, 0, picture);
        const QImage shown = w.harness.window()->grabWindow().copy(where).convertToFormat(over.format());
        int worst = 0;
        QPoint at;
        for (int y = 0; y < over.height(); ++y)
            for (int x = 0; x < over.width(); ++x) {
                const QColor a = over.pixelColor(x, y), b = shown.pixelColor(x, y);
                const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                        std::abs(a.blue() - b.blue())});
                if (d > worst) { worst = d; at = QPoint(x, y); }
            }
        if (worst > 12) {
            keepPicture(w.harness.window(), QStringLiteral("view-strip-live.png"));
            over.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../artifacts/view-strip-picture.png")));
        }
        QVERIFY2(worst <= 12, qPrintable(QStringLiteral("%1 apart at (%2, %3)").arg(worst).arg(at.x()).arg(at.y())));
    }

    // The outline as the scene graph draws it, white on a mid-grey ground, against
    // the same outline painted with smoothing: every pixel the painted shape covers in
    // full or leaves clear is the same, and the pixels along the edge differ by no
    // more than a soft edge does.
    void drawsThePaintedOutline_data()
    {
        QTest::addColumn<bool>("pill");
        QTest::addColumn<QSizeF>("body");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::newRow("closed notch") << false << QSizeF(188, 32) << 6.0 << 10.0;
        QTest::newRow("open notch") << false << QSizeF(300, 150) << 24.0 << 32.0;
        QTest::newRow("fractional size") << false << QSizeF(201.3, 47.6) << 13.7 << 19.2;
        QTest::newRow("square corners") << false << QSizeF(120, 40) << 0.0 << 0.0;
        QTest::newRow("pill") << true << QSizeF(74, 30) << 15.0 << 15.0;
        QTest::newRow("capsule, radius past the height") << true << QSizeF(120, 18.5) << 40.0 << 40.0;
        QTest::newRow("one-unit rule") << true << QSizeF(80, 1) << 0.0 << 0.0;
    }
    void drawsThePaintedOutline()
    {
        QFETCH(bool, pill);
        QFETCH(QSizeF, body);
        QFETCH(double, top);
        QFETCH(double, bottom);
        const QSize size(420, 200);
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
import QtQuick
import Orvane
Item {
    width: 420; height: 200
    NotchShape { objectName: "shape"; y: 10; color: "white" }
})",
                                        {}, size);
        QVERIFY(root);
        auto* shape = root->findChild<NotchShape*>(QStringLiteral("shape"));
        QVERIFY(shape);
        shape->setPill(pill);
        shape->setTopCornerRadius(top);
        shape->setBottomCornerRadius(bottom);
        shape->setX(20);
        shape->setWidth(body.width() + 2 * shape->flareMargin());
        shape->setHeight(body.height());
        harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
        harness.advance(0.1);
        QImage drawn = harness.window()->grabWindow();
        QCOMPARE(drawn.size(), size);
        drawn = drawn.convertToFormat(QImage::Format_RGB32);

        QImage painted(size, QImage::Format_RGB32);
        painted.fill(QColor(128, 128, 128));
        {
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(shape->x(), shape->y());
            painter.fillPath(NotchShape::path(shape->style(), top, bottom, shape->bodyRect()), Qt::white);
        }

        int covered = 0, worstEdge = 0;
        double drawnArea = 0, paintedArea = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int d = qRed(drawn.pixel(x, y)), p = qRed(painted.pixel(x, y));
                drawnArea += (d - 128) / 127.0;
                paintedArea += (p - 128) / 127.0;
                if (p >= 254 || p <= 128) {
                    QVERIFY2(std::abs(d - p) <= 3,
                             qPrintable(QStringLiteral("%1 where the painted shape has %2 at %3, %4").arg(d).arg(p).arg(x).arg(y)));
                    covered += p >= 254;
                } else {
                    worstEdge = std::max(worstEdge, std::abs(d - p));
                }
            }
        }
        QVERIFY(covered > 0);
        QVERIFY2(worstEdge <= 80, qPrintable(QStringLiteral("an edge pixel differs by %1").arg(worstEdge)));
        QVERIFY2(std::abs(drawnArea - paintedArea) <= 0.02 * paintedArea + 2,
                 qPrintable(QStringLiteral("%1 px drawn, %2 painted").arg(drawnArea).arg(paintedArea)));

        // A change of radius or size draws again; a clear colour draws nothing.
        shape->setWidth(shape->width() + 20);
        harness.advance(0.1);
        drawn = harness.window()->grabWindow();
        const int right = int(shape->x() + shape->bodyRect().right()) - 3;
        QCOMPARE(qRed(drawn.pixel(right, int(shape->y()) + int(body.height() / 2))), 255);
        shape->setColor(Qt::transparent);
        harness.advance(0.1);
        drawn = harness.window()->grabWindow();
        QCOMPARE(qRed(drawn.pixel(int(shape->x() + shape->width() / 2), int(shape->y()))), 128);
    }

    void noNotificationLeavesTheColumnsInvisible()
    {
        ViewWorld w(true);
        QVERIFY(w.root);
        w.controller->setNotification(NotchController::Notification::didChangeVolume);
        w.settle();
        QCOMPARE(w.item("leadingColumn")->opacity(), 0.0);
        QCOMPARE(w.item("trailingColumn")->width(), 79.5);
        // The closed trailing column shrinks towards its outer edge.
        QQuickItem* trailing = w.item("trailingColumn");
        const QRectF squeezed = w.sceneRect("trailingColumn");
        const QRectF unscaled = trailing->parentItem()->mapRectToScene(
            QRectF(trailing->x(), trailing->y(), trailing->width(), trailing->height()));
        QVERIFY(squeezed.width() < unscaled.width() / 2);
        QVERIFY(qAbs(squeezed.right() - unscaled.right()) < 0.01);
    }
};

// The notch body's clip and effects are layers, which render only with a real scene graph.
int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QApplication app(argc, argv);
    NotchViewQuickTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "NotchViewQuickTest.moc"
