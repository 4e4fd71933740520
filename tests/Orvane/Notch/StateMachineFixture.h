#pragma once

// One notch controller on a simulated display, with virtual time, a settings file
// of its own and neighbours the test sets by hand.
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Settings/SettingsEnums.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QDate>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// Answers from plain fields, so a test changes an answer by assigning it and the next call sees
// it. The defaults allow the activities and report nothing as playing, upcoming or locked.
// Overrides with an empty body leave no trace.
class FakeNotchNeighbours final : public NotchNeighbours {
public:
    bool hideNotch = false;
    bool lockScreenActive = false;
    bool upcomingEvent = false;
    bool nowPlaying = false;
    bool dismissedEvents = false;
    bool batteryAllowed = true;
    bool connectivityAllowed = true;
    bool focusAllowed = true;
    bool volumeAllowed = true;
    bool brightnessAllowed = true;
    bool timeToLeaveAllowed = true;
    QVariant device;
    bool missionControl = false;
    bool locked = false;
    QList<bool> undoAnswers;   // answered in order; false once used up
    int undoCalls = 0;
    bool showingToday = true;
    bool selectedDateToday = true;
    QList<QDate> selectedDates;
    QList<bool> weatherRefreshes;
    bool nowPlayingAvailable = false;
    bool relevantEvent = false;

    bool shouldHideNotch(const NotchController&) override { return hideNotch; }
    bool shouldSuppressNotch(const NotchController&) override { return false; }
    void updateScreenObserver() override {}
    bool isLockScreenActive() override { return lockScreenActive; }
    bool shouldShowUpcomingEventActivity() override { return upcomingEvent; }
    bool shouldShowNowPlaying() override { return nowPlaying; }
    bool hasDismissedEventSignatures() override { return dismissedEvents; }
    void startMediaKeyMonitoring() override {}
    void stopMediaKeyMonitoring() override {}

    bool isBatteryAllowed() override { return batteryAllowed; }
    bool shouldShowConnectivityActivity() override { return connectivityAllowed; }
    bool shouldShowFocusActivity() override { return focusAllowed; }
    bool isVolumeAllowed() override { return volumeAllowed; }
    bool isBrightnessAllowed() override { return brightnessAllowed; }
    bool shouldShowTimeToLeave() override { return timeToLeaveAllowed; }
    QVariant connectivityVirtualDevice() override { return device; }
    bool isMissionControlActive() override { return missionControl; }
    bool isLocked() override { return locked; }
    bool undoLastEventDismissal() override
    {
        ++undoCalls;
        // takeFirst() needs a list that is not empty, hence the check. The call is counted either
        // way: with {true}, two calls give true and then false, and undoCalls is 2.
        return undoAnswers.isEmpty() ? false : undoAnswers.takeFirst();
    }
    bool isCalendarShowingToday() override { return showingToday; }
    bool isCalendarSelectedDateToday() override { return selectedDateToday; }
    void selectCalendarDate(const QDate& date) override
    {
        selectedDates.append(date);
        // Whatever date is passed sets this, not just today's; the date itself is kept in
        // selectedDates.
        selectedDateToday = true;
    }
    void refreshWeather(bool forCalendar) override { weatherRefreshes.append(forCalendar); }
    bool isNowPlayingAvailable() override { return nowPlayingAvailable; }
    bool hasRelevantEventActivity() override { return relevantEvent; }
};

// The display kinds a test can put the notch on.
enum class DisplayKind { cameraHousing, simulatedNotch, pill };

class StateMachineFixture {
public:
    using Notification = NotchController::Notification;
    using LiveActivity = NotchController::LiveActivity;
    using QuickPeek = NotchController::QuickPeek;

    // The order matters: the globals, the display and the forced notch are in place before the
    // controller is built, so it starts out from them.
    explicit StateMachineFixture(DisplayKind kind = DisplayKind::cameraHousing)
    {
        Platform::reset(Platform::Mode::simulated);
        Scheduler::setMain(&scheduler);
        Clock::setMain(&clock);
        settings = std::make_unique<SettingsStore>(dir.filePath("com.pruvelkaston.Orvane.json"));
        SettingsStore::setShared(settings.get());
        setCalendarAuthorizationQuery([] { return 3; });   // full access

        ScreenInfo screen;
        screen.uuid = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
        screen.displayID = 1;
        screen.frame = QRectF(0, 0, 1512, 982);
        // 982 - 944 leaves 38 points free at the top. y grows upwards, so the strips at y 944
        // below reach the upper edge.
        screen.visibleFrame = QRectF(0, 0, 1512, 944);
        screen.main = true;
        screen.builtIn = true;
        if (kind == DisplayKind::cameraHousing) {
            screen.safeAreaTop = 38;
            // Two strips of 662 leave a gap from 662 to 850, a housing 188 wide and 38 high. The
            // other two kinds get neither strips nor safe area, so their display has no housing.
            screen.auxiliaryTopLeftArea = QRectF(0, 944, 662, 38);
            screen.auxiliaryTopRightArea = QRectF(850, 944, 662, 38);
        }
        screens.setScreens({screen});
        if (kind == DisplayKind::simulatedNotch) settings->set(SettingsKeys::forceSimulatedNotch, true);

        controller = std::make_unique<NotchController>(screen.uuid,
                                                       NotchEnvironment{scheduler, screens, *settings, neighbours});
    }
    ~StateMachineFixture()
    {
        // Goes first, while the scheduler, clock, settings and calendar query it may use on its
        // way down still stand.
        controller.reset();
        // The store itself is destroyed with the members, after this body, so the shared pointer
        // is cleared before it could dangle.
        SettingsStore::setShared(nullptr);
        setCalendarAuthorizationQuery({});
        Clock::setMain(nullptr);
        Scheduler::setMain(nullptr);
    }

    NotchController& c() { return *controller; }
    void advance(double seconds) { scheduler.advance(seconds); }
    // As long as the default stay in notify(), so a test that looks at a notification while it is
    // up should advance by less.
    void settle() { scheduler.advance(5); }
    void setTrusted(bool trusted)
    {
        // The cast is unchecked and holds because the constructor chose the simulated platform.
        static_cast<SimulatedAccessibilityTrust&>(Platform::current().get<AccessibilityTrust>()).setTrusted(trusted);
    }

    // The common requests, with the numbers their sources pass.
    void notify(Notification n, double stay = 5.0, bool force = false, double animationDuration = 0.35)
    {
        controller->showNotification(true, n, force, {}, animationDuration, stay);
    }
    void closeNotification(std::function<void()> completion = {})
    {
        controller->showNotification(false, Notification::none, false, std::move(completion), 0.35, 0);
    }
    void show(LiveActivity a, bool force = false)
    {
        controller->setLiveActivity(true, a, force, std::nullopt, std::nullopt, {}, 0.35);
    }
    void hide() { controller->setLiveActivity(false, LiveActivity::none, false, std::nullopt, std::nullopt, {}, 0.35); }
    void peek(QuickPeek p, double duration = 2.0)
    {
        controller->showQuickPeek(true, p, true, 0.4, -0.3, duration);
    }

    // Seconds a spring of the state machine takes to settle, as withAnimation counts them.
    static double showTime(double d = 0.35) { return Animation::spring(d * 1.25 + 0.05, 1.0).completionTime(); }
    static double hideTime(double d = 0.35) { return Animation::springWithDuration(d, -0.2).completionTime(); }

    // Members are destroyed from last to first, so keep this order: the clock is built on the
    // scheduler, the settings file lies in dir, and the controller works with what stands above
    // it.
    ManualScheduler scheduler;
    SettableClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()), &scheduler};
    SimulatedScreens screens;
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    FakeNotchNeighbours neighbours;
    std::unique_ptr<NotchController> controller;
};
