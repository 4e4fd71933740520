#pragma once

// The enumerations that settings store. Each case is stored as its raw value, a
// string equal to the case name; building a case from a string succeeds only for
// an exact, case-sensitive match.
//
//   rawValue(MusicApp::spotify)                  -> "spotify"
//   enumFromRawValue<MusicApp>("spotify")        -> MusicApp::spotify (nullopt for "Spotify")
//   allCases<HUDSpeed>()                         -> {smooth, fast, instant}
//   title(ControlType::like), symbol(...), isEnabled(...), isVisible(...), detail(...)
//
// Titles are localisation keys translated on every call; availability rules read
// the settings store (and the system state they name) at the moment they are asked.

#include "Platform/Screens/Screens.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

enum class DisplayType { builtInDisplay, mainScreen, allDisplays, specificDisplay };
enum class ExpandedActivity { none, nowPlaying, calendar, duo };
enum class HUDSpeed { smooth, fast, instant };
enum class HUDProgressStyle { white, accent, stylized };
enum class OutputDevice { symbol, device };
enum class MusicApp { music, spotify, system };
enum class ControlType { like, shuffle, repeating, copyLink };
enum class NowPlayingTitleBadge { none, explicit_, format };
enum class ColorStyle { mono, color, gradient };
enum class ConnectivityModel { threeDimensional, symbol };
enum class TransportType { drive, walk, transit };
enum class CalendarDisplayMode { liveActivity, expandedView, both };
enum class NowPlayingStyle { glass, clear, frosted };
enum class WeatherStyle { conditions, sun, precipitation };
enum class LockScreenWidgetType { battery, connectivity, focus, calendar, weather };
enum class LocationPermissionTarget { showWeatherOnEmptyDay, notifyWhenTimeToLeave, allowWeatherWidgetWhenLocked };

// `explicit` is a C++ keyword; the case keeps its stored name "explicit".

// Cases in declaration order with their raw values, one specialisation per
// enumeration. `pickerData` marks the enumerations that offer picker data.
template <class E>
struct EnumTraits;

#define ORVANE_ENUM_TRAITS(Enum, Picker, ...)                                                    \
    template <>                                                                                  \
    struct EnumTraits<Enum> {                                                                    \
        static constexpr const char* name = #Enum;                                               \
        static constexpr bool pickerData = Picker;                                               \
        static constexpr auto cases = std::to_array<std::pair<Enum, std::string_view>>({__VA_ARGS__}); \
    };

ORVANE_ENUM_TRAITS(DisplayType, true, {DisplayType::builtInDisplay, "builtInDisplay"},
                   {DisplayType::mainScreen, "mainScreen"}, {DisplayType::allDisplays, "allDisplays"},
                   {DisplayType::specificDisplay, "specificDisplay"})
ORVANE_ENUM_TRAITS(ExpandedActivity, true, {ExpandedActivity::none, "none"},
                   {ExpandedActivity::nowPlaying, "nowPlaying"}, {ExpandedActivity::calendar, "calendar"},
                   {ExpandedActivity::duo, "duo"})
ORVANE_ENUM_TRAITS(HUDSpeed, true, {HUDSpeed::smooth, "smooth"}, {HUDSpeed::fast, "fast"},
                   {HUDSpeed::instant, "instant"})
ORVANE_ENUM_TRAITS(HUDProgressStyle, true, {HUDProgressStyle::white, "white"},
                   {HUDProgressStyle::accent, "accent"}, {HUDProgressStyle::stylized, "stylized"})
ORVANE_ENUM_TRAITS(OutputDevice, true, {OutputDevice::symbol, "symbol"}, {OutputDevice::device, "device"})
ORVANE_ENUM_TRAITS(MusicApp, true, {MusicApp::music, "music"}, {MusicApp::spotify, "spotify"},
                   {MusicApp::system, "system"})
ORVANE_ENUM_TRAITS(ControlType, true, {ControlType::like, "like"}, {ControlType::shuffle, "shuffle"},
                   {ControlType::repeating, "repeating"}, {ControlType::copyLink, "copyLink"})
ORVANE_ENUM_TRAITS(NowPlayingTitleBadge, true, {NowPlayingTitleBadge::none, "none"},
                   {NowPlayingTitleBadge::explicit_, "explicit"}, {NowPlayingTitleBadge::format, "format"})
ORVANE_ENUM_TRAITS(ColorStyle, true, {ColorStyle::mono, "mono"}, {ColorStyle::color, "color"},
                   {ColorStyle::gradient, "gradient"})
ORVANE_ENUM_TRAITS(ConnectivityModel, true, {ConnectivityModel::threeDimensional, "threeDimensional"},
                   {ConnectivityModel::symbol, "symbol"})
ORVANE_ENUM_TRAITS(TransportType, true, {TransportType::drive, "drive"}, {TransportType::walk, "walk"},
                   {TransportType::transit, "transit"})
ORVANE_ENUM_TRAITS(CalendarDisplayMode, false, {CalendarDisplayMode::liveActivity, "liveActivity"},
                   {CalendarDisplayMode::expandedView, "expandedView"}, {CalendarDisplayMode::both, "both"})
ORVANE_ENUM_TRAITS(NowPlayingStyle, true, {NowPlayingStyle::glass, "glass"}, {NowPlayingStyle::clear, "clear"},
                   {NowPlayingStyle::frosted, "frosted"})
ORVANE_ENUM_TRAITS(WeatherStyle, true, {WeatherStyle::conditions, "conditions"}, {WeatherStyle::sun, "sun"},
                   {WeatherStyle::precipitation, "precipitation"})
ORVANE_ENUM_TRAITS(LockScreenWidgetType, false, {LockScreenWidgetType::battery, "battery"},
                   {LockScreenWidgetType::connectivity, "connectivity"}, {LockScreenWidgetType::focus, "focus"},
                   {LockScreenWidgetType::calendar, "calendar"}, {LockScreenWidgetType::weather, "weather"})
ORVANE_ENUM_TRAITS(LocationPermissionTarget, false,
                   {LocationPermissionTarget::showWeatherOnEmptyDay, "showWeatherOnEmptyDay"},
                   {LocationPermissionTarget::notifyWhenTimeToLeave, "notifyWhenTimeToLeave"},
                   {LocationPermissionTarget::allowWeatherWidgetWhenLocked, "allowWeatherWidgetWhenLocked"})
#undef ORVANE_ENUM_TRAITS

template <class E>
concept SettingsEnum = requires { EnumTraits<E>::cases; };

template <SettingsEnum E>
QString rawValue(E value)
{
    for (const auto& [c, raw] : EnumTraits<E>::cases)
        if (c == value) return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    return {};
}

template <SettingsEnum E>
std::optional<E> enumFromRawValue(const QString& raw)
{
    for (const auto& [c, name] : EnumTraits<E>::cases)
        if (raw == QLatin1String(name.data(), qsizetype(name.size()))) return c;
    return std::nullopt;
}

// Every case in declaration order; DisplayType offers only mainScreen and
// allDisplays (the others are chosen through the display options).
// LocationPermissionTarget is never listed and has no case list.
template <SettingsEnum E>
    requires(!std::is_same_v<E, LocationPermissionTarget>)
QList<E> allCases()
{
    if constexpr (std::is_same_v<E, DisplayType>) {
        return {DisplayType::mainScreen, DisplayType::allDisplays};
    } else {
        QList<E> list;
        for (const auto& entry : EnumTraits<E>::cases) list.append(entry.first);
        return list;
    }
}

template <SettingsEnum E>
size_t qHash(E value, size_t seed = 0)
{
    return qHash(rawValue(value), seed);
}

// Picker data (SegmentedPickerData) of the thirteen enumerations that offer it.
template <class E>
concept SegmentedPickerData = SettingsEnum<E> && EnumTraits<E>::pickerData;

QString title(DisplayType value);
QString title(ExpandedActivity value);
QString title(HUDSpeed value);
QString title(HUDProgressStyle value);
QString title(OutputDevice value);
QString title(MusicApp value);
QString title(ControlType value);
QString title(NowPlayingTitleBadge value);
QString title(ColorStyle value);
QString title(ConnectivityModel value);
QString title(TransportType value);
QString title(NowPlayingStyle value);
QString title(WeatherStyle value);

bool isEnabled(DisplayType value);
bool isEnabled(ExpandedActivity value);
bool isEnabled(ControlType value);
bool isEnabled(NowPlayingTitleBadge value);
template <SegmentedPickerData E>
bool isEnabled(E)
{
    return true;
}

bool isVisible(DisplayType value);
template <SegmentedPickerData E>
bool isVisible(E)
{
    return true;
}

// No enumeration supplies a further line of text.
template <SegmentedPickerData E>
std::optional<QString> detail(E)
{
    return std::nullopt;
}

// System symbol names; only these two enumerations have symbols.
QString symbol(DisplayType value);
QString symbol(ControlType value);

// Tint of an available activity's choice, as a colour asset name: empty (the
// clear colour) for none, the rose colour for the others.
QString accentColorName(ExpandedActivity value);

// A screen has a camera housing when its safe-area top inset is above 0 and both
// auxiliary top areas are present and not empty.
bool screenHasCameraHousing(const ScreenInfo& screen);

// The calendar's authorization status for events (3 = full access), which the
// availability of the calendar activities asks on every call. The calendar
// service installs its query; until then access counts as not determined (0).
void setCalendarAuthorizationQuery(std::function<int()> query);
int calendarAuthorizationStatus();
