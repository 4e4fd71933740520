#pragma once

#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Platform/Screens/Screens.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

// The neighbours the notch asks, answering as each test sets them and
// recording what the notch asked of them.
struct FakeNeighbours final : NotchNeighbours {
    std::function<bool(const NotchController&)> hide = [](const NotchController&) { return false; };
    std::function<bool(const NotchController&)> suppress = [](const NotchController&) { return false; };
    int screenObserverUpdates = 0;
    bool lockScreenActive = false;
    bool upcomingEvent = false;
    bool nowPlaying = false;
    bool dismissedEvents = false;
    std::optional<bool> mediaKeys;   // the last decision: started (true) or stopped (false)

    bool shouldHideNotch(const NotchController& c) override { return hide(c); }
    bool shouldSuppressNotch(const NotchController& c) override { return suppress(c); }
    void updateScreenObserver() override { ++screenObserverUpdates; }
    bool isLockScreenActive() override { return lockScreenActive; }
    bool shouldShowUpcomingEventActivity() override { return upcomingEvent; }
    bool shouldShowNowPlaying() override { return nowPlaying; }
    bool hasDismissedEventSignatures() override { return dismissedEvents; }
    void startMediaKeyMonitoring() override { mediaKeys = true; }
    void stopMediaKeyMonitoring() override { mediaKeys = false; }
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
    bool isNowPlayingAvailable() override { return false; }
    bool hasRelevantEventActivity() override { return false; }
};

namespace NotchScreens {
// A built-in panel with a camera housing 188 points wide and 38 deep.
inline const QString builtIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
inline const QString external = QStringLiteral("5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33");
inline const QString third = QStringLiteral("9A0B1C2D-3E4F-4061-8273-94A5B6C7D8E9");

inline QString housing(const QString& uuid, bool builtIn, bool main, double x, double width = 1512,
                       double height = 982)
{
    return QStringLiteral(R"({"uuid":"%1","frame":[%2,0,%3,%4],"builtIn":%5,"main":%6,
        "notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}})")
        .arg(uuid).arg(x).arg(width).arg(height).arg(builtIn ? "true" : "false").arg(main ? "true" : "false");
}
inline QString plain(const QString& uuid, bool main, double x, double width = 1920, double height = 1080)
{
    return QStringLiteral(R"({"uuid":"%1","frame":[%2,0,%3,%4],"main":%5})")
        .arg(uuid).arg(x).arg(width).arg(height).arg(main ? "true" : "false");
}
}

struct NotchFixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("com.pruvelkaston.Orvane.json"))};
    SimulatedScreens screens;
    ManualScheduler scheduler;
    FakeNeighbours neighbours;
    NotchCoordinator coordinator{scheduler, screens, settings, neighbours};

    void setScreens(const QStringList& described)
    {
        const auto parsed = SimulatedScreens::parse(("[" + described.join(',') + "]").toUtf8());
        QVERIFY(parsed);
        screens.setScreens(*parsed);
    }
    // The built-in panel with its housing, main, and an external display to its right.
    void twoScreens()
    {
        setScreens({NotchScreens::housing(NotchScreens::builtIn, true, true, 0),
                    NotchScreens::plain(NotchScreens::external, false, 1512)});
    }
    NotchController* controllerOf(const QString& uuid) { return coordinator.controllersByDisplayUUID().value(uuid); }
    // Lets the windows closed by a teardown go.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};
