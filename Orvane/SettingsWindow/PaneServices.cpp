#include "Orvane/SettingsWindow/PaneServices.h"

#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/NowPlaying/AudioManager.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/SettingsEnums.h"
#include "Orvane/SettingsWindow/PaneRules.h"
#include "Orvane/Status/WeatherManager.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Platform/CalendarStore/CalendarStore.h"
#include "Platform/SystemSettings/SystemSettings.h"
#include "Platform/Urls/UrlOpener.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcPanes, "com.pruvelkaston.Orvane.SettingsPanes")

namespace {

std::optional<LocationPermissionTarget> targetOf(const QString& raw)
{
    const auto target = enumFromRawValue<LocationPermissionTarget>(raw);
    if (!target) qCWarning(lcPanes).noquote() << "Not a location permission target:" << raw;
    return target;
}

} // namespace

PaneServices::PaneServices(const Services& services, QObject* parent) : QObject(parent), m_s(services)
{
    connect(&m_s.audio, &AudioManager::authorizationStatusChanged, this, &PaneServices::audioStatusChanged);
    connect(&m_s.weather, &WeatherManager::authorizationStatusChanged, this, &PaneServices::locationStatusChanged);
    connect(&m_s.calendar, &CalendarManager::authorizationStatusChanged, this, [this] {
        emit calendarStatusChanged();
        reloadCalendars();
    });
    // The list is read once and again only when the store says it changed.
    connect(&m_s.calendarStore, &CalendarStore::storeChanged, this, &PaneServices::reloadCalendars);
    connect(&m_s.calendar, &CalendarManager::dayLabelsChanged, this, &PaneServices::dayNumberChanged);
    reloadCalendars();
}

PaneServices& PaneServices::shared()
{
    auto& platform = Platform::current();
    static PaneServices* instance = new PaneServices(
        {AudioManager::shared(), CalendarManager::shared(), platform.get<CalendarStore>(), WeatherManager::shared(),
         MediaManager::shared(), UpdateManager::shared(), platform.get<SystemSettings>(), platform.get<UrlOpener>()});
    return *instance;
}

PaneServices* PaneServices::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

int PaneServices::audioStatus() const { return int(m_s.audio.authorizationStatus()); }
int PaneServices::calendarStatus() const { return m_s.calendar.authorizationStatus(); }
int PaneServices::locationStatus() const { return int(m_s.weather.authorizationStatus()); }
QString PaneServices::dayNumber() const { return m_s.calendar.dayNumber(); }
bool PaneServices::canOpenCalendarSettings() const { return m_s.systemSettings.canOpen(SystemSettings::Page::calendars); }
QObject* PaneServices::updates() const { return &m_s.updates; }
QString PaneServices::appName() const { return AppInfo::name(); }
QString PaneServices::appVersion() const { return AppInfo::version(); }
QString PaneServices::appVersionWithBuild() const { return AppInfo::versionAndBuild(); }

void PaneServices::reloadCalendars()
{
    QVariantList list;
    for (const auto& calendar : m_s.calendar.availableCalendars()) {
        list.append(QVariantMap{{QStringLiteral("id"), calendar.id},
                                {QStringLiteral("title"), calendar.title},
                                {QStringLiteral("color"), CalendarRecords::resolvedColor(calendar.color)},
                                {QStringLiteral("isBirthday"), calendar.isBirthday},
                                {QStringLiteral("isSubscription"), calendar.isSubscription}});
    }
    if (list == m_calendars) return;
    m_calendars = list;
    emit calendarsChanged();
}

void PaneServices::requestAudioPermission() { m_s.audio.requestPermission(); }
void PaneServices::openAudioSettings() { m_s.audio.openPrivacySettings(); }
void PaneServices::requestCalendarAccess() { m_s.calendar.requestCalendarAccess(); }

bool PaneServices::openCalendarSettings()
{
    if (m_s.systemSettings.open(SystemSettings::Page::calendars)) return true;
    qCInfo(lcPanes) << "No settings program is known for the calendars page";
    return false;
}

void PaneServices::requestLocation(const QString& target)
{
    const auto typed = targetOf(target);
    if (!typed) return;
    m_s.weather.openLocationSettings(*typed);
}

void PaneServices::openLocationSettings(const QString& target)
{
    const auto typed = targetOf(target);
    if (!typed) return;
    m_s.weather.openLocationSettings(*typed);
}

void PaneServices::refreshNowPlaying() { m_s.media.refreshNowPlaying(); }

void PaneServices::openFeedback(bool community) { m_s.urls.open(PaneRules::feedbackUrl(community)); }
