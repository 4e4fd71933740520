#include "Orvane/SettingsWindow/SettingsPaneServices.h"

#include "Orvane/App/MissionControlManager.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/Notch/NotchController.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/Haptics/HapticPerformer.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SystemSettings/SystemSettings.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcSettingsPanes, "com.pruvelkaston.Orvane.SettingsPanes")

namespace {
QList<DisplayMenuOption> flattened(const QVariantList& sections)
{
    QList<DisplayMenuOption> options;
    for (const QVariant& section : sections)
        for (const QVariant& entry : section.toList())
            if (const auto option = DisplayMenuOption::fromVariantMap(entry.toMap())) options.append(*option);
    return options;
}

}

SettingsPaneServices::SettingsPaneServices(QObject* parent) : QObject(parent)
{
    connect(&Platform::current().get<Screens>(), &Screens::screenParametersChanged, this, [this] {
        ++m_screensRevision;
        emit screensChanged();
    });
    connect(&ConnectivityManager::shared(), &ConnectivityManager::authorizationStatusChanged, this,
            &SettingsPaneServices::refreshBluetooth);
    refreshBluetooth();
}

SettingsPaneServices& SettingsPaneServices::shared()
{
    static auto* instance = new SettingsPaneServices;
    return *instance;
}

SettingsPaneServices* SettingsPaneServices::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void SettingsPaneServices::refreshBluetooth()
{
    m_bluetoothAuthorized.set(ConnectivityManager::shared().authorizationStatus() ==
                              BluetoothAuthorization::allowedAlways);
}

QString SettingsPaneServices::appName() const { return AppInfo::name(); }

bool SettingsPaneServices::isAccessibilityTrusted() const
{
    return Platform::current().get<AccessibilityTrust>().isProcessTrusted();
}

void SettingsPaneServices::requestAccessibilityPermission() { MediaKeyManager::shared().requestAccessibilityPermission(); }

bool SettingsPaneServices::canOpenSystemSettings(const QString& page) const
{
    const auto known = SystemSettings::pageNamed(page);
    return known && Platform::current().get<SystemSettings>().canOpen(*known);
}

bool SettingsPaneServices::openSystemSettings(const QString& page)
{
    const auto known = SystemSettings::pageNamed(page);
    if (!known) {
        qCWarning(lcSettingsPanes) << "no such settings page:" << page.left(40);
        return false;
    }
    if (!Platform::current().get<SystemSettings>().open(*known)) {
        qCWarning(lcSettingsPanes) << "the desktop's settings could not be opened on" << page;
        return false;
    }
    return true;
}

QString SettingsPaneServices::unavailableReason(const QString& key) const
{
    if (key == QLatin1String("hideFromScreenCapture") && !NotchCoordinator::isScreenCaptureExclusionSupported())
        return QStringLiteral("settings.unavailable.screenCapture");
    if (key == QLatin1String("hideWhileInMissionControl") && !MissionControlManager::isSupported())
        return QStringLiteral("settings.unavailable.missionControl");
    if (key == QLatin1String("enableHaptics") && !Platform::current().get<HapticPerformer>().isSupported())
        return QStringLiteral("settings.unavailable.haptics");
    return {};
}

void SettingsPaneServices::updateAdjustmentPreview(bool isEditing, bool isWidth)
{
    auto& coordinator = NotchCoordinator::shared();
    routeAdjustmentPreview<NotchController>(
        isEditing, isWidth, [&coordinator](bool create) { return coordinator.controllers(create); },
        [&coordinator](bool create) { return coordinator.notchedController(std::nullopt, create); });
}

void SettingsPaneServices::playAdjustmentSound()
{
    SoundManager::shared().playOneShot(QStringLiteral("haptic"), QStringLiteral("caf"));
}

void SettingsPaneServices::loadAlertSound(const QString& name, const QString& type)
{
    SoundManager::shared().loadAlertSound(name, type);
}

void SettingsPaneServices::playAlertSound(const QString& name) { SoundManager::shared().playAlertSound(name); }

DisplayMenuOption SettingsPaneServices::selectedDisplayOption(DisplayType stored, const std::optional<QString>& uuid,
                                                              const QString& name, const QString& symbol,
                                                              const QList<DisplayMenuOption>& options)
{
    if (const auto found = DisplayMenuOption::current(stored, uuid, options)) return *found;
    const bool specific = stored == DisplayType::specificDisplay;
    const DisplayMenuOption type = DisplayMenuOption::forType(stored);
    const QString fallbackName = specific && !name.isEmpty() ? name : type.title();
    const QString fallbackSymbol = !specific ? type.symbol() : (symbol.isEmpty() ? QStringLiteral("display") : symbol);
    return DisplayMenuOption::forDisplay({uuid.value_or(QString()), fallbackName, fallbackSymbol});
}

bool SettingsPaneServices::isSelectedDisplayMissing(DisplayType stored, const std::optional<QString>& uuid,
                                                    const QList<DisplayMenuOption>& options)
{
    if (stored != DisplayType::specificDisplay || !uuid || uuid->isEmpty()) return false;
    for (const auto& option : options)
        if (const auto display = option.display(); display && display->uuid.compare(*uuid, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QVariantMap SettingsPaneServices::selectedDisplayOption(const QVariantList& sections, const QVariant&) const
{
    return selectedDisplayOption(Defaults::get(SettingsKeys::showOnDisplay), Defaults::get(SettingsKeys::showOnDisplayUUID),
                                 Defaults::get(SettingsKeys::showOnDisplayName),
                                 Defaults::get(SettingsKeys::showOnDisplaySymbol), flattened(sections))
        .toVariantMap();
}

bool SettingsPaneServices::isSelectedDisplayMissing(const QVariantList& sections, const QVariant&) const
{
    return isSelectedDisplayMissing(Defaults::get(SettingsKeys::showOnDisplay),
                                    Defaults::get(SettingsKeys::showOnDisplayUUID), flattened(sections));
}
