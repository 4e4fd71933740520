#pragma once

// One enabled notch controller on a simulated display, with virtual time, the
// simulated pointer and trackpad, a recording haptic actuator and neighbours the
// test sets by hand.
#include "Orvane/Effects/HapticFeedback.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Notch/NotchSwipeMonitor.h"
#include "Orvane/Notch/NotchSwipes.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Haptics/HapticPerformer.h"
#include "Platform/Input/EventMonitors.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QTemporaryDir>

#include <memory>

struct InputNeighbours final : NotchNeighbours {
    bool lockScreenActive = false;
    bool nowPlaying = false;
    bool dismissedEvents = false;
    bool upcomingEvent = false;
    // Now playing and the calendar, as the swipes use them.
    bool mediaPlaying = false;
    bool previousSkip = true;
    bool nextSkip = true;
    bool nextEvent = false;
    QStringList commands;   // what the swipes asked, in order

    bool shouldHideNotch(const NotchController&) override { return false; }
    bool shouldSuppressNotch(const NotchController&) override { return false; }
    void updateScreenObserver() override {}
    bool isLockScreenActive() override { return lockScreenActive; }
    bool shouldShowUpcomingEventActivity() override { return upcomingEvent; }
    bool shouldShowNowPlaying() override { return nowPlaying; }
    bool hasDismissedEventSignatures() override { return dismissedEvents; }
    void startMediaKeyMonitoring() override {}
    void stopMediaKeyMonitoring() override {}

    bool isMediaPlaying() override { return mediaPlaying; }
    bool hasPreviousSkip() override { return previousSkip; }
    bool hasNextSkip() override { return nextSkip; }
    void previousTrack() override { commands.append("previousTrack"); }
    void nextTrack() override { commands.append("nextTrack"); }
    void togglePreviousTrigger() override { commands.append("previousTrigger"); }
    void toggleNextTrigger() override { commands.append("nextTrigger"); }
    bool hasNextEventActivity() override { return nextEvent; }
    void dismissNextEventActivity() override { commands.append("dismissEvent"); }

    // What the state machine asks; the sources allow nothing the test did not set.
    bool isBatteryAllowed() override { return false; }
    bool shouldShowConnectivityActivity() override { return false; }
    bool shouldShowFocusActivity() override { return false; }
    bool isVolumeAllowed() override { return false; }
    bool isBrightnessAllowed() override { return false; }
    bool shouldShowTimeToLeave() override { return false; }
    QVariant connectivityVirtualDevice() override { return {}; }
    bool isMissionControlActive() override { return false; }
    bool isLocked() override { return false; }
    bool undoLastEventDismissal() override { return false; }
    bool isCalendarShowingToday() override { return true; }
    bool isCalendarSelectedDateToday() override { return true; }
    void selectCalendarDate(const QDate&) override {}
    void refreshWeather(bool) override {}
    bool isNowPlayingAvailable() override { return nowPlaying; }
    bool hasRelevantEventActivity() override { return upcomingEvent; }
};

enum class InputDisplay { cameraHousing, pill };

class NotchInputFixture {
public:
    explicit NotchInputFixture(InputDisplay kind = InputDisplay::cameraHousing)
    {
        Scheduler::setMain(&scheduler);
        Clock::setMain(&clock);
        for (const QString& key : settings->storedValues().keys()) settings->setStoredValue(key, QJsonValue::Undefined);
        SettingsStore::setShared(settings);
        haptics = std::make_unique<HapticFeedback>(performer, scheduler);
        HapticFeedback::setShared(haptics.get());

        ScreenInfo screen;
        screen.uuid = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
        screen.displayID = 1;
        screen.frame = QRectF(0, 0, 1512, 982);
        screen.visibleFrame = QRectF(0, 0, 1512, 944);
        screen.main = true;
        screen.builtIn = true;
        if (kind == InputDisplay::cameraHousing) {
            screen.safeAreaTop = 38;
            screen.auxiliaryTopLeftArea = QRectF(0, 944, 662, 38);
            screen.auxiliaryTopRightArea = QRectF(850, 944, 662, 38);
        }
        screens.setScreens({screen});
        controller = std::make_unique<NotchController>(screen.uuid,
                                                       NotchEnvironment{scheduler, screens, *settings, neighbours});
        controller->enable();
        settle();
    }
    ~NotchInputFixture()
    {
        if (controller) controller->disable(true);
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scheduler.runUntilIdle();
        HapticFeedback::setShared(nullptr);
        haptics.reset();
        SettingsStore::setShared(nullptr);
        Clock::setMain(nullptr);
        Scheduler::setMain(nullptr);
    }

    NotchController& c() { return *controller; }
    SimulatedEventMonitors& input() { return static_cast<SimulatedEventMonitors&>(Platform::current().get<EventMonitors>()); }
    void advance(double seconds) { scheduler.advance(seconds); }
    void settle() { scheduler.advance(5); }
    int taps() const { return int(performer.performances.size()); }

    // The pointer over the middle of the closed notch (188 x 38 at the top centre).
    static QPointF overNotch() { return {756, 970}; }

    // A scroll as the trackpad sends it, with the pointer where it is now.
    static InputEvent scrollEvent(double dx, double dy, EventPhase phase, bool precise = true,
                                  EventPhase momentum = EventPhase::none)
    {
        InputEvent e;
        e.type = InputEventType::scrollWheel;
        e.scrollingDeltaX = dx;
        e.scrollingDeltaY = dy;
        e.phase = phase;
        e.momentumPhase = momentum;
        e.hasPreciseScrollingDeltas = precise;
        return e;
    }
    // Sends a scroll through the simulated trackpad and lets its steps run.
    void scroll(double dx, double dy, EventPhase phase, EventPhase momentum = EventPhase::none)
    {
        InputEvent e = scrollEvent(dx, dy, phase, true, momentum);
        e.location = input().mouseLocation();
        input().send(e);
        scheduler.advance(0.016);
    }
    // A whole two-finger swipe: began, `steps` changes of (dx, dy) each, ended.
    void swipe(double dx, double dy, int steps)
    {
        scroll(dx, dy, EventPhase::began);
        for (int i = 1; i < steps; ++i) scroll(dx, dy, EventPhase::changed);
        scroll(0, 0, EventPhase::ended);
    }

    // The models the notch views make on first use (the calendar, the sounds) keep the
    // platform, store, scheduler and clock they were made with for the whole process,
    // so every fixture of a test process shares one set.
    struct World {
        World() { Platform::reset(Platform::Mode::simulated); }
        ManualScheduler scheduler;
        SettableClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()), &scheduler};
        QTemporaryDir dir;
        SettingsStore settings{dir.filePath("com.pruvelkaston.Orvane.json")};
    };
    static World& world()
    {
        static World* shared = new World;   // lives for the process, like the models above
        return *shared;
    }

    ManualScheduler& scheduler = world().scheduler;
    SettableClock& clock = world().clock;
    SimulatedScreens screens;
    SettingsStore* settings = &world().settings;
    RecordingHapticPerformer performer;
    std::unique_ptr<HapticFeedback> haptics;
    InputNeighbours neighbours;
    std::unique_ptr<NotchController> controller;
};
