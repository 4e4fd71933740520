#include "Orvane/App/AppCommands.h"

#include "Orvane/App/ActivationPolicy.h"
#include "Orvane/App/ModalControllers.h"
#include "Orvane/App/SettingsController.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Urls/UrlOpener.h"
#include "Runtime/Scheduler.h"

#include <QUrl>

AppCommands::AppCommands(SettingsStore& settings, Scheduler& scheduler, UrlOpener& urls, QObject* parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler), m_urls(urls)
{
    m_settings.subscribe(SettingsKeys::isFirstLaunch, this, [this](bool, bool) { emit showsSettingsChanged(); });
}

AppCommands& AppCommands::shared()
{
    static AppCommands* instance =
        new AppCommands(SettingsStore::shared(), Scheduler::main(), Platform::current().get<UrlOpener>());
    return *instance;
}

QString AppCommands::aboutTitle() const { return qtTrId("menu.about").arg(AppInfo::name()); }
QString AppCommands::settingsTitle() const { return qtTrId("menu.settings"); }
QString AppCommands::sendFeedbackTitle() const { return qtTrId("menu.sendFeedback").arg(AppInfo::name()); }
bool AppCommands::showsSettings() const { return !m_settings.get(SettingsKeys::isFirstLaunch); }

void AppCommands::about()
{
    m_scheduler.post([] { AboutController::shared().show(); });
}

void AppCommands::settings()
{
    m_scheduler.post([] { SettingsController::shared().open(); });
}

void AppCommands::resetPermissions()
{
    using namespace SettingsKeys;
    // These only record that a prompt was shown; the system's own permissions stay.
    m_settings.set(hasPromptedBluetoothPermission, false);
    m_settings.set(hasPromptedAccessibilityPermission, false);
    m_settings.set(hasPromptedAudioPermission, false);
    m_settings.set(hasPromptedCalendarPermission, false);
    m_settings.set(hasPromptedLocationPermission, false);
}

void AppCommands::resetOnboarding()
{
    m_settings.set(SettingsKeys::isFirstLaunch, true);
    m_scheduler.post([this] {
        NotchCoordinator::shared().disableAll(false);
        auto& settings = SettingsController::shared();
        if (settings.windowController()) {
            settings.setCurrentTab(SettingsTab::general);
            m_scheduler.post([] { SettingsController::shared().close(); });
        }
        if (IntroController::shared().windowController()) {
            m_scheduler.post([] {
                IntroController::shared().closeWindow();
                ActivationPolicy::setActivationPolicyIfNeeded();
            });
        }
        AccessibilityController::shared().closeWindow();
        BluetoothController::shared().closeWindow();
        CalendarController::shared().closeWindow();
        BrowserController::shared().closeWindow();
        MusicController::shared().closeWindow();
        MusicController::shared().show();
    });
}

void AppCommands::sendFeedback()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromLatin1(supportAddress));
    m_urls.open(url);
}
