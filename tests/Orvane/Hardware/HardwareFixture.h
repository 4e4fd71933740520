#pragma once

#include "Orvane/Hardware/BrightnessManager.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/AudioOutput/AudioOutput.h"
#include "Platform/DisplayBrightness/DisplayBrightness.h"
#include "Platform/MediaKeys/KeySource.h"
#include "Platform/MediaKeys/Keyboards.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SoundOutput/SoundOutput.h"
#include "Platform/Spaces/WindowSpaces.h"
#include "Platform/SystemSettings/SystemSettings.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

// The notch's neighbours with the volume and brightness HUDs allowed.
struct HudNeighbours final : NotchNeighbours {
    bool shouldHideNotch(const NotchController&) override { return false; }
    bool shouldSuppressNotch(const NotchController&) override { return false; }
    void updateScreenObserver() override {}
    bool isLockScreenActive() override { return false; }
    bool shouldShowUpcomingEventActivity() override { return false; }
    bool shouldShowNowPlaying() override { return false; }
    bool hasDismissedEventSignatures() override { return false; }
    void startMediaKeyMonitoring() override {}
    void stopMediaKeyMonitoring() override {}
    bool isBatteryAllowed() override { return false; }
    bool shouldShowConnectivityActivity() override { return false; }
    bool shouldShowFocusActivity() override { return false; }
    bool isVolumeAllowed() override { return true; }
    bool isBrightnessAllowed() override { return true; }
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

namespace HardwareScreens {
inline const QString builtIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
inline const QString external = QStringLiteral("5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33");
inline const QString third = QStringLiteral("9A0B1C2D-3E4F-4061-8273-94A5B6C7D8E9");
inline QString screen(const QString& uuid, const QString& name, bool builtIn, bool main, double x)
{
    return QStringLiteral(R"({"uuid":"%1","name":"%2","frame":[%3,0,1512,982],"builtIn":%4,"main":%5})")
        .arg(uuid, name).arg(x).arg(builtIn ? "true" : "false").arg(main ? "true" : "false");
}
}

// Everything the hardware controls touch, simulated, on a manual clock. The
// output device, screens and displays are the platform's (the shared connectivity
// model reads them too); each fixture resets them.
struct HardwareFixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("com.pruvelkaston.Orvane.json"))};
    ManualScheduler scheduler;
    SimulatedScreens& screens = dynamic_cast<SimulatedScreens&>(Platform::current().get<Screens>());
    SimulatedAudioOutput& output = dynamic_cast<SimulatedAudioOutput&>(Platform::current().get<AudioOutput>());
    SimulatedDisplayBrightness& displays =
        dynamic_cast<SimulatedDisplayBrightness&>(Platform::current().get<DisplayBrightness>());
    RecordingSoundOutput soundOutput;
    SimulatedKeySource keySource;
    SimulatedKeyboards keyboards;
    SimulatedAccessibilityTrust trust;
    RecordingSystemSettings systemSettings;
    DistributedNotificationCenter distributed;
    HudNeighbours neighbours;
    std::unique_ptr<SoundManager> sounds;
    std::unique_ptr<NotchCoordinator> coordinator;
    std::unique_ptr<VolumeManager> volume;
    std::unique_ptr<BrightnessManager> brightness;
    std::unique_ptr<MediaKeyManager> keys;

    explicit HardwareFixture(const QStringList& described = {HardwareScreens::screen(HardwareScreens::builtIn, "Built-in", true, true, 0),
                                                              HardwareScreens::screen(HardwareScreens::external, "Studio", false, false, 1512)})
    {
        SettingsStore::setShared(&settings);
        // The volume HUD asks the shared connectivity model for its output-change latch: time it here.
        ConnectivityManager::shared().setScheduler(&scheduler);
        settings.set(SettingsKeys::enableVolume, true);
        settings.set(SettingsKeys::enableBrightness, true);
        settings.set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
        setScreens(described);
        output.setDevice(SimulatedAudioOutput::builtInSpeakers());
        output.writes.clear();
        displays.smoothStatus = displays.plainStatus = 0;
        displays.increment.reset();
        displays.desktopTakesOtherKeys = false;
        for (const auto& s : screens.screens()) displays.setDisplay(s.uuid, 0.5f, s.builtIn);
        displays.writes.clear();

        sounds = std::make_unique<SoundManager>(soundOutput, scheduler);
        coordinator = std::make_unique<NotchCoordinator>(scheduler, screens, settings, neighbours);
        volume = std::make_unique<VolumeManager>(output, settings, scheduler, *sounds);
        volume->setCoordinator(coordinator.get());
        brightness = std::make_unique<BrightnessManager>(screens, Platform::current().get<WindowSpaces>(), displays,
                                                         settings, scheduler);
        brightness->setCoordinator(coordinator.get());
        keys = std::make_unique<MediaKeyManager>(
            settings, distributed,
            MediaKeyManager::Services{keySource, keyboards, trust, systemSettings, scheduler, *volume, *brightness, *sounds,
                                      screens, Platform::current().get<WindowSpaces>()});
        keys->setCoordinator(coordinator.get());
        coordinator->reloadDisplays(false);
        scheduler.runUntilIdle();
        keys->startMonitoring();
        // Past the latch of the output change the setup may have made.
        scheduler.advance(0.5);
    }
    ~HardwareFixture()
    {
        // No latch is left running on a scheduler that is about to go.
        scheduler.advance(0.5);
        coordinator->disableAll(true);
        keys.reset();
        brightness.reset();
        volume.reset();
        coordinator.reset();
        sounds.reset();
        ConnectivityManager::shared().setScheduler(nullptr);
        SettingsStore::setShared(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void setScreens(const QStringList& described)
    {
        const auto parsed = SimulatedScreens::parse(("[" + described.join(',') + "]").toUtf8());
        QVERIFY(parsed);
        screens.setScreens(*parsed);
    }

    // One key event through the key source; true when swallowed.
    bool key(const char* name, KeyPhase phase, const char* modifiers = "", bool consumable = true)
    {
        auto event = KeyNames::event(QString::fromLatin1(name));
        event->phase = phase;
        event->modifiers = *KeyModifiers::parse(QString::fromLatin1(modifiers));
        event->keyboardType = 1;
        event->timestamp = scheduler.now();
        event->consumable = consumable;
        return keySource.send(*event);
    }
    void tap(const char* name, const char* modifiers = "")
    {
        key(name, KeyPhase::down, modifiers);
        key(name, KeyPhase::up, modifiers);
    }
    NotchController* notch(const QString& uuid) { return coordinator->controllersByDisplayUUID().value(uuid); }
    // The notification a notch shows or is about to show.
    NotchController::Notification shown(const QString& uuid)
    {
        NotchController* c = notch(uuid);
        if (!c) return NotchController::Notification::none;
        return c->hasNotification() ? c->notification() : c->notificationIntent();
    }
    quint32 displayID(const QString& uuid) { return screens.screen(uuid)->displayID; }
};
