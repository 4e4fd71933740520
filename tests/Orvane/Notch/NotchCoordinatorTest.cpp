/*
 * Checks how one NotchCoordinator spreads its work over several displays: which of them are
 * targets, when their controllers are made, enabled and released, and which controller answers a
 * show, hide, quick-peek or media-key request. A typical case describes the screens, picks a
 * showOnDisplay setting, lets the coordinator refresh or reload, and reads the controllers back
 * from its registry by display UUID. The fixture's neighbours stand for the surrounding services
 * and answer whether to hide or suppress, and its scheduler moves only when told to. Controllers'
 * state is often set directly, to reach a situation without going through the show path.
 */
#include "Orvane/Notch/NotchFixture.h"

#include "Orvane/Notch/NotchPanel.h"
#include "Runtime/Animation.h"

#include <QQuickItem>

#include <algorithm>

using LiveActivity = NotchController::LiveActivity;
using QuickPeek = NotchController::QuickPeek;
using namespace NotchScreens;

class NotchCoordinatorTest : public QObject {
    Q_OBJECT
private slots:
    void targets_data();
    void targets();
    void allDisplaysSkipsAScreenWithoutIdentity();
    void displayThatLeavesDropsItsControllerAndOneThatComesBackGetsANewOne();
    void lookupsFallBackToThePrimaryDisplay();
    void hideAndSuppressPassRemembersTheLiveActivity();
    void suppressionKeepsTheLiveActivityWhileANotificationShows();
    void unchangedHideDecisionLeavesThePanelsAlone();
    void mediaKeysAreDecidedOnceForAllDisplays();
    void mediaKeysNeedAFeature();
    void hideAllRunsTheCompletionOnceOnTheLastDisplay();
    void hideRoutingEdges();
    void showRoutingPicksTheDisplayThatAlreadyShows();
    void quickPeeksEndOnEveryDisplay();
    void releaseMediaKeyEdgeKeepsOnlyTheNewestRestore();
    void aggregateReadersPreferThePrimaryDisplay();
    void preparedControllersAreTheOnesTheRefreshShows_data();
    void preparedControllersAreTheOnesTheRefreshShows();
    // QTest runs the slots in the order they are declared here, so a new case belongs above this
    // one.
    void sharedCoordinatorFollowsThePlatform();
};

void NotchCoordinatorTest::targets_data()
{
    QTest::addColumn<QStringList>("screens");
    QTest::addColumn<QString>("showOnDisplay");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("expected");

    // The Main and Aside variants of a screen differ only in the flag that makes it the main
    // screen, so the rows can move that role without changing anything else.
    const QString housingMain = housing(builtIn, true, true, 0);
    const QString housingAside = housing(builtIn, true, false, 0);
    const QString plainMain = plain(external, true, 1512);
    const QString plainAside = plain(external, false, 1512);
    const QString thirdAside = plain(third, false, 3432);

    QTest::newRow("one housing, main screen") << QStringList{housingMain} << "mainScreen" << "" << QStringList{builtIn};
    QTest::newRow("one housing, built-in") << QStringList{housingMain} << "builtInDisplay" << "" << QStringList{builtIn};
    QTest::newRow("one housing, all") << QStringList{housingMain} << "allDisplays" << "" << QStringList{builtIn};
    // The built-in choice does not fall back to another screen: with only the external one
    // connected the list is empty, though the same screen is a target under mainScreen in the next
    // row.
    QTest::newRow("one plain, built-in: none") << QStringList{plainMain} << "builtInDisplay" << "" << QStringList{};
    QTest::newRow("one plain, main screen") << QStringList{plainMain} << "mainScreen" << "" << QStringList{external};
    QTest::newRow("two, main is the housing") << QStringList{housingMain, plainAside} << "mainScreen" << ""
                                              << QStringList{builtIn};
    // The main screen is chosen by its flag, not by position or camera housing: the built-in
    // screen comes first in the list and has a housing, yet the external one is the target.
    QTest::newRow("two, main is the external") << QStringList{housingAside, plainMain} << "mainScreen" << ""
                                               << QStringList{external};
    QTest::newRow("two, built-in while aside") << QStringList{housingAside, plainMain} << "builtInDisplay" << ""
                                               << QStringList{builtIn};
    QTest::newRow("two, all in screen order") << QStringList{housingMain, plainAside} << "allDisplays" << ""
                                              << QStringList{builtIn, external};
    QTest::newRow("three, all") << QStringList{housingMain, plainAside, thirdAside} << "allDisplays" << ""
                                << QStringList{builtIn, external, third};
    QTest::newRow("three, main screen") << QStringList{housingMain, plainAside, thirdAside} << "mainScreen" << ""
                                        << QStringList{builtIn};
    // The stored UUID is matched without regard to case, and the target keeps the spelling of the
    // setting rather than that of the screen.
    QTest::newRow("specific, stored in lower case") << QStringList{housingMain, plainAside} << "specificDisplay"
                                                    << external.toLower() << QStringList{external.toLower()};
    // A chosen display that is absent gives no target at all; neither this row nor the next, with
    // nothing chosen, falls back to the main screen.
    QTest::newRow("specific, unplugged") << QStringList{housingMain} << "specificDisplay" << external << QStringList{};
    QTest::newRow("specific, none chosen") << QStringList{housingMain, plainAside} << "specificDisplay" << ""
                                           << QStringList{};
    QTest::newRow("no screen at all") << QStringList{} << "allDisplays" << "" << QStringList{};
}

void NotchCoordinatorTest::targets()
{
    QFETCH(QStringList, screens);
    QFETCH(QString, showOnDisplay);
    QFETCH(QString, chosen);
    QFETCH(QStringList, expected);
    NotchFixture f;
    f.setScreens(screens);
    // The table holds raw setting strings, so a new row must use a spelling that converts to a
    // DisplayType; otherwise there is nothing to dereference.
    f.settings.set(SettingsKeys::showOnDisplay, *enumFromRawValue<DisplayType>(showOnDisplay));
    // For rows without a choice the setting is left untouched, so "specific, none chosen" runs on
    // its default.
    if (!chosen.isEmpty()) f.settings.set(SettingsKeys::showOnDisplayUUID, chosen);

    QCOMPARE(f.coordinator.targetDisplayUUIDs(), expected);
    f.coordinator.reloadDisplays(false);
    // Comparing the count as well as looking up the expected UUIDs below rules out controllers
    // made for displays that are no target.
    QCOMPARE(f.coordinator.controllersByDisplayUUID().keys().size(), expected.size());
    for (const QString& uuid : expected) {
        NotchController* c = f.controllerOf(uuid);
        QVERIFY2(c, qPrintable(uuid));
        QCOMPARE(c->displayUUID(), uuid);   // stored as the setting holds it
        QVERIFY(c->isEnabled());
        QVERIFY(c->windowController() && c->backdropWindowController());
    }
    // An empty target list stops before the screen observer and the visibility pass.
    QCOMPARE(f.neighbours.screenObserverUpdates, expected.isEmpty() ? 0 : 1);
    f.coordinator.disableAll(true);
}

void NotchCoordinatorTest::allDisplaysSkipsAScreenWithoutIdentity()
{
    NotchFixture f;
    auto three = *SimulatedScreens::parse(
        ("[" + QStringList{housing(builtIn, true, true, 0), plain(external, false, 1512), plain(third, false, 3432)}.join(',') + "]")
            .toUtf8());
    // The middle screen loses its UUID after parsing, so it is still connected but cannot be a key
    // in the registry. The screens on either side must be kept, in their order.
    three[1].uuid.clear();
    f.screens.setScreens(three);
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
    QCOMPARE(f.coordinator.targetDisplayUUIDs(), (QStringList{builtIn, third}));
    f.coordinator.reloadDisplays(false);
    QCOMPARE(f.coordinator.controllersByDisplayUUID().keys(), (QStringList{builtIn, third}));
    f.coordinator.disableAll(true);
}

void NotchCoordinatorTest::displayThatLeavesDropsItsControllerAndOneThatComesBackGetsANewOne()
{
    NotchFixture f;
    f.twoScreens();
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
    f.coordinator.reloadDisplays(false);
    // The controller is destroyed during this case. A QPointer turns null when that happens, which
    // lets the checks below tell a disabled controller from a deleted one.
    QPointer<NotchController> leaving = f.controllerOf(external);
    QVERIFY(leaving && leaving->isEnabled());

    f.setScreens({housing(builtIn, true, true, 0)});
    f.coordinator.reloadDisplays(false);
    QCOMPARE(f.coordinator.controllersByDisplayUUID().keys(), QStringList{builtIn});
    QVERIFY(leaving);   // disabled at once, released at the next turn
    QVERIFY(!leaving->isEnabled());
    QVERIFY(!leaving->windowController() && !leaving->backdropWindowController());
    // Runs the deferred deletion. Until then the old controller still exists, disabled and without
    // windows, although the registry has already dropped it.
    NotchFixture::flushDeletes();
    QVERIFY(!leaving);

    f.twoScreens();
    f.coordinator.reloadDisplays(false);
    // The old object is known to be gone by now, so this has to be a newly made controller, with
    // windows of its own.
    NotchController* back = f.controllerOf(external);
    QVERIFY(back && back->isEnabled() && back->windowController());

    // Unplugging every target: the controllers go and nothing else runs.
    const int updates = f.neighbours.screenObserverUpdates;
    f.screens.setScreens({});
    f.coordinator.reloadDisplays(false);
    QVERIFY(f.coordinator.controllersByDisplayUUID().isEmpty());
    QCOMPARE(f.neighbours.screenObserverUpdates, updates);
}

void NotchCoordinatorTest::lookupsFallBackToThePrimaryDisplay()
{
    NotchFixture f;
    f.twoScreens();
    // Not a target: the main display's controller answers, created on demand and without panels.
    NotchController* c = f.coordinator.controller(external, true);
    QVERIFY(c);
    QCOMPARE(c->displayUUID(), builtIn);
    QVERIFY(!c->isEnabled() && !c->windowController());
    // The second argument allows a missing controller to be made. With it off and no display
    // named, the same object comes back, so the fallback above had registered it.
    QCOMPARE(f.coordinator.controller(std::nullopt, false), c);
    // The next refresh enables it.
    f.coordinator.refreshControllers();
    QVERIFY(c->isEnabled() && c->windowController());
    f.coordinator.disableAll(true);

    // From here there is no target: the setting asks for the built-in display and only the
    // external one is connected. The lookup gives null even when allowed to create.
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::builtInDisplay);
    f.setScreens({plain(external, true, 0)});
    QVERIFY(!f.coordinator.controller(std::nullopt, true));
    // Unlike the lookup, primaryController() still answers without a target, with a controller for
    // the connected screen. It is kept out of the registry, and a second call returns the same one
    // instead of making another.
    NotchController* detached = f.coordinator.primaryController();
    QVERIFY(detached);
    QCOMPARE(detached->displayUUID(), external);
    QVERIFY(!f.coordinator.controllersByDisplayUUID().values().contains(detached));
    QCOMPARE(f.coordinator.primaryController(), detached);
}

void NotchCoordinatorTest::hideAndSuppressPassRemembersTheLiveActivity()
{
    NotchFixture f;
    f.twoScreens();
    f.coordinator.refreshControllers();
    NotchController* c = f.controllerOf(builtIn);
    QVERIFY(c && c->isVisible());
    c->setHasLiveActivity(true);
    c->setLiveActivity(LiveActivity::isCalendar);
    c->setIsQuickPeeking(true);

    // A full-screen space: the live activity goes with the hide spring and is remembered.
    bool suppress = true;
    // The neighbour reads the flag by reference whenever it is asked, so flipping suppress later
    // changes the answer at the next updateVisibility().
    f.neighbours.suppress = [&](const NotchController&) { return suppress; };
    f.coordinator.updateVisibility();
    QCOMPARE(c->hiddenLiveActivityForSpaceContext(), LiveActivity::isCalendar);
    QVERIFY(!c->hasLiveActivity());
    QCOMPARE(c->liveActivity(), LiveActivity::none);
    QVERIFY(!c->isQuickPeeking());
    QCOMPARE(Transaction::animationFor(c, "hasLiveActivity"), Animation::springWithDuration(0.35, -0.2));
    QCOMPARE(Transaction::animationFor(c, "isQuickPeeking"), Animation::springWithDuration(0.35, -0.2));
    // Raised by hand as a marker once the hide has begun: it can only drop again if the delayed
    // step after the hide runs, which the 2 s below leave time for.
    c->setIsWidening(true);
    f.scheduler.advance(2);
    QVERIFY(!c->isWidening());   // the after-hide step ran

    // Leaving the space while the calendar no longer wants it: the memory waits.
    suppress = false;
    f.coordinator.updateVisibility();
    QCOMPARE(c->hiddenLiveActivityForSpaceContext(), LiveActivity::isCalendar);
    // Once it does, the activity is asked back and the memory cleared.
    f.neighbours.upcomingEvent = true;
    // Restoring needs two things at once, an end to the suppression and a service that still wants
    // the activity. With only the first, the pass before this one left the memory in place.
    f.coordinator.updateVisibility();
    QCOMPARE(c->hiddenLiveActivityForSpaceContext(), LiveActivity::none);

    // The locked activity is taken away without being remembered.
    c->setHasLiveActivity(true);
    c->setLiveActivity(LiveActivity::isLocked);
    suppress = true;
    f.coordinator.updateVisibility();
    QVERIFY(!c->hasLiveActivity());
    QCOMPARE(c->hiddenLiveActivityForSpaceContext(), LiveActivity::none);

    // Hiding the notch of the display without a housing fades it out; the panels stay.
    NotchController* other = f.controllerOf(builtIn);
    bool hideExternal = false;
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
    f.coordinator.refreshControllers();
    other = f.controllerOf(external);
    QVERIFY(other && other->isVisible());
    hideExternal = true;
    // Only the external display is hidden, which keeps the built-in one out of this part of the
    // case.
    f.neighbours.hide = [&](const NotchController& n) { return hideExternal && n.displayUUID() == external; };
    f.coordinator.updateVisibility();
    QVERIFY(other->isHidden());
    QVERIFY(!other->isVisible());
    QVERIFY(other->animateNonNotchCutoutTransition());
    // In double arithmetic 0.3 - 0.25 comes out slightly below the literal 0.05, so the two are
    // not interchangeable in an exact comparison.
    QCOMPARE(Transaction::animationFor(other, "isVisible"), Animation::springWithDuration(0.25, 0.3 - 0.25));
    QVERIFY(other->windowController());
    hideExternal = false;
    // Coming back uses a spring of its own, 0.3 and 0.35, rather than the hiding one in reverse.
    f.coordinator.updateVisibility();
    QVERIFY(!other->isHidden() && other->isVisible());
    QCOMPARE(Transaction::animationFor(other, "isVisible"), Animation::springWithDuration(0.3, 0.35));
    f.coordinator.disableAll(true);
}

void NotchCoordinatorTest::suppressionKeepsTheLiveActivityWhileANotificationShows()
{
    NotchFixture f;
    f.twoScreens();
    f.coordinator.refreshControllers();
    NotchController* c = f.controllerOf(builtIn);
    c->setHasLiveActivity(true);
    c->setLiveActivity(LiveActivity::isPlaying);
    // The notification is what makes the difference from the previous case: there suppression took
    // the activity away and remembered it, here it stays up and nothing is stored. The hide
    // decision is separate and still goes through.
    c->setHasNotification(true);
    f.neighbours.suppress = [](const NotchController&) { return true; };
    f.neighbours.hide = [](const NotchController&) { return true; };
    f.coordinator.updateVisibility();
    QVERIFY(c->isHidden());   // the panels' hidden state still follows
    QVERIFY(c->hasLiveActivity());
    QCOMPARE(c->hiddenLiveActivityForSpaceContext(), LiveActivity::none);
    f.coordinator.disableAll(true);
}

void NotchCoordinatorTest::unchangedHideDecisionLeavesThePanelsAlone()
{
    NotchFixture f;
    f.twoScreens();
    f.coordinator.refreshControllers();
    NotchController* c = f.controllerOf(builtIn);
    // The windows are removed behind the coordinator's back as a probe. The hide decision is the
    // same as at the refresh, so the pass must not touch the panels; if it did its work
    // regardless, a window controller could reappear.
    c->tearDownWindows();
    f.coordinator.updateVisibility();
    QVERIFY(!c->windowController());
    f.coordinator.disableAll(true);
}

void NotchCoordinatorTest::mediaKeysAreDecidedOnceForAllDisplays()
{
    NotchFixture f;
    f.twoScreens();
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
    f.settings.set(SettingsKeys::enableVolume, true);
    // The external display sorts after the built-in one and is hidden: were the last
    // controller to decide, the keys would stop though the built-in notch shows.
    f.neighbours.hide = [](const NotchController& c) { return c.displayUUID() == external; };
    f.coordinator.refreshControllers();
    // An empty optional equals neither true nor false, so these comparisons also fail if no
    // decision has reached the neighbour.
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(true));
    // Asked through the hidden display's own controller, the answer must still be on, because it
    // is worked out over the displays together and not from the one that asks.
    f.controllerOf(external)->refreshMediaKeyMonitoring();
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(true));

    // Every target hidden: off.
    f.neighbours.hide = [](const NotchController&) { return true; };
    f.coordinator.updateVisibility();
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(false));

    // Shown again, then every controller disabled: off.
    f.neighbours.hide = [](const NotchController&) { return false; };
    f.coordinator.updateVisibility();
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(true));
    // The keys must be off as soon as this returns, before the scheduler moves; the step of 1 s
    // afterwards only lets remaining delayed work run.
    f.coordinator.disableAll(false);
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(false));
    f.scheduler.advance(1);
}

void NotchCoordinatorTest::mediaKeysNeedAFeature()
{
    NotchFixture f;
    f.twoScreens();
    for (const auto* key : {&SettingsKeys::enableBrightness, &SettingsKeys::enableVolume, &SettingsKeys::enableNowPlaying,
                            &SettingsKeys::allowNowPlayingWidgetWhenLocked})
        f.settings.set(*key, false);
    // Enabling the lock screen is not enough by itself: with brightness, volume, now playing and
    // the locked widget off, the keys stay off.
    f.settings.set(SettingsKeys::enableLockScreen, true);
    f.coordinator.refreshControllers();
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(false));
    // Together with the enabled lock screen, the locked now-playing widget is a feature that needs
    // the keys, even though now playing itself stays off.
    f.settings.set(SettingsKeys::allowNowPlayingWidgetWhenLocked, true);
    f.controllerOf(builtIn)->refreshMediaKeyMonitoring();
    QCOMPARE(f.neighbours.mediaKeys, std::optional<bool>(true));
    f.coordinator.disableAll(true);
}

void NotchCoordinatorTest::hideAllRunsTheCompletionOnceOnTheLastDisplay()
{
    for (const DisplayType display : {DisplayType::allDisplays, DisplayType::mainScreen}) {
        NotchFixture f;
        f.twoScreens();
        // Both rounds begin with controllers for the two displays. The setting under test is
        // applied afterwards without a reload, so in the mainScreen round the external controller
        // is still registered but is no target any more.
        f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
        f.coordinator.reloadDisplays(false);
        for (NotchController* c : f.coordinator.controllers(false)) {
            c->setHasLiveActivity(true);
            c->setLiveActivity(LiveActivity::isPlaying);
        }
        f.settings.set(SettingsKeys::showOnDisplay, display);
        int completions = 0;
        f.coordinator.setLiveActivity(false, LiveActivity::none, false, std::nullopt, std::nullopt,
                                      [&] { ++completions; }, 0.35);
        // With something to hide, the completion waits for the scheduler. In the allDisplays round
        // two controllers hide, so the count of 1 further down also shows that it is not run once
        // per display.
        QCOMPARE(completions, 0);
        // Close-all reaches every target controller that shows one.
        QVERIFY(!f.controllerOf(builtIn)->hasLiveActivity());
        QCOMPARE(Transaction::animationFor(f.controllerOf(builtIn), "hasLiveActivity"),
                 Animation::springWithDuration(0.35, -0.2));
        // The external activity survives only in the mainScreen round: close-all goes by the
        // present targets, not by everything in the registry.
        QCOMPARE(f.controllerOf(external)->hasLiveActivity(), display == DisplayType::mainScreen);
        f.scheduler.advance(2);
        QCOMPARE(completions, 1);
        f.coordinator.disableAll(true);
    }
}

void NotchCoordinatorTest::hideRoutingEdges()
{
    NotchFixture f;
    f.twoScreens();
    int completions = 0;
    // Nothing registered: the selector finds no controller and the completion never runs.
    f.coordinator.setLiveActivity(false, LiveActivity::isCalendar, false, std::nullopt, std::nullopt,
                                  [&] { ++completions; }, 0.35);
    // Time is moved on so that a completion that was merely late would show up in the count.
    f.scheduler.advance(2);
    QCOMPARE(completions, 0);
    // A hide request does not create the controller it fails to find, whereas a show request does.
    QVERIFY(f.coordinator.controllersByDisplayUUID().isEmpty());
    // Close-all over an empty list: the completion runs before the call returns.
    f.coordinator.setLiveActivity(false, LiveActivity::none, false, std::nullopt, std::nullopt,
                                  [&] { ++completions; }, 0.35);
    QCOMPARE(completions, 1);
}

void NotchCoordinatorTest::showRoutingPicksTheDisplayThatAlreadyShows()
{
    NotchFixture f;
    f.twoScreens();
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
    // Only the built-in controller is made at this point, so the external one found below must
    // come from the show request.
    NotchController* a = f.coordinator.controller(builtIn, true);
    QCOMPARE(f.coordinator.controllersByDisplayUUID().size(), 1);
    // A show with every display as target creates the missing controller.
    f.coordinator.setLiveActivity(true, LiveActivity::isPlaying, false, std::nullopt, std::nullopt, {}, 0.35);
    NotchController* b = f.controllerOf(external);
    // A controller made by a show request has no panels yet; as in the lookup case, these come
    // with a refresh.
    QVERIFY(b && !b->windowController());

    // The display that already shows the activity keeps it, though another was named.
    a->setHasLiveActivity(true);
    a->setLiveActivity(LiveActivity::isCalendar);
    QCOMPARE(f.coordinator.controllerForLiveActivity(true, LiveActivity::isCalendar, external), a);
    // The built-in display shows the calendar, not the track, so nothing overrides the display
    // named in the request and the external controller is picked.
    QCOMPARE(f.coordinator.controllerForLiveActivity(true, LiveActivity::isPlaying, external), b);

    // With the main screen only, a request for a secondary display reaches the main one.
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::mainScreen);
    QCOMPARE(f.coordinator.controllerForLiveActivity(true, LiveActivity::isPlaying, external), a);
    QCOMPARE(f.coordinator.controllerForNotification(true, NotchController::Notification::didChangeVolume, external), a);
    QCOMPARE(f.coordinator.controllerForQuickPeek(true, QuickPeek::isPlaying, external), a);
    // The quick-peek end selector compares the peek only.
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
    b->setQuickPeek(QuickPeek::isCalendar);
    QCOMPARE(f.coordinator.controllerForQuickPeek(false, QuickPeek::isCalendar, std::nullopt), b);
}

void NotchCoordinatorTest::quickPeeksEndOnEveryDisplay()
{
    NotchFixture f;
    f.twoScreens();
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
    // Passing true makes the missing controllers, so both displays have one although nothing was
    // refreshed before.
    const auto list = f.coordinator.controllers(true);
    QCOMPARE(list.size(), 2);
    for (NotchController* c : list) {
        c->setIsQuickPeeking(true);
        c->setQuickPeek(QuickPeek::isPlaying);
    }
    const quint64 generation = list[0]->quickPeekGeneration;
    // Asking with QuickPeek::none ends the peek whatever it is, here isPlaying on both displays.
    f.coordinator.showQuickPeek(false, QuickPeek::none, true, std::nullopt, 0.4, -0.3, 0);
    for (NotchController* c : list) {
        QVERIFY(!c->isQuickPeeking());
        // Ending lowers only the flag; the peek keeps its last value. Code that wants to know
        // whether a peek is up has to read isQuickPeeking().
        QCOMPARE(c->quickPeek(), QuickPeek::isPlaying);
        // The duration of 0.4 reaches the animation, but the -0.3 passed in does not: the recorded
        // spring has 0.0 in its place.
        QCOMPARE(Transaction::animationFor(c, "isQuickPeeking"), Animation::springWithDuration(0.4, 0.0));
    }
    // One end request must move the generation on by exactly one, even with several displays
    // involved.
    QCOMPARE(list[0]->quickPeekGeneration, generation + 1);
}

void NotchCoordinatorTest::releaseMediaKeyEdgeKeepsOnlyTheNewestRestore()
{
    NotchFixture f;
    f.twoScreens();
    NotchController* c = f.coordinator.controller(std::nullopt, true);
    c->setMediaKeyEdgeScroll(3);
    // The restore is delayed by more than 0.02 s and less than 0.03 s. The releases fall at 0 and
    // 0.01 s, so at 0.03 s the first would have fired and the second has not, and at 0.04 s the
    // second has.
    f.coordinator.releaseMediaKeyEdge();
    f.scheduler.advance(0.01);
    f.coordinator.releaseMediaKeyEdge();
    f.scheduler.advance(0.02);   // the first would have run by now
    QCOMPARE(c->mediaKeyEdgeScroll(), 3.0);
    f.scheduler.advance(0.01);
    QCOMPARE(c->mediaKeyEdgeScroll(), 0.0);
    QCOMPARE(Transaction::animationFor(c, "mediaKeyEdgeScroll"), Animation::springWithDuration(0.45, 0.4));
}

void NotchCoordinatorTest::aggregateReadersPreferThePrimaryDisplay()
{
    NotchFixture f;
    f.twoScreens();
    // With no controller registered the readers give their resting answers: no activity, nothing
    // to restore, nothing dismissed.
    QCOMPARE(f.coordinator.liveActivity(), LiveActivity::none);
    QVERIFY(!f.coordinator.hasRestorableLiveActivity());
    QVERIFY(!f.coordinator.isNowPlayingDismissed());
    QVERIFY(!f.coordinator.notchedController(std::nullopt, false));

    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
    NotchController* b = f.coordinator.controller(external, true);
    b->setHasLiveActivity(true);
    b->setLiveActivity(LiveActivity::isPlaying);
    QCOMPARE(f.coordinator.liveActivity(), LiveActivity::isPlaying);   // no primary controller yet
    NotchController* a = f.coordinator.controller(builtIn, true);
    QCOMPARE(f.coordinator.liveActivity(), LiveActivity::none);        // the primary answers, none included
    QCOMPARE(f.coordinator.notchedController(std::nullopt, false), a);
    // The external controller exists, but its display has no camera housing, so naming it yields
    // null rather than the built-in controller.
    QVERIFY(!f.coordinator.notchedController(external, false));

    // A dismissed activity counts as restorable only while its service still has something to
    // offer, so the same stack gives false now and true once nowPlaying is set.
    a->dismissedLiveActivityStack.append(LiveActivity::isPlaying);
    QVERIFY(f.coordinator.isNowPlayingDismissed());
    QVERIFY(!f.coordinator.hasRestorableLiveActivity());
    f.neighbours.nowPlaying = true;
    QVERIFY(f.coordinator.hasRestorableLiveActivity());
}

namespace {
// Goes through the application's top-level windows rather than the registry, so that panels
// belonging to no registered controller are found too. Panels left over from an earlier case would
// be counted as well, which is why the cases have to clean up behind them.
QList<NotchPanel*> notchPanels()
{
    QList<NotchPanel*> panels;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* panel = qobject_cast<NotchPanel*>(window)) panels.append(panel);
    return panels;
}
}

// The panels made ahead are the ones the refresh shows, whole, whether their view
// was built by then or is finished by the refresh; a display that is no target by
// then gets none, and nothing prepared stays.
void NotchCoordinatorTest::preparedControllersAreTheOnesTheRefreshShows_data()
{
    QTest::addColumn<bool>("builtBeforeTheRefresh");
    QTest::addColumn<bool>("externalLeavesFirst");
    QTest::newRow("built in slices") << true << false;
    QTest::newRow("finished by the refresh") << false << false;
    QTest::newRow("a display left meanwhile") << true << true;
}

void NotchCoordinatorTest::preparedControllersAreTheOnesTheRefreshShows()
{
    QFETCH(bool, builtBeforeTheRefresh);
    QFETCH(bool, externalLeavesFirst);
    NotchFixture f;
    f.twoScreens();
    f.settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
    f.coordinator.prepareControllers();
    // Outside the registry and unshown until the refresh.
    QVERIFY(f.coordinator.controllersByDisplayUUID().isEmpty());
    const QList<NotchPanel*> prepared = notchPanels();
    QCOMPARE(prepared.size(), 2);
    for (NotchPanel* panel : prepared) QVERIFY(!panel->isVisible());
    // A panel has a root object once its view is built. QTRY_VERIFY keeps the event loop running
    // until both have one; without this wait the refresh meets views that may be unfinished and
    // has to complete them itself.
    if (builtBeforeTheRefresh)
        QTRY_VERIFY(std::all_of(prepared.begin(), prepared.end(), [](NotchPanel* p) { return p->rootObject(); }));
    if (externalLeavesFirst) f.setScreens({housing(builtIn, true, true, 0)});

    f.coordinator.refreshControllers();
    const QStringList shown = externalLeavesFirst ? QStringList{builtIn} : QStringList{builtIn, external};
    QCOMPARE(f.coordinator.controllersByDisplayUUID().keys(), shown);
    const QList<NotchPanel*> panels = notchPanels();
    // After the external display has left, two panels were prepared and one may remain. The count
    // is taken before deferred deletions are flushed, so the surplus panel must already be gone
    // when the refresh returns.
    QCOMPARE(panels.size(), shown.size());
    for (const QString& uuid : shown) {
        NotchPanel* panel = f.controllerOf(uuid)->windowController();
        // Comparing pointers shows that the refresh took over the prepared panel instead of
        // building a second one.
        QVERIFY(prepared.contains(panel));
        QVERIFY(panel->isVisible());
        QVERIFY(panel->rootObject());
        // The view must be bound to the controller that is now registered, or it would show the
        // state of another object.
        QCOMPARE(panel->rootObject()->property("controller").value<NotchController*>(), f.controllerOf(uuid));
    }
    f.coordinator.disableAll(true);
    NotchFixture::flushDeletes();
}

// The shared coordinator stands on the platform of the moment: a new platform
// takes the old coordinator away and gets one of its own, over its own screens.
// (Last of the cases: the platform the others' shared services stand on goes.)
void NotchCoordinatorTest::sharedCoordinatorFollowsThePlatform()
{
    QTemporaryDir dir;
    // Declared after the directory and therefore destroyed before it, so the store never outlives
    // the folder that holds its file.
    SettingsStore settings(dir.filePath(QStringLiteral("com.pruvelkaston.Orvane.json")));
    SettingsStore::setShared(&settings);
    // Looks up the current platform on each call, so the same helper serves the new platform after
    // the reset. The cast to a reference throws if the platform's screens are not simulated ones.
    const auto setScreens = [](const QString& described) {
        const auto parsed = SimulatedScreens::parse(("[" + described + "]").toUtf8());
        QVERIFY(parsed);
        dynamic_cast<SimulatedScreens&>(Platform::current().get<Screens>()).setScreens(*parsed);
    };
    setScreens(housing(builtIn, true, true, 0));
    QPointer<NotchCoordinator> first(&NotchCoordinator::shared());
    QCOMPARE(first->targetDisplayUUIDs(), QStringList{builtIn});

    Platform::reset(Platform::Mode::simulated);
    // No events are processed in between, so the reset itself must destroy the old coordinator
    // rather than leave it to a deferred deletion.
    QVERIFY(!first);
    setScreens(plain(external, true, 0));
    NotchCoordinator& second = NotchCoordinator::shared();
    // sharedIfMade() has to return the coordinator just made, not a stale pointer to the first.
    QCOMPARE(NotchCoordinator::sharedIfMade(), &second);
    QCOMPARE(second.targetDisplayUUIDs(), QStringList{external});
    // The store is a local object, so the shared pointer to it is cleared before it goes out of
    // scope.
    SettingsStore::setShared(nullptr);
}

// Written out instead of using QTEST_MAIN because the backend must be chosen before Qt Quick
// starts; the software one draws the panels without a GPU. The panels are windows, so a
// QGuiApplication has to exist before the cases run. The result of qExec becomes the exit code,
// which is 0 only if no test failed.
int main(int argc, char** argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    NotchCoordinatorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NotchCoordinatorTest.moc"
