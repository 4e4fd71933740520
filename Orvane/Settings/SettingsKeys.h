/*
 * Holds the settings as one macro list and expands it wherever something is needed for each of
 * them: the extern declarations below, and the definitions and the ordered list in
 * SettingsKeys.cpp. One new X line is thus enough for a key that all() lists and find() can look
 * up. The identifier doubles as the key's name, so after a rename an entry saved under the old
 * name is no longer found. The aliases serve the macro too: QMap<QString, QString> contains a
 * comma that the preprocessor would take as the end of an argument. The widget order's default
 * stands in parentheses for the same reason.
 */
#pragma once

// Every setting of the application, one typed key each: SettingsKeys::<name>.
// Read, write and subscribe through them (see SettingsStore.h); never by bare name.

#include "Orvane/Settings/SettingsStore.h"

#include <QList>

namespace SettingsKeys {
using StringSet = QSet<QString>;
using StringDictionary = QMap<QString, QString>;
using WidgetOrder = QList<LockScreenWidgetType>;
using OptionalString = std::optional<QString>;
using OptionalLocationTarget = std::optional<LocationPermissionTarget>;
using OptionalCachedWeather = std::optional<WeatherManager::CachedWeather>;

// X(type, name, default). Durations are seconds, except timeBeforeEvent,
// timeToLeaveBuffer, keepAwake and hideIdleDuration (minutes); thresholds are percent.
#define ORVANE_SETTINGS_KEYS(X)                                                                          \
    /* Application and launch */                                                                         \
    X(bool, isFirstLaunch, true)                                                                         \
    X(bool, launchAtLogin, false)                                                                        \
    X(bool, hideMenuBarIcon, false)                                                                      \
    X(bool, hideFromScreenCapture, false)                                                                \
    /* Display choice */                                                                                 \
    X(DisplayType, showOnDisplay, DisplayType::mainScreen)                                               \
    X(OptionalString, showOnDisplayUUID, std::nullopt)                                                   \
    X(QString, showOnDisplayName, QString())                                                             \
    X(QString, showOnDisplaySymbol, QStringLiteral("display"))                                           \
    X(bool, forceSimulatedNotch, false)                                                                  \
    /* Hiding conditions */                                                                              \
    X(bool, hideWhileInFullscreen, true)                                                                 \
    X(bool, hideWhileGaming, false)                                                                      \
    X(bool, hideWhileInMissionControl, true)                                                             \
    /* Notch appearance and hover */                                                                     \
    X(bool, contrastOutline, true)                                                                       \
    X(bool, progressiveBlur, true)                                                                       \
    X(bool, enableHaptics, true)                                                                         \
    X(bool, expandNotchOnHover, false)                                                                   \
    X(double, hoverDuration, 0.0)                                                                        \
    X(double, notchAdjustedWidth, 0.0)                                                                   \
    X(double, notchAdjustedHeight, 0.0)                                                                  \
    /* Features and media source */                                                                      \
    X(bool, enableNowPlaying, true)                                                                      \
    X(bool, enableCalendar, false)                                                                       \
    X(bool, automaticMusicApp, true)                                                                     \
    X(MusicApp, musicApp, MusicApp::system)                                                              \
    /* Idle activity of the expanded view */                                                             \
    X(ExpandedActivity, idleActivity, ExpandedActivity::nowPlaying)                                      \
    X(bool, mostRecentActivity, false)                                                                   \
    X(bool, forceEnableActivity, false)                                                                  \
    /* Gestures */                                                                                       \
    X(bool, naturalMovement, false)                                                                      \
    X(bool, swipeToToggle, true)                                                                         \
    X(bool, swipeToCycleActivity, true)                                                                  \
    X(bool, swipeToDismiss, true)                                                                        \
    X(bool, swipeToSkip, true)                                                                           \
    /* Brightness */                                                                                     \
    X(bool, enableBrightness, false)                                                                     \
    X(bool, hasPromptedAccessibilityPermission, false)                                                   \
    X(double, brightnessDuration, 1.5)                                                                   \
    X(HUDProgressStyle, brightnessProgressStyle, HUDProgressStyle::white)                                \
    X(HUDSpeed, brightnessSpeed, HUDSpeed::fast)                                                         \
    X(bool, showBrightnessPercentage, false)                                                             \
    X(bool, hideBrightnessLabel, false)                                                                  \
    /* Volume */                                                                                         \
    X(bool, enableVolume, false)                                                                         \
    X(OutputDevice, volumeOutputDevice, OutputDevice::device)                                            \
    X(double, volumeDuration, 1.5)                                                                       \
    X(HUDProgressStyle, volumeProgressStyle, HUDProgressStyle::white)                                    \
    X(HUDSpeed, volumeSpeed, HUDSpeed::fast)                                                             \
    X(bool, showVolumePercentage, false)                                                                 \
    X(bool, hideVolumeLabel, false)                                                                      \
    /* Battery */                                                                                        \
    X(bool, enableBattery, true)                                                                         \
    X(double, batteryDuration, 5.0)                                                                      \
    X(bool, notifyOnLowPowerMode, true)                                                                  \
    X(bool, warnOnLowBattery, true)                                                                      \
    X(double, lowBatteryThreshold, 10.0)                                                                 \
    X(bool, hideBatteryLabel, false)                                                                     \
    X(bool, hideBatteryPercentage, false)                                                                \
    X(bool, playSoundOnLowBattery, true)                                                                 \
    /* Connectivity (headphones and speakers) */                                                         \
    X(bool, enableConnectivity, true)                                                                    \
    X(bool, hasPromptedBluetoothPermission, false)                                                       \
    X(double, connectivityDuration, 5.0)                                                                 \
    X(bool, warnOnLowConnectBattery, false)                                                              \
    X(double, lowConnectBatteryThreshold, 20.0)                                                          \
    X(bool, playSoundOnLowConnectBattery, false)                                                         \
    X(ConnectivityModel, connectivityModel, ConnectivityModel::threeDimensional)                         \
    /* Focus */                                                                                          \
    X(bool, enableFocus, true)                                                                           \
    X(double, focusDuration, 5.0)                                                                        \
    X(bool, playSoundOnSleepFocus, false)                                                                \
    X(bool, replaceWaveformDuringFocus, false)                                                           \
    X(OptionalString, replaceWaveformDuringFocusModeIdentifier, std::nullopt)                            \
    X(bool, hideLabel, false)                                                                            \
    X(bool, allowBatteryWhenFocused, true)                                                               \
    X(bool, allowConnectivityWhenFocused, true)                                                          \
    X(bool, allowBrightnessWhenFocused, true)                                                            \
    X(bool, allowVolumeWhenFocused, true)                                                                \
    /* Now playing */                                                                                    \
    X(double, idleDuration, 3.0)                                                                         \
    X(bool, useLiveWaveform, false)                                                                      \
    X(bool, hasPromptedAudioPermission, false)                                                           \
    X(bool, disableWaveform, false)                                                                      \
    X(ColorStyle, progressStyle, ColorStyle::mono)                                                       \
    X(bool, disableAlbumArtFlip, false)                                                                  \
    X(bool, hideWhileSourceIsActive, false)                                                              \
    X(NowPlayingTitleBadge, songTitleBadge, NowPlayingTitleBadge::explicit_)                             \
    X(bool, hideSongTitleExtras, false)                                                                  \
    X(ControlType, controlChoice, ControlType::shuffle)                                                  \
    X(bool, enableQuickPeek, true)                                                                       \
    X(bool, whenSongChanges, true)                                                                       \
    X(double, peekDuration, 2.0)                                                                         \
    X(bool, showRemainingTime, true)                                                                     \
    /* Calendar */                                                                                       \
    X(bool, hasPromptedCalendarPermission, false)                                                        \
    X(double, timeBeforeEvent, 15.0)                                                                     \
    X(bool, disableActivityDuringEvents, false)                                                          \
    X(bool, useCalendarColor, false)                                                                     \
    X(bool, playSoundOnCalendarEvent, true)                                                              \
    X(bool, playHourlyChime, false)                                                                      \
    X(bool, showWeatherOnEmptyDay, false)                                                                \
    X(bool, useEventIndicators, false)                                                                   \
    X(bool, alwaysShowMonthView, false)                                                                  \
    X(bool, notifyWhenTimeToLeave, false)                                                                \
    X(double, timeToLeaveBuffer, 10.0)                                                                   \
    X(double, timeToLeaveDuration, 8.0)                                                                  \
    X(bool, playSoundOnTimeToLeave, true)                                                                \
    X(TransportType, defaultTransportType, TransportType::drive)                                         \
    X(StringSet, excludedCalendars, StringSet())                                                         \
    X(StringDictionary, calendarDisplayModes, StringDictionary())                                        \
    X(bool, enableCalendarQuickPeek, true)                                                               \
    X(bool, beforeEventStarts, false)                                                                    \
    X(bool, whenEventIsStarting, true)                                                                   \
    X(double, calendarPeekDuration, 4.0)                                                                 \
    X(bool, useColoredCalendarIndicator, true)                                                           \
    /* Lock screen */                                                                                    \
    X(bool, enableLockScreen, true)                                                                      \
    X(double, keepAwake, 0.0)                                                                            \
    X(bool, showOnScreenSaver, false)                                                                    \
    X(bool, playSoundOnLock, false)                                                                      \
    X(bool, playSoundOnUnlock, true)                                                                     \
    X(bool, allowBatteryWhenLocked, true)                                                                \
    X(bool, allowConnectivityWhenLocked, true)                                                           \
    X(bool, allowFocusWhenLocked, true)                                                                  \
    X(bool, allowBrightnessWhenLocked, true)                                                             \
    X(bool, allowVolumeWhenLocked, true)                                                                 \
    X(WidgetOrder, lockScreenWidgetOrder,                                                                \
      (WidgetOrder{LockScreenWidgetType::battery, LockScreenWidgetType::connectivity,                    \
                   LockScreenWidgetType::focus, LockScreenWidgetType::calendar,                          \
                   LockScreenWidgetType::weather}))                                                      \
    X(bool, allowBatteryWidgetWhenLocked, true)                                                          \
    X(bool, allowConnectivityWidgetWhenLocked, true)                                                     \
    X(bool, allowFocusWidgetWhenLocked, true)                                                            \
    X(bool, allowNowPlayingWidgetWhenLocked, true)                                                       \
    X(NowPlayingStyle, nowPlayingStyle, NowPlayingStyle::glass)                                          \
    X(double, hideIdleDuration, 10.0)                                                                    \
    X(bool, showVolumeControl, false)                                                                    \
    X(double, nowPlayingWidgetOffset, 0.0)                                                               \
    X(bool, allowCalendarWidgetWhenLocked, false)                                                        \
    X(bool, allowWeatherWidgetWhenLocked, false)                                                         \
    X(WeatherStyle, weatherStyle, WeatherStyle::conditions)                                              \
    /* Location and weather */                                                                           \
    X(bool, hasPromptedLocationPermission, false)                                                        \
    X(OptionalLocationTarget, pendingLocationPermissionTarget, std::nullopt)                             \
    X(OptionalCachedWeather, cachedWeather, std::nullopt)                                                \
    /* Updates */                                                                                        \
    X(bool, earlyBirdUpdates, false)                                                                     \
    X(bool, automaticallyCheckForUpdates, true)

// Defined once, in SettingsKeys.cpp: as inline variables every file that includes
// this header carried the code that builds all of them.
#define ORVANE_DECLARE_SETTINGS_KEY(Type, name, defaultValue) extern const Key<Type> name;
// X(bool, launchAtLogin, false) becomes extern const Key<bool> launchAtLogin; here, and the
// default is dropped, so it takes effect only through the definition. Changing a default still
// recompiles each file that includes this header, because the list itself lives in it. The keys
// are built at startup in their own source file, and C++ sets no order between the startup code of
// different files. A global object elsewhere must therefore not read a key in its constructor;
// code that runs after main() has begun can rely on them.
ORVANE_SETTINGS_KEYS(ORVANE_DECLARE_SETTINGS_KEY)
#undef ORVANE_DECLARE_SETTINGS_KEY

// Every key, in the order above.
const QList<const AnyKey*>& all();
// The key of that exact name, or nullptr.
const AnyKey* find(const QString& name);
}
