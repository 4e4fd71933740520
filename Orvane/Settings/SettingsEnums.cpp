/*
 * Supplies the titles, availability, symbols and accent names of the settings enumerations.
 * Several answers depend on current settings, the connected displays or the calendar permission,
 * and these are read again at each call, so a caller that keeps a result must ask again after a
 * change. The rules about the music source are shared helpers, which keeps the wording, symbol and
 * availability of a control in step. Calendar permission comes from a function installed from
 * outside, which should be set before the calendar choices are queried.
 */
#include "Orvane/Settings/SettingsEnums.h"

#include "Orvane/Settings/DisplayIdentification.h"
#include "Orvane/Settings/SettingsKeys.h"

namespace {
// Returns a reference to one function-local object, so the setter and the reader share it and it
// exists even if first used during static initialisation.
std::function<int()>& calendarQuery()
{
    static std::function<int()> query;
    return query;
}

// Favourites belong to the Music application; everywhere else a track is liked.
bool musicRule()
{
    // Automatic selection counts as Music whatever app is stored. With automatic off and spotify
    // stored this is false, so the control is a like with a heart.
    return Defaults::get(SettingsKeys::automaticMusicApp) || Defaults::get(SettingsKeys::musicApp) == MusicApp::music;
}

bool mediaSourceCanControl()
{
    // Only the system source chosen by hand fails this test; with automatic on, a stored system
    // value does not matter.
    return Defaults::get(SettingsKeys::automaticMusicApp) || Defaults::get(SettingsKeys::musicApp) != MusicApp::system;
}

// Compared for equality, so any other status, including the 0 reported when no query is installed,
// leaves the calendar activities disabled.
constexpr int fullAccess = 3;
}

// Replaces the previous query; passing an empty function brings back the status 0.
void setCalendarAuthorizationQuery(std::function<int()> query) { calendarQuery() = std::move(query); }

int calendarAuthorizationStatus()
{
    const auto& query = calendarQuery();
    return query ? query() : 0;
}

bool screenHasCameraHousing(const ScreenInfo& screen)
{
    // The tests run left to right, so both optional areas are known to exist before they are
    // dereferenced. A screen with a top inset of 32 but only a left area gives false.
    return screen.safeAreaTop > 0 && screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea
        && !screen.auxiliaryTopLeftArea->isEmpty() && !screen.auxiliaryTopRightArea->isEmpty();
}

// ---- titles -----------------------------------------------------------------

QString title(DisplayType value)
{
    // There is no default label, so compilers can warn when a new enumerator lacks a case; the
    // same holds for the other switches here.
    switch (value) {
    case DisplayType::builtInDisplay: return qtTrId("settings.general.displayType.builtInDisplay");
    case DisplayType::mainScreen: return qtTrId("settings.general.displayType.mainScreen");
    case DisplayType::allDisplays: return qtTrId("settings.general.displayType.allDisplays");
    case DisplayType::specificDisplay: {
        // The user's display keeps its own name, untranslated.
        const QString name = Defaults::get(SettingsKeys::showOnDisplayName);
        // The generic title stands in until a display name has been stored.
        return name.isEmpty() ? qtTrId("settings.general.displayType.specificDisplay") : name;
    }
    }
    // Reached only by a value outside the enumeration, for instance one produced by a cast.
    return {};
}

QString title(ExpandedActivity value)
{
    switch (value) {
    case ExpandedActivity::none: return qtTrId("settings.general.idleActivity.expandedActivity.none");
    case ExpandedActivity::nowPlaying: return qtTrId("settings.general.idleActivity.expandedActivity.nowPlaying");
    case ExpandedActivity::calendar: return qtTrId("settings.general.idleActivity.expandedActivity.calendar");
    case ExpandedActivity::duo: return qtTrId("settings.general.idleActivity.expandedActivity.duo");
    }
    return {};
}

QString title(HUDSpeed value)
{
    switch (value) {
    case HUDSpeed::smooth: return qtTrId("settings.hud.speed.smooth");
    case HUDSpeed::fast: return qtTrId("settings.hud.speed.fast");
    case HUDSpeed::instant: return qtTrId("settings.hud.speed.instant");
    }
    return {};
}

QString title(HUDProgressStyle value)
{
    switch (value) {
    case HUDProgressStyle::white: return qtTrId("settings.hud.progressStyle.white");
    case HUDProgressStyle::accent: return qtTrId("settings.hud.progressStyle.accent");
    case HUDProgressStyle::stylized: return qtTrId("settings.hud.progressStyle.stylized");
    }
    return {};
}

QString title(OutputDevice value)
{
    switch (value) {
    // The translation id does not follow the enumerator's name here, nor for some of the controls
    // below, so ids cannot be derived from enumerators.
    case OutputDevice::symbol: return qtTrId("settings.sound.outputDevice.speaker");
    case OutputDevice::device: return qtTrId("settings.sound.outputDevice.device");
    }
    return {};
}

QString title(MusicApp value)
{
    switch (value) {
    case MusicApp::music: return qtTrId("settings.nowPlaying.musicApp.music");
    case MusicApp::spotify: return qtTrId("settings.nowPlaying.musicApp.spotify");
    case MusicApp::system: return qtTrId("settings.nowPlaying.musicApp.system");
    }
    return {};
}

QString title(ControlType value)
{
    switch (value) {
    case ControlType::like:
        // The wording follows the music source, so a title fetched earlier goes stale when that
        // setting changes.
        return musicRule() ? qtTrId("settings.nowPlaying.control.favorite") : qtTrId("settings.nowPlaying.control.like");
    case ControlType::shuffle: return qtTrId("settings.nowPlaying.control.shuffle");
    case ControlType::repeating: return qtTrId("settings.nowPlaying.control.repeat");
    case ControlType::copyLink: return qtTrId("settings.nowPlaying.control.copy");
    }
    return {};
}

QString title(NowPlayingTitleBadge value)
{
    switch (value) {
    case NowPlayingTitleBadge::none: return qtTrId("settings.nowPlaying.titleBadge.none");
    // The trailing underscore is needed because explicit is a C++ keyword.
    case NowPlayingTitleBadge::explicit_: return qtTrId("settings.nowPlaying.titleBadge.explicit");
    case NowPlayingTitleBadge::format: return qtTrId("settings.nowPlaying.titleBadge.format");
    }
    return {};
}

QString title(ColorStyle value)
{
    switch (value) {
    case ColorStyle::mono: return qtTrId("settings.nowPlaying.colorStyle.mono");
    case ColorStyle::color: return qtTrId("settings.nowPlaying.colorStyle.color");
    case ColorStyle::gradient: return qtTrId("settings.nowPlaying.colorStyle.gradient");
    }
    return {};
}

QString title(ConnectivityModel value)
{
    switch (value) {
    case ConnectivityModel::threeDimensional: return qtTrId("settings.connectivity.model.threeDimensional");
    case ConnectivityModel::symbol: return qtTrId("settings.connectivity.model.symbol");
    }
    return {};
}

QString title(TransportType value)
{
    switch (value) {
    case TransportType::drive: return qtTrId("settings.calendar.transport.drive");
    case TransportType::walk: return qtTrId("settings.calendar.transport.walk");
    case TransportType::transit: return qtTrId("settings.calendar.transport.transit");
    }
    return {};
}

QString title(NowPlayingStyle value)
{
    switch (value) {
    case NowPlayingStyle::glass: return qtTrId("settings.lockScreen.nowPlaying.style.glass");
    case NowPlayingStyle::clear: return qtTrId("settings.lockScreen.nowPlaying.style.clear");
    case NowPlayingStyle::frosted: return qtTrId("settings.lockScreen.nowPlaying.style.frosted");
    }
    return {};
}

QString title(WeatherStyle value)
{
    switch (value) {
    case WeatherStyle::conditions: return qtTrId("settings.lockScreen.weather.style.conditions");
    case WeatherStyle::sun: return qtTrId("settings.lockScreen.weather.style.sun");
    case WeatherStyle::precipitation: return qtTrId("settings.lockScreen.weather.style.precipitation");
    }
    return {};
}

// ---- availability -----------------------------------------------------------

bool isEnabled(DisplayType value)
{
    switch (value) {
    case DisplayType::builtInDisplay: return DisplayIdentification::hasBuiltInDisplay();
    case DisplayType::specificDisplay: {
        const auto uuid = Defaults::get(SettingsKeys::showOnDisplayUUID);
        // A missing identifier and an empty one both mean that no display has been chosen.
        return uuid && !uuid->isEmpty();
    }
    case DisplayType::mainScreen:
    case DisplayType::allDisplays: return true;
    }
    // Unlike the titles, which fall back to an empty string, an unlisted value counts as enabled.
    return true;
}

bool isEnabled(ExpandedActivity value)
{
    switch (value) {
    case ExpandedActivity::none: return true;
    case ExpandedActivity::nowPlaying: return Defaults::get(SettingsKeys::enableNowPlaying);
    case ExpandedActivity::calendar:
        // The permission is queried only when the calendar setting is on, because the left operand
        // is tested first.
        return Defaults::get(SettingsKeys::enableCalendar) && calendarAuthorizationStatus() == fullAccess;
    case ExpandedActivity::duo:
        // Needs everything that the now playing and calendar cases need together. With both
        // settings on but a status of 2, this is false while nowPlaying stays enabled.
        return Defaults::get(SettingsKeys::enableNowPlaying) && Defaults::get(SettingsKeys::enableCalendar)
            && calendarAuthorizationStatus() == fullAccess;
    }
    return true;
}

bool isEnabled(ControlType value)
{
    // Copying a link does not depend on the source. With automatic off and the system source,
    // shuffle is disabled and copyLink remains enabled.
    return value == ControlType::copyLink || mediaSourceCanControl();
}

bool isEnabled(NowPlayingTitleBadge value)
{
    // Only the format badge is tied to Music; with spotify chosen by hand it is disabled, while
    // none and explicit_ stay available.
    return value != NowPlayingTitleBadge::format || musicRule();
}

// The case is flagged, not removed: pickerData() still lists it with isVisible false, so the view
// has to honour the flag.
bool isVisible(DisplayType value) { return value != DisplayType::specificDisplay; }

// ---- symbols and colours ----------------------------------------------------

QString symbol(DisplayType value)
{
    switch (value) {
    case DisplayType::builtInDisplay: {
        const auto screen = DisplayIdentification::builtIn();
        // Without a built-in screen the optional is empty, and the plain laptop symbol is used.
        return screen && screenHasCameraHousing(*screen) ? QStringLiteral("macbook") : QStringLiteral("laptopcomputer");
    }
    case DisplayType::mainScreen: return QStringLiteral("display");
    case DisplayType::allDisplays: return QStringLiteral("display.2");
    // Comes from the settings, like the display's name in title(), so both describe the stored
    // choice even when that display is not connected.
    case DisplayType::specificDisplay: return Defaults::get(SettingsKeys::showOnDisplaySymbol);
    }
    return {};
}

QString symbol(ControlType value)
{
    switch (value) {
    // Uses the same rule as title(), so the star goes with the favourite wording and the heart
    // with like.
    case ControlType::like: return musicRule() ? QStringLiteral("star.fill") : QStringLiteral("heart.fill");
    case ControlType::shuffle: return QStringLiteral("shuffle");
    case ControlType::repeating: return QStringLiteral("repeat");
    case ControlType::copyLink: return QStringLiteral("link");
    }
    return {};
}

QString accentColorName(ExpandedActivity value)
{
    // Returns a palette name, not a colour, so the light or dark value is picked when the name is
    // resolved. The empty string for none means no accent and should not be looked up, since the
    // palette would log it as unknown.
    return value == ExpandedActivity::none ? QString() : QStringLiteral("OrvaneRoseColor");
}
