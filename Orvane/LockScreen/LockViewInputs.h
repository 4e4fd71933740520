#pragma once

#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Status/CalendarConditionPresentation.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Status/Sun.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Everything the lock-screen layer reads from its services and settings, taken
// in one go so the layer's rules can be worked out (and tested) from plain values.
struct LockViewInputs {
    // The main display's height in points; none when there is no main display.
    std::optional<double> mainScreenHeight;

    // The lock state and what the login window shows.
    bool isVisible = false;
    bool hasClock = true;
    bool hasMessage = false;
    bool hasAvatar = true;
    int userAccountCount = 1;
    bool isWallpaperNearlyWhite = false;

    // Settings.
    SettingsKeys::WidgetOrder widgetOrder = SettingsKeys::lockScreenWidgetOrder.defaultValue();
    bool allowBattery = true;
    bool allowConnectivity = true;
    bool allowFocus = true;
    bool allowNowPlaying = true;
    bool allowCalendar = false;
    bool allowWeather = false;
    NowPlayingStyle nowPlayingStyle = NowPlayingStyle::glass;
    WeatherStyle weatherStyle = WeatherStyle::conditions;
    double nowPlayingWidgetOffset = 0;

    // Battery: minutes to full or to empty; the charging flag of the battery reader
    // (none without a reader or an answer); this machine's symbol.
    std::optional<int> remainingTime;
    std::optional<bool> isCharging;
    QString deviceSymbol = QStringLiteral("laptopcomputer");

    // Output device: one of the AirPods models, its state symbol, its battery (0 to 1).
    bool isAirPods = false;
    QString stateSymbolName;
    std::optional<double> headphoneBatteryLevel;

    // Focus.
    bool isFocus = false;
    std::optional<FocusManager::FocusMode> focusMode;

    // Calendar: access (3 is full access) and the next event within 17 hours.
    int calendarAuthorization = 0;
    std::optional<QDateTime> eventStart;
    QString eventShortTitle;

    // Weather: location access (3 is always) and what the presentation gives.
    int weatherAuthorization = 0;
    bool hasWeather = false;
    std::optional<QString> conditionSymbol;
    std::optional<int> temperature;
    std::optional<Sun> nextSunEvent;
    bool isRaining = false;
    std::optional<CalendarConditionPresentation> rainLine;
    std::optional<int> precipitationChance;
    std::optional<QString> weatherCondition;

    // Media: the media service hides its now-playing block.
    bool mediaIsHidden = true;

    // Appearance.
    int systemMajor = 15;
    bool isDark = true;
};
