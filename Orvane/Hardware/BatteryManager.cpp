#include "Orvane/Hardware/BatteryManager.h"

#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/FocusManager.h"
#include "Platform/PowerSources/PowerSources.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcBattery, "com.pruvelkaston.Orvane.BatteryManager")

namespace {
const QString lowPowerSound = QStringLiteral("low-power");
// The battery notifications appear with this animation speed.
constexpr double notificationSpeed = 0.35;
constexpr double chargingDelay = 0.2;
}

BatteryManager::AlertSounds BatteryManager::AlertSounds::soundManager()
{
    return {[](const QString& name, const QString& type) { SoundManager::shared().loadAlertSound(name, type); },
            [](const QString& name) { SoundManager::shared().playAlertSound(name); }};
}

BatteryManager::BatteryManager(SettingsStore& settings, PowerSources& powerSources, Scheduler& scheduler,
                               std::function<NotchCoordinator*()> coordinator, AlertSounds sounds, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_powerSources(powerSources)
    , m_scheduler(scheduler)
    , m_coordinator(std::move(coordinator))
    , m_sounds(std::move(sounds))
{
    if (m_sounds.load) m_sounds.load(lowPowerSound, QStringLiteral("caf"));

    BatteryHelper::BatteryError error;
    m_batteryHelper = BatteryHelper::create(m_powerSources, &error);
    if (!m_batteryHelper) qCDebug(lcBattery) << "no internal battery:" << error.message;

    // The mode as it stands now, so that a mode switched on before the start shows as on.
    if (m_settings.get(SettingsKeys::notifyOnLowPowerMode))
        m_isLowPowerModeEnabled.set(m_powerSources.isLowPowerModeEnabled());

    refreshBatteryState(false);
    refreshRemainingTime();
    observePowerSources();
}

BatteryManager::~BatteryManager()
{
    for (const auto& c : std::exchange(m_cancellables, {})) disconnect(c);
}

BatteryManager& BatteryManager::shared()
{
    static BatteryManager* instance = new BatteryManager(SettingsStore::shared(), Platform::current().get<PowerSources>(),
                                                         Scheduler::main(), [] { return &NotchCoordinator::shared(); });
    return *instance;
}

QVariant BatteryManager::remainingTimeValue() const
{
    const auto minutes = remainingTime();
    return minutes ? QVariant(*minutes) : QVariant();
}

bool BatteryManager::isAllowed() const
{
    return m_settings.get(SettingsKeys::enableBattery)
        && (!FocusManager::shared().isFocus() || m_settings.get(SettingsKeys::allowBatteryWhenFocused))
        && (!LockManager::shared().isLocked() || m_settings.get(SettingsKeys::allowBatteryWhenLocked));
}

void BatteryManager::observePowerSources()
{
    if (m_batteryHelper) {
        m_cancellables.append(connect(m_batteryHelper.get(), &BatteryHelper::powerSourceDidChange, this,
                                      &BatteryManager::handlePowerSourceChange));
    }
    m_cancellables.append(connect(&m_powerSources, &PowerSources::powerStateChanged, this, [this] {
        m_scheduler.post([self = QPointer(this)] {
            if (!self) return;
            self->handleLowPowerModeChange(&self->m_powerSources);
            self->refreshRemainingTime();
        });
    }));
}

void BatteryManager::handlePowerSourceChange()
{
    refreshBatteryState(true);
    refreshRemainingTime();
}

bool BatteryManager::isPluggedIn() const { return m_batteryHelper && m_batteryHelper->isExternalConnected(); }

void BatteryManager::refreshBatteryState(bool notify)
{
    if (!m_batteryHelper) return;
    const bool previous = wasOnBattery();
    const bool onBattery = !m_batteryHelper->isExternalConnected();
    m_wasOnBattery.set(onBattery);

    // A charge that cannot be read keeps the last known level; taking it as
    // empty would raise a false low-battery alarm that then stays latched.
    const auto capacity = m_batteryHelper->currentCapacity();
    if (capacity) m_batteryLevel.set(*capacity / 100.0);
    else if (!m_isChargeUnreadable) qCWarning(lcBattery) << "the battery's charge cannot be read; keeping the last known level";
    m_isChargeUnreadable = !capacity;
    const double threshold = m_settings.get(SettingsKeys::lowBatteryThreshold) / 100.0;

    if (!notify) {
        if (capacity) m_hasPassedThreshold.set(onBattery && batteryLevel() <= threshold);
        return;
    }
    if (!m_settings.get(SettingsKeys::enableBattery)) return;

    if (capacity && batteryLevel() <= threshold && wasOnBattery() && !hasPassedThreshold()) {
        if (m_settings.get(SettingsKeys::warnOnLowBattery)) {
            m_scheduler.post([self = QPointer(this)] {
                if (self) self->warnLowBattery();
            });
        }
        m_hasPassedThreshold.set(true);
        return;
    }
    if (previous == onBattery) return;
    if (onBattery) return;   // unplugging raises nothing

    // External power was just connected: re-arm the warning, then show the charge.
    m_hasPassedThreshold.set(false);
    m_scheduler.after(chargingDelay, [self = QPointer(this)] {
        if (!self) return;
        self->m_scheduler.post([self] {
            if (self) self->presentNotification(Notification::isCharging);
        });
    });
}

void BatteryManager::refreshRemainingTime()
{
    if (!m_batteryHelper) {
        m_remainingTime.set(std::nullopt);
    } else if (!isPluggedIn()) {
        m_remainingTime.set(m_batteryHelper->timeToEmpty());
    } else if (m_batteryHelper->isCharging().value_or(false)) {
        m_remainingTime.set(m_batteryHelper->timeToFull());
    } else {
        m_remainingTime.set(std::nullopt);
    }
}

void BatteryManager::handleLowPowerModeChange(PowerSources* object)
{
    if (!m_settings.get(SettingsKeys::notifyOnLowPowerMode)) return;
    const bool enabled = object && object->isLowPowerModeEnabled();
    m_isLowPowerModeEnabled.set(enabled);
    if (!enabled) return;
    m_scheduler.post([self = QPointer(this)] {
        if (self) self->presentNotification(Notification::isLowPowerMode);
    });
}

void BatteryManager::warnLowBattery()
{
    if (m_settings.get(SettingsKeys::playSoundOnLowBattery) && m_coordinator) {
        bool anyEnabled = false;
        if (NotchCoordinator* coordinator = m_coordinator())
            for (NotchController* c : coordinator->controllersByDisplayUUID()) anyEnabled = anyEnabled || c->isEnabled();
        if (anyEnabled && m_sounds.play) m_sounds.play(lowPowerSound);
    }
    presentNotification(Notification::isLowBattery);
}

void BatteryManager::presentNotification(Notification kind)
{
    NotchCoordinator* coordinator = m_coordinator ? m_coordinator() : nullptr;
    if (!coordinator) return;
    const double duration = m_settings.get(SettingsKeys::batteryDuration);
    const auto show = [&](NotchController* c) { c->showNotification(true, kind, false, {}, notificationSpeed, duration); };

    if (coordinator->showOnDisplay() == DisplayType::allDisplays) {
        for (NotchController* c : coordinator->controllers(true)) show(c);
        return;
    }
    for (NotchController* c : coordinator->controllers(false)) {
        if (c->hasNotification() && c->notification() == kind) return show(c);
    }
    if (NotchController* c = coordinator->controller(std::nullopt, true)) show(c);
}
