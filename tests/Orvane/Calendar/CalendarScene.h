#pragma once

#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Calendar/CalendarNeighbours.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/CalendarStore/CalendarStore.h"
#include "Platform/Directions/Directions.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/SoundOutput/SoundOutput.h"
#include "Platform/SystemEvents/SystemEvents.h"
#include "Platform/Urls/UrlOpener.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A notch of named controllers that records the calendar's calls and applies
// them as the coordinator would (a show sets the activity, a take-down clears it).
class RecordingCalendarNeighbours final : public CalendarNeighbours {
public:
    QList<ControllerState> controllers;
    QStringList targets{QStringLiteral("A")};
    bool allDisplays = false, locked = false, screensaver = false, fullscreen = false, gaming = false;
    bool nowPlaying = false, nowPlayingDismissed = false, acceptsActivity = true;
    int location = 3;
    QStringList calls;

    ControllerState* find(const QString& uuid)
    {
        for (auto& c : controllers)
            if (c.displayUUID == uuid) return &c;
        return nullptr;
    }
    ControllerState& make(const QString& uuid)
    {
        if (auto* c = find(uuid)) return *c;
        controllers.append({uuid, true});
        return controllers.last();
    }
    QStringList take() { return std::exchange(calls, {}); }

    QList<ControllerState> existingControllers() override { return controllers; }
    QStringList targetControllers() override
    {
        for (const auto& uuid : targets) make(uuid);
        return targets;
    }
    std::optional<QString> firstTargetController() override
    {
        if (targets.isEmpty()) return std::nullopt;
        make(targets.first());
        return targets.first();
    }
    bool showsOnAllDisplays() override { return allDisplays; }
    LiveActivity liveActivity() override
    {
        for (const auto& c : controllers)
            if (c.hasLiveActivity) return c.liveActivity;
        return LiveActivity::none;
    }
    Notification notification() override
    {
        for (const auto& c : controllers)
            if (c.hasNotification) return c.notification;
        return Notification::none;
    }
    bool isNowPlayingDismissed() override { return nowPlayingDismissed; }
    void setLiveActivity(const QString& uuid, bool show, LiveActivity activity, bool force,
                         std::function<void()> completion) override
    {
        calls << QStringLiteral("show %1 %2%3").arg(uuid, activity == LiveActivity::isCalendar ? "calendar" : "playing",
                                                     force ? " force" : "");
        auto& c = make(uuid);
        // A controller never replaces an activity with itself.
        if (!acceptsActivity || (c.hasLiveActivity && c.liveActivity == activity && !force)) return;
        c.hasLiveActivity = show;
        c.liveActivity = activity;
        if (completion) completion();
    }
    void takeDownLiveActivity() override
    {
        calls << QStringLiteral("takeDown");
        for (auto& c : controllers) {
            c.hasLiveActivity = false;
            c.liveActivity = LiveActivity::none;
        }
    }
    void showQuickPeek(const QString& uuid, bool bouncy, double animationDuration, double, double duration) override
    {
        calls << QStringLiteral("peek %1 %2 %3 %4").arg(uuid, bouncy ? "bouncy" : "smooth").arg(animationDuration).arg(duration);
    }
    void showTimeToLeave(const QString& uuid, double duration) override
    {
        calls << QStringLiteral("timeToLeave %1 %2").arg(uuid).arg(duration);
        auto& c = make(uuid);
        c.hasNotification = true;
        c.notification = Notification::timeToLeave;
    }
    void closeNotification() override
    {
        calls << QStringLiteral("closeNotification");
        for (auto& c : controllers) {
            c.hasNotification = false;
            c.notification = Notification::none;
        }
    }
    void pushDismissedCalendarActivity() override { calls << QStringLiteral("pushDismissed"); }
    bool isLocked() override { return locked; }
    bool hasScreensaver() override { return screensaver; }
    bool isFullscreen() override { return fullscreen; }
    bool isGaming() override { return gaming; }
    bool shouldShowNowPlaying() override { return nowPlaying; }
    int locationAuthorizationStatus() override { return location; }
};

// A calendar model over the simulated store, in virtual time from Monday
// 5 January 2026 09:00 UTC, with full access and one calendar "work".
struct CalendarScene {
    QTemporaryDir dir;
    ManualScheduler scheduler;
    std::unique_ptr<SettingsStore> settings;
    SettableClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()), &scheduler};
    RecordingUrlOpener urls;
    SimulatedApplications applications;
    SimulatedCalendarStore store;
    SimulatedDirections directions;
    SimulatedSystemEvents systemEvents;
    SimulatedSessionEvents sessionEvents;
    RecordingSoundOutput soundOutput;
    std::unique_ptr<SoundManager> sounds;
    RecordingCalendarNeighbours neighbours;
    std::unique_ptr<CalendarManager> calendar;

    explicit CalendarScene(bool enableNowPlaying = false)
    {
        Scheduler::setMain(&scheduler);
        settings = std::make_unique<SettingsStore>(dir.filePath("prefs.json"), &scheduler);
        SettingsStore::setShared(settings.get());
        settings->set(SettingsKeys::enableCalendar, true);
        settings->set(SettingsKeys::enableNowPlaying, enableNowPlaying);
        sounds = std::make_unique<SoundManager>(soundOutput, scheduler);
        SimulatedCalendarStore::Description description;
        description.status = CalendarStore::fullAccess;
        description.calendars = {{"work", "Work", QColor(255, 56, 60), StoredCalendar::Kind::calDAV, false, "me@example.com"}};
        store.setDescription(description);
        neighbours.make(QStringLiteral("A"));
    }
    ~CalendarScene()
    {
        calendar.reset();
        SettingsStore::setShared(nullptr);
        Scheduler::setMain(nullptr);
    }
    void make()
    {
        calendar = std::make_unique<CalendarManager>(CalendarManager::Collaborators{
            *settings, applications, urls, scheduler, clock, store, directions, systemEvents, sessionEvents, *sounds,
            neighbours});
        settle();
    }
    // Runs posted work, waiting for the worker threads' answers to arrive.
    void settle(int waits = 200)
    {
        for (int i = 0; i < waits; ++i) {
            scheduler.runUntilIdle();
            if (!calendar || (!calendar->isFetchingEvents() && !calendar->isBuildingDayView())) {
                scheduler.runUntilIdle();
                if (!calendar || !calendar->isBuildingDayView()) return;
            }
            QTest::qWait(5);
        }
    }
    void advance(double seconds)
    {
        scheduler.advance(seconds);
        settle();
    }
    static StoredEvent event(const QString& id, const QDateTime& start, double minutes, const QString& title = "Meeting")
    {
        StoredEvent e;
        e.id = id;
        e.calendarId = QStringLiteral("work");
        e.title = title;
        e.start = start;
        e.end = start.addSecs(qint64(minutes * 60));
        return e;
    }
    QDateTime at(int hour, int minute, int second = 0) const
    {
        return QDateTime(QDate(2026, 1, 5), QTime(hour, minute, second), QTimeZone::utc());
    }
    QStringList soundsPlayed() const
    {
        QStringList names;
        for (const auto& p : soundOutput.played()) names << p.name;
        return names;
    }
};
