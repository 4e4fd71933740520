#include "Orvane/Notch/NotchFixture.h"

#include "Orvane/App/SpaceManager.h"
#include "Orvane/Notch/NotchBackdropPanel.h"
#include "Orvane/Notch/NotchPanel.h"
#include "Orvane/Notch/NotchSwipeMonitor.h"
#include "Platform/Simulator/WindowTags.h"
#include "Runtime/Animation.h"

#include <QSignalSpy>

using LiveActivity = NotchController::LiveActivity;
using namespace NotchScreens;

class NotchEnablementTest : public QObject {
    Q_OBJECT
private slots:
    void enableBuildsBothPanelsAtTheTopCentre();
    void panelsFollowTheirScreen();
    void disableImmediately();
    void fadedDisableThenEnableKeepsThePanels();
    void fadedDisableEndsWithoutPanels();
    void enableWhileTheNotchMustHide();
    void enableWithoutScreen();
    void simulatedNotchShowsAfterItsCutout();
    void pointerPassesThroughOutsideTheNotch();
    void reloadOnAPillEndsTheQuickPeek();
    void trackedPropertiesNotifyOnlyOnChange();
};

void NotchEnablementTest::enableBuildsBothPanelsAtTheTopCentre()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->enable();
    QVERIFY(c->isEnabled() && c->isVisible() && !c->isHidden());
    NotchPanel* notch = c->windowController();
    NotchBackdropPanel* backdrop = c->backdropWindowController();
    QVERIFY(notch && backdrop);
    QCOMPARE(WindowTags::kind(notch), QStringLiteral("notchPanel"));
    QCOMPARE(WindowTags::kind(backdrop), QStringLiteral("notchBackdropPanel"));
    // 1512 x 982 at the origin: x 444, y 662 in model coordinates, the top edge of the screen.
    QCOMPARE(f.screens.fromQt(notch->geometry()), QRectF(444, 662, 624, 320));
    QCOMPARE(backdrop->geometry(), notch->geometry());
    QVERIFY(notch->isVisible() && backdrop->isVisible());
    QVERIFY(notch->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(notch->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(backdrop->flags().testFlag(Qt::WindowTransparentForInput));
    QCOMPARE(c->space()->windows(), (QSet<QWindow*>{notch, backdrop}));
    QVERIFY(c->swipeMonitor()->isRunning());
    QCOMPARE((QList<double>{c->notchWidth(), c->notchHeight()}), (QList<double>{188, 38}));
    // The hosted view draws the closed notch at its metrics.
    QVERIFY2(notch->rootObject(), "the notch view did not load");

    c->makeWindows(*c->screen());
    QCOMPARE(c->windowController(), notch);   // built once
    c->disable(true);
}

void NotchEnablementTest::panelsFollowTheirScreen()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    f.coordinator.reloadDisplays(false);
    NotchController* c = f.controllerOf(builtIn);
    NotchPanel* notch = c->windowController();
    // The same display, moved and resized: the panels move without being rebuilt.
    f.setScreens({housing(builtIn, true, true, 100, 1728, 1117)});
    f.coordinator.reloadDisplays(false);
    QCOMPARE(c->windowController(), notch);
    QCOMPARE(f.screens.fromQt(notch->geometry()), QRectF(100 + 864 - 312, 1117 - 320, 624, 320));
    QCOMPARE(c->notchWidth(), 1728.0 - 2 * 662);
    // A rebuild makes new panels.
    f.coordinator.reloadDisplays(true);
    QVERIFY(c->windowController() != notch);
    QVERIFY(c->windowController());
    f.coordinator.disableAll(true);
}

void NotchEnablementTest::disableImmediately()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->enable();
    c->setHasExpandedBackdropLuma(true);
    c->setMediaKeyEdgeScroll(2);
    c->setHasLiveActivity(true);
    c->setLiveActivity(LiveActivity::isPlaying);
    const quint64 nonce = c->disableTransitionNonce;
    c->disable(true);
    QCOMPARE(c->disableTransitionNonce, nonce + 1);
    QVERIFY(!c->isEnabled() && !c->isVisible() && !c->isHidden());
    QVERIFY(!c->windowController() && !c->backdropWindowController());
    QVERIFY(c->space()->windows().isEmpty());
    QVERIFY(!c->swipeMonitor()->isRunning());
    QVERIFY(!c->hasExpandedBackdropLuma());
    QCOMPARE(c->mediaKeyEdgeScroll(), 0.0);
    QVERIFY(!c->hasLiveActivity());   // presentations dismissed
    NotchFixture::flushDeletes();
    QVERIFY(WindowTags::taggedWindows().isEmpty());

    // On a disabled controller only the media-key monitoring is re-evaluated.
    f.neighbours.mediaKeys.reset();
    c->disable(true);
    QCOMPARE(c->disableTransitionNonce, nonce + 1);
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(false));
}

void NotchEnablementTest::fadedDisableThenEnableKeepsThePanels()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->enable();
    NotchPanel* notch = c->windowController();
    c->disable(false);
    QVERIFY(!c->isEnabled());
    QVERIFY(!c->isVisible());
    QCOMPARE(Transaction::animationFor(c, "isVisible"), Animation::spring(0.3, 1.0));
    f.scheduler.advance(0.1);
    c->enable();
    f.scheduler.advance(2);   // the fade's completion finds a newer nonce
    QCOMPARE(c->windowController(), notch);
    QVERIFY(c->isEnabled() && c->isVisible());
    QCOMPARE(Transaction::animationFor(c, "isVisible"), Animation::none());
    c->disable(true);
}

void NotchEnablementTest::fadedDisableEndsWithoutPanels()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->enable();
    c->disable(false);
    QVERIFY(c->windowController());   // still fading
    f.scheduler.advance(Animation::spring(0.3, 1.0).completionTime() + 0.01);
    QVERIFY(!c->windowController() && !c->backdropWindowController());
}

void NotchEnablementTest::enableWhileTheNotchMustHide()
{
    NotchFixture f;
    f.setScreens({plain(external, true, 0)});
    f.settings.set(SettingsKeys::enableNowPlaying, true);
    f.neighbours.hide = [](const NotchController&) { return true; };
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->setIsMouseInside(true);
    c->enable();
    QVERIFY(c->windowController());
    QVERIFY(c->isHidden() && !c->isVisible());
    QCOMPARE(Transaction::animationFor(c, "isVisible"), Animation::none());
    QVERIFY(!c->isMouseInside());   // hiding always clears the hover flags
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(false));
    c->disable(true);
}

void NotchEnablementTest::enableWithoutScreen()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    f.screens.setScreens({});
    const quint64 nonce = c->disableTransitionNonce;
    c->enable();
    QCOMPARE(c->disableTransitionNonce, nonce + 1);
    QVERIFY(!c->isEnabled() && !c->windowController());
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(false));
}

void NotchEnablementTest::simulatedNotchShowsAfterItsCutout()
{
    NotchFixture f;
    f.setScreens({plain(external, true, 0)});
    f.settings.set(SettingsKeys::forceSimulatedNotch, true);
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->enable();
    QVERIFY(c->hasSimulatedNotch());
    c->setHidden(true, true);
    QVERIFY(!c->isVisible());
    c->setHidden(false, true);
    QVERIFY(!c->isVisible());
    f.scheduler.advance(0.049);
    QVERIFY(!c->isVisible());
    f.scheduler.advance(0.002);
    QVERIFY(c->isVisible());
    QCOMPARE(Transaction::animationFor(c, "isVisible"), Animation::spring(0.3, 1.0));

    // A hide within the 0.05 s cancels the pending show.
    c->setHidden(true, false);
    c->setHidden(false, true);
    f.scheduler.advance(0.02);
    c->setHidden(true, true);
    f.scheduler.advance(0.1);
    QVERIFY(!c->isVisible());
    c->disable(true);
}

void NotchEnablementTest::pointerPassesThroughOutsideTheNotch()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->enable();
    NotchPanel* notch = c->windowController();
    // The notch (188 wide with 5-point flares, 38 deep) centred at the panel's top.
    QVERIFY(!notch->isTransparentForPointer());
    QCOMPARE(WindowTags::inputRegion(notch).value_or(QRegion()), QRegion(QRect(312 - 99, 0, 198, 38)));
    c->setHasLiveActivity(true);
    c->setLiveActivity(LiveActivity::isPlaying);
    QCOMPARE(WindowTags::inputRegion(notch).value_or(QRegion()), QRegion(QRect(312 - 139, 0, 278, 38)));
    c->setIsExpanded(true);
    QCOMPARE(WindowTags::inputRegion(notch).value_or(QRegion()), QRegion(QRect(312 - 182, 0, 364, 180)));
    c->setIsHidden(true);
    QVERIFY(notch->isTransparentForPointer());
    c->disable(true);
}

void NotchEnablementTest::reloadOnAPillEndsTheQuickPeek()
{
    NotchFixture f;
    f.setScreens({plain(external, true, 0)});
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->enable();
    c->setIsQuickPeeking(true);
    c->setIsMouseInsideLeftContent(true);
    const quint64 generation = c->quickPeekGeneration;
    c->reload(false);
    QVERIFY(!c->isQuickPeeking() && !c->isMouseInsideLeftContent());
    QCOMPARE(c->quickPeekGeneration, generation + 1);
    QCOMPARE(Transaction::animationFor(c, "isQuickPeeking"), Animation::springWithDuration(0.2, 0.3));
    // The display gone: reload disables at once.
    f.screens.setScreens({});
    c->reload(false);
    QVERIFY(!c->isEnabled() && !c->windowController());
}

void NotchEnablementTest::trackedPropertiesNotifyOnlyOnChange()
{
    NotchFixture f;
    f.setScreens({housing(builtIn, true, true, 0)});
    // A new controller opens with the effective idle activity.
    f.settings.set(SettingsKeys::idleActivity, ExpandedActivity::none);
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    QCOMPARE(c->expandedActivity(), ExpandedActivity::none);

    QSignalSpy expanded(c, &NotchController::isExpandedChanged);
    c->setIsExpanded(false);
    QCOMPARE(expanded.count(), 0);
    c->setIsExpanded(true);
    c->setIsExpanded(true);
    QCOMPARE(expanded.count(), 1);

    QSignalSpy context(c, &NotchController::notificationContextChanged);
    c->setNotificationContext(std::nullopt);
    c->setNotificationContext(std::nullopt);
    QCOMPARE(context.count(), 2);

    QSignalSpy space(c, &NotchController::spaceChanged);
    const auto fresh = std::make_shared<SpaceManager>(400);
    c->setSpace(fresh);
    c->setSpace(fresh);
    QCOMPARE(space.count(), 1);

    // Nothing to cancel: the three reset tasks stay absent.
    c->cancelSwipeResetTasks();
    QVERIFY(!c->progressDebounce.isValid() && !c->swipeResetDebounce.isValid() && !c->quickPeekResetDebounce.isValid());
}

int main(int argc, char** argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    NotchEnablementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NotchEnablementTest.moc"
