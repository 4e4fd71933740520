#include "Orvane/LockScreen/LockViewModel.h"

#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Effects/Motion.h"
#include "Orvane/Hardware/BatteryManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/LockScreen/LockNowPlayingLook.h"
#include "Orvane/LockScreen/LockScreenWidgetContent.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/DeviceInfo.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/WeatherManager.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <cmath>

Q_LOGGING_CATEGORY(lcLockView, "com.pruvelkaston.Orvane.LockView")

namespace {
// The settings the layer reads; a change of any of them redraws it.
const QSet<QString>& layerSettingNames()
{
    static const QSet<QString> names{
        SettingsKeys::lockScreenWidgetOrder.name(), SettingsKeys::allowBatteryWidgetWhenLocked.name(),
        SettingsKeys::allowConnectivityWidgetWhenLocked.name(), SettingsKeys::allowFocusWidgetWhenLocked.name(),
        SettingsKeys::allowNowPlayingWidgetWhenLocked.name(), SettingsKeys::nowPlayingStyle.name(),
        SettingsKeys::nowPlayingWidgetOffset.name(), SettingsKeys::allowCalendarWidgetWhenLocked.name(),
        SettingsKeys::allowWeatherWidgetWhenLocked.name(), SettingsKeys::weatherStyle.name()};
    return names;
}

QVariant optionalKey(const auto& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
}   // namespace

LockViewModel::MediaPolling LockViewModel::MediaPolling::mediaManager()
{
    return {
        [](bool insert) {
            auto& sources = MediaManager::shared().timerPollingSources;
            if (insert) sources.insert(MediaManager::TimerPollingSource::lockscreen);
            else sources.remove(MediaManager::TimerPollingSource::lockscreen);
        },
        [] { return !MediaManager::shared().timerPollingSources.isEmpty(); },
        [] { MediaManager::shared().sendTimerStartSignal(); },
        [] { MediaManager::shared().sendTimerStopSignal(); },
        [] { MediaManager::shared().updateHideIdleTimer(); },
    };
}

LockViewModel::WidgetReport LockViewModel::lockManagerReport()
{
    // The lock model stores the report and tells the helper when it changed.
    return [](bool visible) { LockManager::shared().setLockScreenWidgetNotificationVisible(visible); };
}

LockViewModel::LockViewModel(QObject* parent)
    : LockViewModel(MediaPolling::mediaManager(), lockManagerReport(), Scheduler::main(), parent)
{
    connectServices();
    pull();
}

LockViewModel::LockViewModel(MediaPolling polling, WidgetReport report, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_polling(std::move(polling)), m_report(std::move(report)), m_scheduler(scheduler)
{
}

LockViewModel::~LockViewModel()
{
    m_reportTask.cancel();
}

void LockViewModel::connectServices()
{
    auto refresh = [this] { pull(); };
    auto& c = m_serviceConnections;
    auto& lock = LockManager::shared();
    for (auto signal : {&LockManager::isVisibleChanged, &LockManager::hasClockChanged, &LockManager::hasMessageChanged,
                        &LockManager::hasAvatarChanged, &LockManager::userAccountCountChanged,
                        &LockManager::isWallpaperNearlyWhiteChanged})
        c << connect(&lock, signal, this, refresh);
    c << connect(&SettingsStore::shared(), &SettingsStore::storedValueChanged, this,
                 [this](const QString& name) { if (layerSettingNames().contains(name)) pull(); });
    auto& battery = BatteryManager::shared();
    c << connect(&battery, &BatteryManager::remainingTimeChanged, this, refresh);
    if (const BatteryHelper* helper = battery.batteryHelper())
        c << connect(helper, &BatteryHelper::powerSourceDidChange, this, refresh);
    auto& connectivity = ConnectivityManager::shared();
    c << connect(&connectivity, &ConnectivityManager::virtualDeviceChanged, this, refresh);
    c << connect(&connectivity, &ConnectivityManager::batteryLevelChanged, this, refresh);
    auto& focus = FocusManager::shared();
    c << connect(&focus, &FocusManager::isFocusChanged, this, refresh);
    c << connect(&focus, &FocusManager::focusModeChanged, this, refresh);
    auto& calendar = CalendarManager::shared();
    c << connect(&calendar, &CalendarManager::authorizationStatusChanged, this, refresh);
    c << connect(&calendar, &CalendarManager::eventsChanged, this, refresh);
    c << connect(&calendar, &CalendarManager::nextEventActivityChanged, this, refresh);
    auto& weather = WeatherManager::shared();
    for (auto signal : {&WeatherManager::hasWeatherChanged, &WeatherManager::weatherChanged,
                        &WeatherManager::daylightChanged, &WeatherManager::precipitationChanceChanged,
                        &WeatherManager::isRainingChanged, &WeatherManager::authorizationStatusChanged,
                        &WeatherManager::presentationChanged})
        c << connect(&weather, signal, this, refresh);
    c << connect(&MediaManager::shared(), &MediaManager::isHiddenChanged, this, refresh);
    c << connect(&Platform::current().get<SystemVersion>(), &SystemVersion::versionChanged, this, refresh);
    c << connect(&Platform::current().get<Screens>(), &Screens::screenParametersChanged, this, refresh);
    c << connect(&Palette::shared(), &Palette::appearanceChanged, this, refresh);
}

void LockViewModel::setFollowsServices(bool follows)
{
    if (m_followsServices == follows) return;
    m_followsServices = follows;
    emit followsServicesChanged();
    pull();
}

LockViewInputs LockViewModel::inputsFromServices()
{
    LockViewInputs in;
    if (const auto main = Platform::current().get<Screens>().mainScreen()) in.mainScreenHeight = main->frame.height();

    const auto& lock = LockManager::shared();
    in.isVisible = lock.isVisible();
    in.hasClock = lock.hasClock();
    in.hasMessage = lock.hasMessage();
    in.hasAvatar = lock.hasAvatar();
    in.userAccountCount = lock.userAccountCount();
    in.isWallpaperNearlyWhite = lock.isWallpaperNearlyWhite();

    const auto& settings = SettingsStore::shared();
    in.widgetOrder = settings.get(SettingsKeys::lockScreenWidgetOrder);
    in.allowBattery = settings.get(SettingsKeys::allowBatteryWidgetWhenLocked);
    in.allowConnectivity = settings.get(SettingsKeys::allowConnectivityWidgetWhenLocked);
    in.allowFocus = settings.get(SettingsKeys::allowFocusWidgetWhenLocked);
    in.allowNowPlaying = settings.get(SettingsKeys::allowNowPlayingWidgetWhenLocked);
    in.allowCalendar = settings.get(SettingsKeys::allowCalendarWidgetWhenLocked);
    in.allowWeather = settings.get(SettingsKeys::allowWeatherWidgetWhenLocked);
    in.nowPlayingStyle = settings.get(SettingsKeys::nowPlayingStyle);
    in.weatherStyle = settings.get(SettingsKeys::weatherStyle);
    in.nowPlayingWidgetOffset = settings.get(SettingsKeys::nowPlayingWidgetOffset);

    const auto& battery = BatteryManager::shared();
    in.remainingTime = battery.remainingTime();
    if (const BatteryHelper* helper = battery.batteryHelper()) in.isCharging = helper->isCharging();
    if (!DeviceInfo::current().symbol.isEmpty()) in.deviceSymbol = DeviceInfo::current().symbol;

    const auto& connectivity = ConnectivityManager::shared();
    if (const auto device = connectivity.virtualDevice()) {
        in.isAirPods = device->isAirPodsFamily();
        in.stateSymbolName = device->stateSymbolName();
    }
    in.headphoneBatteryLevel = connectivity.batteryLevel();

    const auto& focus = FocusManager::shared();
    in.isFocus = focus.isFocus();
    in.focusMode = focus.focusMode();

    const auto& calendar = CalendarManager::shared();
    in.calendarAuthorization = calendar.authorizationStatus();
    if (const auto event = calendar.nextUpcomingEvent()) {
        in.eventStart = event->startDate;
        in.eventShortTitle = event->shortTitle();
    }

    const auto& weather = WeatherManager::shared();
    in.weatherAuthorization = int(weather.authorizationStatus());
    in.hasWeather = weather.hasWeather();
    in.conditionSymbol = weather.conditionSymbol();
    in.temperature = weather.temperatureValue();
    in.nextSunEvent = weather.nextSunEvent();
    in.isRaining = weather.isRaining();
    in.rainLine = weather.calendarConditionPresentation();
    in.precipitationChance = weather.precipitationChance();
    if (weather.weather()) in.weatherCondition = weather.weather()->condition;

    in.mediaIsHidden = MediaManager::shared().isHidden();
    in.systemMajor = Platform::current().get<SystemVersion>().version().majorVersion();
    in.isDark = Palette::shared().isDark();
    return in;
}

void LockViewModel::pull()
{
    if (m_followsServices) apply(inputsFromServices(), m_hasAppeared);
}

void LockViewModel::setInputs(const LockViewInputs& inputs)
{
    apply(inputs, m_hasAppeared);
}

void LockViewModel::apply(const LockViewInputs& next, bool hasAppeared)
{
    const bool wasShowing = showsAnyWidget();
    const bool appearedChanged = hasAppeared != m_hasAppeared;
    const bool hiddenChanged = next.mediaIsHidden != m_inputs.mediaIsHidden;
    // The row's spring when one of its keys changed, each slot's own when one of
    // the slot's keys did; a change that moves no key is not animated.
    QVariantMap motions{{QStringLiteral("row"), rowAnimationKeys(m_inputs) != rowAnimationKeys(next)
                                                    ? Motion::spring(0.2, 1.0) : Motion::none()}};
    for (const auto kind : {LockScreenWidgetType::battery, LockScreenWidgetType::connectivity,
                            LockScreenWidgetType::focus, LockScreenWidgetType::calendar, LockScreenWidgetType::weather})
        motions.insert(rawValue(kind), slotAnimationKeys(kind, m_inputs) != slotAnimationKeys(kind, next)
                                           ? Motion::spring(0.25, 1.0) : Motion::none());
    if (motions != m_widgetMotions) {
        m_widgetMotions = motions;
        emit widgetMotionsChanged();
    }
    m_inputs = next;
    m_hasAppeared = hasAppeared;
    // The card moves with the spring of whichever of its keys changed last.
    if (appearedChanged) m_nowPlayingMotion = Motion::delayed(Motion::springDuration(0.6, 0.3), 0.075);
    else if (hiddenChanged)
        m_nowPlayingMotion = next.mediaIsHidden ? Motion::spring(0.25, 1.0) : Motion::springDuration(0.6, 0.3);
    emit changed();
    if (m_hasAppeared && showsAnyWidget() != wasShowing) scheduleReport();
}

double LockViewModel::screenHeight(std::optional<double> mainScreenHeight)
{
    if (!mainScreenHeight) return 1;
    if (std::isfinite(*mainScreenHeight) && *mainScreenHeight > 10) return *mainScreenHeight;
    return 10;
}

double LockViewModel::topPadding(double screenHeight, bool hasClock)
{
    return screenHeight * (hasClock ? 0.265 : 0.0875);
}

double LockViewModel::nowPlayingBottomInset(double screenHeight, const LockViewInputs& in)
{
    // The same rule places the wallpaper probe's sampling rectangle.
    return screenHeight * LockManager::nowPlayingWidgetBottomFraction(in.userAccountCount, in.hasMessage, in.hasAvatar)
        + in.nowPlayingWidgetOffset;
}

bool LockViewModel::showsStrip(const LockViewInputs& in)
{
    // Settings and access only: the strip stands even when no widget has content.
    return in.allowBattery || in.allowConnectivity || in.allowFocus
        || (in.allowCalendar && in.calendarAuthorization == 3) || (in.allowWeather && in.weatherAuthorization == 3);
}

bool LockViewModel::hasWidgetContent(const LockViewInputs& in)
{
    using namespace LockScreenWidgetContent;
    return batteryShown(in) || connectivityShown(in) || focusShown(in) || calendarShown(in) || weatherShown(in);
}

bool LockViewModel::showsNowPlaying(const LockViewInputs& in, bool hasAppeared)
{
    return in.allowNowPlaying && !in.mediaIsHidden && hasAppeared;
}

bool LockViewModel::showsAnyWidget(const LockViewInputs& in, bool hasAppeared)
{
    // The now-playing term asks only whether the card may show, not whether anything plays.
    return in.isVisible && hasAppeared && (hasWidgetContent(in) || (in.allowNowPlaying && !in.mediaIsHidden));
}

QStringList LockViewModel::widgetOrder() const
{
    QStringList order;
    for (const auto kind : m_inputs.widgetOrder) order.append(rawValue(kind));
    return order;
}

QVariantMap LockViewModel::battery() const { return LockScreenWidgetContent::battery(m_inputs); }
QVariantMap LockViewModel::connectivity() const { return LockScreenWidgetContent::connectivity(m_inputs); }
QVariantMap LockViewModel::focus() const { return LockScreenWidgetContent::focus(m_inputs); }
QVariantMap LockViewModel::calendar() const { return LockScreenWidgetContent::calendar(m_inputs); }
QVariantMap LockViewModel::weather() const { return LockScreenWidgetContent::weather(m_inputs); }

QVariantList LockViewModel::rowAnimationKeys() const { return rowAnimationKeys(m_inputs); }

QVariantList LockViewModel::rowAnimationKeys(const LockViewInputs& in)
{
    return {in.remainingTime && *in.remainingTime > 0, optionalKey(in.remainingTime), in.isAirPods,
            in.focusMode ? QVariant(in.focusMode->identifier) : QVariant(), in.hasWeather};
}

QVariantList LockViewModel::slotAnimationKeys(LockScreenWidgetType kind, const LockViewInputs& in)
{
    switch (kind) {
    case LockScreenWidgetType::battery:
        return {in.remainingTime && *in.remainingTime > 0, optionalKey(in.remainingTime), in.isCharging.value_or(false)};
    case LockScreenWidgetType::connectivity:
        return {in.isAirPods, in.stateSymbolName.isEmpty() ? QVariant() : QVariant(in.stateSymbolName)};
    case LockScreenWidgetType::focus:
        return {in.focusMode ? QVariant(in.focusMode->identifier) : QVariant()};
    case LockScreenWidgetType::calendar:
        return {in.eventStart.has_value(), in.eventStart ? QVariant(in.eventShortTitle) : QVariant(),
                optionalKey(in.eventStart)};
    case LockScreenWidgetType::weather: {
        QVariant sun;
        if (in.nextSunEvent)
            sun = in.nextSunEvent->type == SunType::sunset ? QStringLiteral("sunset.fill") : QStringLiteral("sunrise.fill");
        return {in.hasWeather, optionalKey(in.conditionSymbol), sun};
    }
    }
    return {};
}

QVariantMap LockViewModel::nowPlayingLook() const
{
    return LockNowPlayingLook::choose(m_inputs.systemMajor, m_inputs.nowPlayingStyle, m_inputs.isDark,
                                      m_inputs.isWallpaperNearlyWhite)
        .toVariant();
}

NotchController* LockViewModel::notchController() const
{
    return m_followsServices ? NotchCoordinator::shared().primaryController() : nullptr;
}

void LockViewModel::handleAppear()
{
    apply(m_inputs, true);
    if (m_polling.updateHideIdleTimer) m_polling.updateHideIdleTimer();
    updateMediaPolling();
    scheduleReport();
}

void LockViewModel::handleDisappear()
{
    apply(m_inputs, false);
    m_reportTask.cancel();
    ++m_reportGeneration;
    updateMediaPolling();
    if (m_report) m_report(false);
}

void LockViewModel::updateMediaPolling()
{
    // Only appear and disappear call this: switching the setting off while the
    // layer shows leaves the poll running until the layer goes.
    if (!m_polling.setLockscreenSource) return;
    m_polling.setLockscreenSource(m_hasAppeared && m_inputs.isVisible && m_inputs.allowNowPlaying);
    if (m_polling.hasSources && m_polling.hasSources()) {
        if (m_polling.start) m_polling.start();
    } else if (m_polling.stop) {
        m_polling.stop();
    }
}

void LockViewModel::scheduleReport()
{
    m_reportTask.cancel();
    const auto generation = ++m_reportGeneration;
    m_reportTask = m_scheduler.after(0, [self = QPointer(this), generation] {
        if (!self || generation != self->m_reportGeneration || !self->m_hasAppeared) return;
        if (self->m_report) self->m_report(self->showsAnyWidget());
    });
}
