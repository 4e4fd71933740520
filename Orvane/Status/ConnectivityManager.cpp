#include "Orvane/Status/ConnectivityManager.h"

#include "Orvane/App/LogStream.h"
#include "Orvane/App/PermissionHelper.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManagerPatterns.h"
#include "Orvane/Status/FocusManager.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/SystemEvents/SystemEvents.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcConnectivity, "com.pruvelkaston.Orvane.ConnectivityManager")

using Notification = NotchController::Notification;
using VirtualDevice = ConnectivityManager::VirtualDevice;

namespace {
bool isBluetooth(const AudioOutputDevice& d)
{
    return d.transport == QLatin1String("bluetooth") || d.transport == QLatin1String("bluetoothLE");
}
bool isAirPlay(const AudioOutputDevice& d) { return d.transport == QLatin1String("airPlay"); }
bool isUSB(const AudioOutputDevice& d) { return d.transport == QLatin1String("usb"); }

QString symbolOf(const std::optional<VirtualDevice>& device) { return device ? device->symbolName() : QString(); }

// The neighbours of the running application.
class SharedNeighbours final : public ConnectivityManager::Neighbours {
public:
    bool isFocus() override { return FocusManager::shared().isFocus(); }
    bool isLocked() override { return LockManager::shared().isLocked(); }
    bool isShowing(Notification notification) override
    {
        auto& c = NotchCoordinator::shared();
        const auto registry = c.controllersByDisplayUUID();
        const bool any = std::any_of(registry.begin(), registry.end(), [](auto* n) { return n->hasNotification(); });
        return any && c.notification() == notification;
    }
    void show(Notification notification, double duration) override
    {
        auto& c = NotchCoordinator::shared();
        const double speed = 0.35;
        if (SettingsStore::shared().get(SettingsKeys::showOnDisplay) == DisplayType::allDisplays) {
            for (NotchController* controller : c.controllers(true))
                controller->showNotification(true, notification, false, {}, speed, duration);
            return;
        }
        for (NotchController* controller : c.controllers(false)) {
            if (controller->hasNotification() && controller->notification() == notification) {
                controller->showNotification(true, notification, false, {}, speed, duration);
                return;
            }
        }
        if (NotchController* controller = c.controller(std::nullopt, true))
            controller->showNotification(true, notification, false, {}, speed, duration);
    }
    bool anyControllerEnabled() override
    {
        const auto registry = NotchCoordinator::shared().controllersByDisplayUUID();
        return std::any_of(registry.begin(), registry.end(), [](auto* n) { return n->isEnabled(); });
    }
    void loadAlertSound(const QString& name, const QString& ext) override { SoundManager::shared().loadAlertSound(name, ext); }
    void playAlertSound(const QString& name) override { SoundManager::shared().playAlertSound(name); }
};
}

ConnectivityManager::ConnectivityManager(const Services& services, QObject* parent)
    : QObject(parent), m_services(services), m_patterns(std::make_unique<Patterns>())
{
    m_authorizationStatus.set(m_services.bluetooth.authorization());
    m_services.neighbours.loadAlertSound(QStringLiteral("low-battery"), QStringLiteral("caf"));

    m_awaitsStartingDevice = !m_services.output.hasDescribedDefaultDevice();
    if (const auto device = m_services.output.defaultDevice()) {
        m_startingDeviceUid = device->uid;
        updateOutputDevice(device, true);
    }
    updateBatteryMonitoring(false);
    if (isMonitoringNeeded())
        scheduler().post([self = QPointer(this)] { if (self) self->startRouteMonitoring(); });
    applyBluetoothGrant();

    // The output device.
    connect(&m_services.output, &AudioOutput::defaultDeviceChanged, this, [this] {
        const auto device = m_services.output.defaultDevice();
        if (std::exchange(m_awaitsStartingDevice, false) && device) {
            // The sound server's first answer tells what was there at start.
            m_startingDeviceUid = device->uid;
            updateOutputDevice(device, true);
            return;
        }
        if (device) {
            handleOutputDeviceChange(*device);
            return;
        }
        // No output at all: whatever comes next, the device of the start or the last
        // one included, is a new connection. The last device's look stays meanwhile.
        m_startingDeviceUid.reset();
        setAudioDevice(std::nullopt);
    });
    // Waking re-reads the device with its battery: no latch, no notification.
    const auto reread = [this] { updateOutputDevice(m_services.output.defaultDevice(), true); };
    if (m_services.session) connect(m_services.session, &SessionEvents::didWake, this, reread);
    if (m_services.systemEvents) connect(m_services.systemEvents, &SystemEvents::screensDidWake, this, reread);
    connect(&m_services.bluetooth, &Bluetooth::authorizationChanged, this, &ConnectivityManager::updateAuthorizationStatus);
}

ConnectivityManager::~ConnectivityManager()
{
    if (m_routeLog) m_routeLog->cancel();
    cancelBatteryTimer();
}

ConnectivityManager& ConnectivityManager::shared()
{
    auto& platform = Platform::current();
    static SharedNeighbours neighbours;
    static ConnectivityManager* instance = new ConnectivityManager(Services{
        SettingsStore::shared(), Scheduler::main(), platform.get<AudioOutput>(), platform.get<Bluetooth>(),
        platform.get<Screens>(), platform.get<Processes>(), platform.get<LogSource>(), neighbours,
        &platform.get<SessionEvents>(), &platform.get<SystemEvents>(), DeviceInfo::current().kind.kind, true});
    return *instance;
}

Scheduler& ConnectivityManager::scheduler() const
{
    if (m_schedulerOverride) return *m_schedulerOverride;
    return m_services.followsShared ? Scheduler::main() : m_services.scheduler;
}

SettingsStore& ConnectivityManager::settings() const
{
    return m_services.followsShared ? SettingsStore::shared() : m_services.settings;
}

// Observable fields

void ConnectivityManager::setAudioDevice(const std::optional<AudioOutputDevice>& device)
{
    // Listeners hear of another device, not of a volume change on the same one.
    const bool same = m_audioDevice.has_value() == device.has_value()
        && (!device || (m_audioDevice->objectID == device->objectID && m_audioDevice->uid == device->uid));
    m_audioDevice = device;
    if (!same) emit audioDeviceChanged();
}

void ConnectivityManager::setVirtualDevice(const std::optional<VirtualDevice>& device)
{
    m_virtualDevice = device;
    emit virtualDeviceChanged();   // every assignment notifies
}

void ConnectivityManager::setBatteryLevel(const std::optional<double>& level)
{
    if (m_batteryLevel == level) return;
    m_batteryLevel = level;
    emit batteryLevelChanged();
}

QVariant ConnectivityManager::virtualDeviceVariant() const
{
    // Snapshots of the device are read as its case name where text is wanted.
    static const bool converts = QMetaType::registerConverter<VirtualDevice, QString>(&VirtualDevice::caseName);
    Q_UNUSED(converts);
    return m_virtualDevice ? QVariant::fromValue(*m_virtualDevice) : QVariant();
}
QString ConnectivityManager::symbolName() const { return symbolOf(m_virtualDevice); }
QString ConnectivityManager::stateSymbolName() const
{
    return m_virtualDevice ? m_virtualDevice->stateSymbolName() : QString();
}
QString ConnectivityManager::imageName() const { return m_virtualDevice ? m_virtualDevice->imageName() : QString(); }
QVariant ConnectivityManager::batteryLevelVariant() const { return m_batteryLevel ? QVariant(*m_batteryLevel) : QVariant(); }

// Gates

bool ConnectivityManager::isMonitoringNeeded() const
{
    using namespace SettingsKeys;
    auto& s = settings();
    if (s.get(enableConnectivity)) return true;
    return s.get(enableLockScreen) && (s.get(allowConnectivityWhenLocked) || s.get(allowConnectivityWidgetWhenLocked));
}

bool ConnectivityManager::shouldShowConnectivityActivity() const
{
    using namespace SettingsKeys;
    auto& s = settings();
    if (!s.get(enableConnectivity)) return false;
    if (m_services.neighbours.isFocus() && !s.get(allowConnectivityWhenFocused)) return false;
    if (m_services.neighbours.isLocked()) return s.get(allowConnectivityWhenLocked);
    return true;
}

void ConnectivityManager::updateMonitoring()
{
    scheduler().post([self = QPointer(this)] {
        if (!self) return;
        if (self->isMonitoringNeeded()) self->startRouteMonitoring();
        else self->stopRouteMonitoring();
    });
}

// The output device

void ConnectivityManager::updateOutputDevice(const std::optional<AudioOutputDevice>& device, bool readBattery)
{
    if (!device) return;
    setAudioDevice(device);
    const auto& d = *device;
    if (isBluetooth(d)) {
        const auto recognition = recognizeBluetoothDevice(d, readBattery, m_services.bluetooth.pairedDevices());
        if (readBattery || recognition.batteryLevel) setBatteryLevel(recognition.batteryLevel);
        setVirtualDevice(recognition.device);
    } else if (isAirPlay(d)) {
        setVirtualDevice(airPlayDevice(d));
    } else if (isUSB(d)) {
        setVirtualDevice(deviceForUSBName(d.modelUID.section(QLatin1Char(':'), 0, 0)));
    } else {
        setVirtualDevice(deviceForBuiltIn(d, m_services.macKind));
    }
    updateBatteryMonitoring(false);
}

VirtualDevice ConnectivityManager::airPlayDevice(const AudioOutputDevice& device)
{
    if (auto homePod = homePodDevice(device)) return *homePod;
    const auto match = m_patterns->model.match(device.modelUID);
    if (match.hasMatch() && match.capturedStart(1) >= 0) return deviceForModelID(match.captured(1));
    return VirtualDevice::plain(VirtualDevice::Case::speakers);
}

void ConnectivityManager::handleOutputDeviceChange(const AudioOutputDevice& device)
{
    const QString uidBefore = m_audioDevice ? m_audioDevice->uid : QString();
    const std::optional<QString> transportBefore =
        m_audioDevice ? std::optional<QString>(m_audioDevice->transport) : std::nullopt;
    const QString symbolBefore = symbolOf(m_virtualDevice);

    if (isAirPlay(device) && isMonitoringNeeded())
        scheduler().post([self = QPointer(this)] { if (self) self->startRouteMonitoring(); });
    pruneHomePodRoutes(scheduler().now());
    updateOutputDevice(device, false);
    if (m_startingDeviceUid == device.uid) return;
    m_startingDeviceUid.reset();

    const bool changed = device.uid != uidBefore || std::optional<QString>(device.transport) != transportBefore
        || symbolOf(m_virtualDevice) != symbolBefore;
    if (!changed) return;
    markOutputDeviceChanged();
    if (settings().get(SettingsKeys::enableConnectivity) && m_virtualDevice
        && m_virtualDevice->isAirPodsFamily() && isBluetooth(device))
        refreshConnectedDevice(device);
}

void ConnectivityManager::markOutputDeviceChanged()
{
    m_hasRecentlyChangedOutputDevice.set(true);
    m_outputDeviceChangeResetTask.cancel();
    const quint64 generation = ++m_outputChangeGeneration;
    m_outputDeviceChangeResetTask = scheduler().after(0.5, [self = QPointer(this), generation] {
        if (!self || generation != self->m_outputChangeGeneration) return;   // a later change restarted the latch
        self->m_hasRecentlyChangedOutputDevice.set(false);
    });
}

void ConnectivityManager::refreshConnectedDevice(const AudioOutputDevice& device)
{
    if (!isBluetooth(device)) return;
    m_services.bluetooth.readDevices([self = QPointer(this), device](const QList<BluetoothDevice>& paired) {
        if (!self) return;
        // The output moved on while BlueZ answered: this reading is about another device.
        const QString current = self->m_audioDevice ? self->m_audioDevice->uid : QString();
        if (current != device.uid) return;
        const auto recognition = recognizeBluetoothDevice(device, true, paired);
        self->setVirtualDevice(recognition.device);
        self->setBatteryLevel(recognition.batteryLevel);
        self->updateBatteryMonitoring(false);
        self->showConnectedNotification(recognition.device);
    });
}

void ConnectivityManager::showConnectedNotification(const VirtualDevice& kind)
{
    using namespace SettingsKeys;
    if (!kind.isAirPodsFamily()) return;
    if (m_services.neighbours.isShowing(Notification::isLowAirPodsBattery)) return;
    m_services.neighbours.show(Notification::didConnectAirPods, settings().get(connectivityDuration));
    // A connection already at a low level stands for this spell's warning.
    if (m_batteryLevel && *m_batteryLevel <= settings().get(lowConnectBatteryThreshold) / 100.0
        && !m_hasPassedThreshold.value())
        m_hasPassedThreshold.set(true);
}

std::optional<ScreenInfo> ConnectivityManager::screenForOutputDevice(const AudioOutputDevice& device) const
{
    const auto screens = m_services.screens.screens();
    if (device.uid == QLatin1String("BuiltInSpeakerDevice")) {
        for (const auto& s : screens)
            if (s.builtIn) return s;
        return std::nullopt;
    }
    const QString name = (device.name.isEmpty() ? QStringLiteral("<Unknown Device Name>") : device.name).trimmed().toLower();
    const QString uid = device.uid.trimmed().toLower();
    if (name.isEmpty() && uid.isEmpty()) return std::nullopt;
    for (const auto& s : screens) {
        const QString screenName = s.name.trimmed().toLower();
        if (!screenName.isEmpty() && !name.isEmpty()
            && (screenName == name || screenName.contains(name) || name.contains(screenName)))
            return s;
        const QString uuid = s.uuid.trimmed().toLower();
        if (!uuid.isEmpty() && !uid.isEmpty() && uid.contains(uuid)) return s;
    }
    return std::nullopt;
}

// The routing log

void ConnectivityManager::startRouteMonitoring()
{
    if (!isMonitoringNeeded()) {
        stopRouteMonitoring();
        return;
    }
    if (m_routeLog) return;
    const auto pids = PermissionHelper::processIDs({QStringLiteral("-x"), QLatin1String(routingProcess)},
                                                   m_services.processes);
    if (pids.isEmpty()) return;   // a later call tries again
    const qint32 pid = *std::max_element(pids.begin(), pids.end());
    m_routeLog = LogStream::logs(pid, ActivityStreamOptions::processOnly, m_services.log);
    m_routeLog->consume(this, [this](const LogMessage& message) { handleRouteLogMessage(message.message); });
}

void ConnectivityManager::stopRouteMonitoring()
{
    if (m_routeLog) {
        m_routeLog->cancel();
        m_routeLog.reset();
    }
    m_routes.clear();
    m_lastUpdatedGroup.reset();
}

void ConnectivityManager::handleRouteLogMessage(const QString& text)
{
    if (!text.contains(QLatin1String(Patterns::contextMarker)) || !text.contains(QLatin1String(Patterns::deviceMarker)))
        return;
    handleRouteLogLine(text);
}

void ConnectivityManager::handleRouteLogLine(const QString& text)
{
    const auto route = parseRouteLine(text);
    if (!route) return;
    const bool removed =
        text.left(Patterns::longestLine).toLower().contains(QLatin1String("observed removed outputdevice"));
    updateRouteTable(*route, !removed);
    if (!m_audioDevice || !isAirPlay(*m_audioDevice)) return;
    const QString before = symbolOf(m_virtualDevice);
    setVirtualDevice(airPlayDevice(*m_audioDevice));
    if (symbolOf(m_virtualDevice) != before) markOutputDeviceChanged();
}

// Bluetooth access

void ConnectivityManager::requestBluetoothAccess() { m_services.bluetooth.requestAuthorization(); }

void ConnectivityManager::updateAuthorizationStatus()
{
    m_authorizationStatus.set(m_services.bluetooth.authorization());
    updateBatteryMonitoring(false);
    applyBluetoothGrant();
}

void ConnectivityManager::applyBluetoothGrant()
{
    using namespace SettingsKeys;
    auto& s = settings();
    if (authorizationStatus() != BluetoothAuthorization::allowedAlways || s.get(hasPromptedBluetoothPermission)) return;
    s.set(warnOnLowConnectBattery, true);
    s.set(playSoundOnLowConnectBattery, true);
    s.set(hasPromptedBluetoothPermission, true);
}

// The battery poll

bool ConnectivityManager::shouldMonitorBattery() const
{
    using namespace SettingsKeys;
    auto& s = settings();
    return s.get(warnOnLowConnectBattery) && m_virtualDevice && m_virtualDevice->isAirPodsFamily()
        && (s.get(enableConnectivity) || (s.get(enableLockScreen) && s.get(allowConnectivityWhenLocked)))
        && authorizationStatus() == BluetoothAuthorization::allowedAlways;
}

double ConnectivityManager::batteryPollInterval() const
{
    return settings().get(SettingsKeys::lowConnectBatteryThreshold) == 10.0 ? 1.0 : 2.0;
}

void ConnectivityManager::cancelBatteryTimer()
{
    if (timer) timer->cancel();
    timer.reset();
    timerInterval = 0;
}

void ConnectivityManager::updateBatteryMonitoring(bool restart)
{
    if (restart) cancelBatteryTimer();
    if (shouldMonitorBattery()) startBatteryTimer();
    else cancelBatteryTimer();
}

void ConnectivityManager::startBatteryTimer()
{
    if (!shouldMonitorBattery()) {
        cancelBatteryTimer();
        return;
    }
    if (timer) return;   // a running poll keeps its interval
    timerInterval = batteryPollInterval();
    // The first tick is due at once, then one per interval.
    scheduler().post([self = QPointer(this)] { if (self && self->timer) self->pollBattery(); });
    timer = scheduler().every(timerInterval, [self = QPointer(this)] { if (self) self->pollBattery(); });
}

void ConnectivityManager::pollBattery()
{
    using namespace SettingsKeys;
    auto& s = settings();
    if (!(s.get(enableConnectivity) || (s.get(enableLockScreen) && s.get(allowConnectivityWhenLocked)))) return;
    if (authorizationStatus() != BluetoothAuthorization::allowedAlways) return;
    if (!m_audioDevice || !m_virtualDevice || !m_virtualDevice->isAirPodsFamily()) return;
    const AudioOutputDevice output = *m_audioDevice;
    const auto noted = m_virtualDevice;
    // BlueZ is read without blocking the main thread; the answer is applied only
    // while the output is still the device it was read for.
    m_services.bluetooth.readDevices([self = QPointer(this), output, noted](const QList<BluetoothDevice>& paired) {
        if (!self || !self->m_audioDevice || self->m_audioDevice->uid != output.uid) return;
        const auto bluetooth = bluetoothDevice(output, paired);
        self->applyBatteryReading(readBatteryInfo(bluetooth), output, bluetooth, noted);
    });
}

void ConnectivityManager::applyBatteryReading(const BatteryReading& reading, const AudioOutputDevice& output,
                                              const std::optional<BluetoothDevice>& bluetooth,
                                              const std::optional<VirtualDevice>& noted)
{
    using namespace SettingsKeys;
    auto& s = settings();
    setBatteryLevel(reading.level);

    const auto recognised = deviceForProductID(output.modelUID.section(QLatin1Char(' '), 0, 0),
                                               bluetooth ? bluetooth->colorID : 0x100, reading.state);
    const auto budState = [](const std::optional<VirtualDevice>& d) {
        return d && d->carriesState() ? d->state : std::optional<AirPodsState>{};
    };
    if (recognised && budState(recognised) != budState(noted)) setVirtualDevice(recognised);

    if (!s.get(enableConnectivity) || !m_batteryLevel) return;
    const double threshold = s.get(lowConnectBatteryThreshold) / 100.0;
    if (*m_batteryLevel > threshold) {
        if (m_hasPassedThreshold.value()) m_hasPassedThreshold.set(false);   // armed again
        return;
    }
    if (m_hasPassedThreshold.value()) return;
    // The connection notice is on screen: a later tick warns.
    if (m_services.neighbours.isShowing(Notification::didConnectAirPods)) return;
    if (s.get(playSoundOnLowConnectBattery) && s.get(lowConnectBatteryThreshold) != 10.0
        && m_services.neighbours.anyControllerEnabled())
        m_services.neighbours.playAlertSound(QStringLiteral("low-battery"));
    m_services.neighbours.show(Notification::isLowAirPodsBattery, s.get(connectivityDuration));
    m_hasPassedThreshold.set(true);
}
