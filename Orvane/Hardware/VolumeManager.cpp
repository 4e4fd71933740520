#include "Orvane/Hardware/VolumeManager.h"

#include "Orvane/Hardware/HudSpeed.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/DisplayIdentification.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/ConnectivityManager.h"
#include "Orvane/Status/FocusManager.h"
#include "Orvane/Status/ConnectivitySimulator.h"
#include "Platform/AudioOutput/AudioOutput.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Runtime/Scheduler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QLoggingCategory>
#include <QQmlEngine>

#include <cmath>

Q_LOGGING_CATEGORY(lcVolume, "com.pruvelkaston.Orvane.VolumeManager")

namespace {
float clampLevel(float level)
{
    if (!(level >= 0.0f)) return 0.0f;   // NaN too
    return level > 1.0f ? 1.0f : level;
}
}

VolumeManager::VolumeManager(AudioOutput& audioDevices, SettingsStore& settings, Scheduler& scheduler,
                             SoundManager& sounds, QObject* parent)
    : QObject(parent), m_audioDevices(audioDevices), m_settings(settings), m_scheduler(scheduler), m_sounds(sounds)
{
    // Read at each use, so neither shared model is made before it is needed.
    isLocked = [] { return LockManager::shared().isLocked(); };
    isNowPlayingWidgetHidden = [] { return MediaManager::shared().isHidden(); };
    refresh();
    m_sounds.preloadReusableSound(QString::fromLatin1(volumeFeedbackSoundName),
                                  QString::fromLatin1(volumeFeedbackSoundType), 1.0f);
    observeAudioDevices();
}

VolumeManager::VolumeManager(QObject* parent)
    : VolumeManager(Platform::current().get<AudioOutput>(), SettingsStore::shared(), Scheduler::main(),
                    SoundManager::shared(), parent)
{
}

VolumeManager& VolumeManager::shared()
{
    static VolumeManager* instance = new VolumeManager;
    return *instance;
}

VolumeManager* VolumeManager::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

NotchCoordinator& VolumeManager::coordinator() const
{
    return m_coordinator ? *m_coordinator : NotchCoordinator::shared();
}

bool VolumeManager::isAllowed() const
{
    return m_settings.get(SettingsKeys::enableVolume)
        && (!FocusManager::shared().isFocus() || m_settings.get(SettingsKeys::allowVolumeWhenFocused))
        && (!isLocked() || m_settings.get(SettingsKeys::allowVolumeWhenLocked));
}

void VolumeManager::resetVolumeState()
{
    m_canControlVolume.set(false);
    m_actualVolume.set(0.0f);
    m_isMuted.set(false);
    m_volume.set(0.0f);
}

void VolumeManager::refresh()
{
    const auto device = m_audioDevices.defaultDevice();
    if (!device || !device->volumeSettable) {
        resetVolumeState();
        return;
    }
    m_canControlVolume.set(true);
    m_actualVolume.set(clampLevel(device->volume));
    m_isMuted.set(device->muted);
    m_volume.set(device->muted ? 0.0f : m_actualVolume.value());
}

void VolumeManager::observeAudioDevices()
{
    connect(&m_audioDevices, &AudioOutput::defaultDeviceChanged, this,
            [this] { m_scheduler.post([self = QPointer(this)] { if (self) self->handleDefaultOutputDeviceChange(); }); });
    auto deviceChanged = [this](const QString& uid) {
        const auto device = m_audioDevices.defaultDevice();
        if (!device || device->uid != uid) return;
        m_scheduler.post([self = QPointer(this)] {
            if (!self) return;
            self->refresh();
            emit self->deviceStateNotified();
        });
    };
    connect(&m_audioDevices, &AudioOutput::deviceVolumeChanged, this, deviceChanged);
    connect(&m_audioDevices, &AudioOutput::deviceMuteChanged, this, deviceChanged);
}

void VolumeManager::handleDefaultOutputDeviceChange()
{
    m_volumeWriteTask.cancel();
    m_outputDeviceSyncTask.cancel();
    resetVolumeState();
    // Two re-reads: the new device settles over about half a second.
    const quint64 generation = ++m_outputDeviceSyncGeneration;
    m_outputDeviceSyncTask = m_scheduler.after(0.15, [self = QPointer(this), generation] {
        if (!self || generation != self->m_outputDeviceSyncGeneration) return;
        self->refresh();
        self->m_outputDeviceSyncTask = self->m_scheduler.after(0.35, [self, generation] {
            if (!self || generation != self->m_outputDeviceSyncGeneration) return;
            self->refresh();
        });
    });
}

void VolumeManager::setVolume(float level)
{
    if (!m_canControlVolume.value()) return;
    const float clamped = clampLevel(level);
    updateVolumeState(clamped, clamped == 0.0f);

    const auto device = m_audioDevices.defaultDevice();
    m_volumeWriteTask.cancel();
    const QString uid = device ? device->uid : QString();
    const bool wasMuted = device && device->muted;
    m_volumeWriteTask = m_scheduler.after(0, [self = QPointer(this), uid, clamped, wasMuted] {
        if (!self || uid.isEmpty()) return;
        auto& out = self->m_audioDevices;
        if (clamped == 0.0f) {
            out.setMuted(uid, true);
            out.setVolume(uid, 0.0f);
        } else {
            if (wasMuted) out.setMuted(uid, false);
            out.setVolume(uid, clamped);
        }
    });
}

void VolumeManager::updateVolumeState(float volume, bool isMuted)
{
    updateVolumeState(volume, volume, isMuted);
}

void VolumeManager::updateVolumeState(float actualVolume, float volume, bool isMuted)
{
    actualVolume = clampLevel(actualVolume);
    volume = clampLevel(volume);
    if (std::abs(m_actualVolume.value() - actualVolume) > 0.001f) m_actualVolume.set(actualVolume);
    if (std::abs(m_volume.value() - volume) <= 0.001f && m_isMuted.value() == isMuted) return;
    withAnimation(m_scheduler, Animation::springWithDuration(0.35, 0.3), [&] {
        m_volume.set(volume);
        m_isMuted.set(isMuted);
    });
}

bool VolumeManager::adjustVolume(float delta, bool allowEdge)
{
    if (!m_canControlVolume.value()) return false;
    const auto device = m_audioDevices.defaultDevice();
    const float current = device ? device->volume : m_volume.value();
    float next = current + delta;
    next = next <= 0.0f ? 0.0f : (next > 1.0f ? 1.0f : next);
    const bool atEdge = delta > 0 ? current >= 0.999f : (delta < 0 ? current <= 0.001f : false);
    setVolume(next);
    return allowEdge && atEdge;
}

void VolumeManager::toggleMute()
{
    if (!m_canControlVolume.value()) return;
    const auto device = m_audioDevices.defaultDevice();
    if (!device) return;
    const bool wasMuted = device->muted;
    m_audioDevices.setMuted(device->uid, !wasMuted);
    if (wasMuted && m_canControlVolume.value() && isSystemVolumeFeedbackEnabled())
        m_sounds.playReusableSound(QString::fromLatin1(volumeFeedbackSoundName),
                                   QString::fromLatin1(volumeFeedbackSoundType), 1.0f);
}

bool VolumeManager::isSystemVolumeFeedbackEnabled() const
{
    // Linux has no such system preference; ours stands in for it, read the same way.
    const QJsonValue v = m_settings.storedValue(QString::fromLatin1(volumeFeedbackPreferenceKey));
    return v.isDouble() && v.toDouble() == 1.0;
}

void VolumeManager::showHUD(bool requireControl, bool ignoreClosingWindow, bool useEdgeDuration)
{
    if (requireControl && !m_canControlVolume.value()) return;
    if (!m_settings.get(SettingsKeys::enableVolume)) return;
    if (m_isDraggingSlider.value()) return;
    // The lock screen's player shows the volume itself.
    if (m_settings.get(SettingsKeys::showVolumeControl) && isLocked()
        && m_settings.get(SettingsKeys::allowNowPlayingWidgetWhenLocked) && !isNowPlayingWidgetHidden())
        return;
    const double duration = useEdgeDuration ? edgeDuration : m_settings.get(SettingsKeys::volumeDuration);
    m_scheduler.post([self = QPointer(this), duration, ignoreClosingWindow] {
        if (self) self->presentHUD(duration, ignoreClosingWindow);
    });
}

void VolumeManager::presentHUD(double duration, bool ignoreClosingWindow)
{
    using Notification = NotchController::Notification;
    NotchCoordinator& c = coordinator();
    const auto registry = c.controllersByDisplayUUID();
    bool anyExpanded = false, anyOutput = false;
    for (auto* controller : registry) {
        anyExpanded = anyExpanded || controller->isExpanded();
        anyOutput = anyOutput || controller->hasOutput();
    }
    if (anyExpanded && anyOutput) return;
    auto& connectivity = ConnectivityManager::shared();
    if (connectivity.hasRecentlyChangedOutputDevice()) return;

    std::optional<QString> displayUUID;
    if (const auto device = connectivity.audioDevice())
        if (const auto screen = connectivity.screenForOutputDevice(*device)) displayUUID = DisplayIdentification::displayUUID(*screen);
    const double speed = hudSpeedValue(m_settings.get(SettingsKeys::volumeSpeed));

    if (displayUUID) {
        NotchController* controller = c.controller(displayUUID, true);
        if (!controller) return;
        c.closeNotificationOnOtherDisplays(Notification::didChangeVolume, controller->displayUUID(), speed);
        controller->showNotification(true, Notification::didChangeVolume, ignoreClosingWindow, {}, speed, duration);
        return;
    }
    if (m_settings.get(SettingsKeys::showOnDisplay) == DisplayType::allDisplays) {
        for (NotchController* controller : c.controllers(true))
            controller->showNotification(true, Notification::didChangeVolume, ignoreClosingWindow, {}, speed, duration);
        return;
    }
    for (NotchController* controller : c.controllers(false)) {
        if (controller->hasNotification() && controller->notification() == Notification::didChangeVolume) {
            controller->showNotification(true, Notification::didChangeVolume, ignoreClosingWindow, {}, speed, duration);
            return;
        }
    }
    if (NotchController* controller = c.controller(std::nullopt, true))
        controller->showNotification(true, Notification::didChangeVolume, ignoreClosingWindow, {}, speed, duration);
}

// Simulator

namespace {
// The JSON of SetOutputDevice; nullopt (with the error given) when it does not describe a device.
std::optional<std::optional<AudioOutputDevice>> parseOutputDevice(const QString& text)
{
    auto fail = [](const QString& why) -> std::optional<std::optional<AudioOutputDevice>> {
        SimulatorControl::fail(why);
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (text.trimmed() == QLatin1String("null")) return std::optional<AudioOutputDevice>();
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return fail(QStringLiteral("device: not a JSON object"));
    const QJsonObject o = doc.object();
    AudioOutputDevice d;
    for (const char* field : {"uid", "name", "transport"}) {
        if (!o.value(QLatin1String(field)).isString())
            return fail(QStringLiteral("%1: required text").arg(QLatin1String(field)));
    }
    d.uid = o.value("uid").toString();
    d.name = o.value("name").toString();
    d.transport = o.value("transport").toString();
    static const QStringList transports = {"builtIn", "bluetooth", "bluetoothLE", "airPlay", "usb", "hdmi", "displayPort", "other"};
    if (!transports.contains(d.transport)) return fail(QStringLiteral("transport: unknown transport"));
    if (o.contains("volumeSettable")) {
        if (!o.value("volumeSettable").isBool()) return fail(QStringLiteral("volumeSettable: not a boolean"));
        d.volumeSettable = o.value("volumeSettable").toBool();
    }
    if (o.contains("volume")) {
        const QJsonValue v = o.value("volume");
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 1) return fail(QStringLiteral("volume: a number 0..1"));
        d.volume = float(v.toDouble());
    }
    if (o.contains("muted")) {
        if (!o.value("muted").isBool()) return fail(QStringLiteral("muted: not a boolean"));
        d.muted = o.value("muted").toBool();
    }
    if (o.contains("modelUID")) {
        if (!o.value("modelUID").isString()) return fail(QStringLiteral("modelUID: not text"));
        d.modelUID = o.value("modelUID").toString();
    }
    if (o.contains("batteryLevels")) {
        const QJsonValue b = o.value("batteryLevels");
        if (!b.isObject()) return fail(QStringLiteral("batteryLevels: not an object"));
        for (const char* side : {"left", "right", "single"}) {
            const QJsonValue v = b.toObject().value(QLatin1String(side));
            if (!v.isUndefined() && (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 100))
                return fail(QStringLiteral("batteryLevels.%1: a percentage").arg(QLatin1String(side)));
        }
    }
    return std::optional<AudioOutputDevice>(d);
}
}

void installVolumeSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetVolume", "db", "", {"level", "muted"}, [](const QVariantList& args) -> QVariantList {
        const double level = args.value(0).toDouble();
        if (!(level >= 0 && level <= 1)) {
            SimulatorControl::fail(QStringLiteral("level: a number 0..1"));
            return {};
        }
        if (auto* output = simulatedService<SimulatedAudioOutput, AudioOutput>("SetVolume")) output->setDeviceState(float(level), args.value(1).toBool());
        return {};
    });
    control.addMethod("SetOutputDevice", "s", "", {"device"}, [](const QVariantList& args) -> QVariantList {
        auto* output = simulatedService<SimulatedAudioOutput, AudioOutput>("SetOutputDevice");
        if (!output) return {};
        const auto device = parseOutputDevice(args.value(0).toString());
        if (!device) return {};
        // A Bluetooth output's batteries belong to its paired record, set before the switch is seen.
        if (*device)
            ConnectivitySimulator::applyOutputBatteries(
                (*device)->uid, (*device)->transport,
                QJsonDocument::fromJson(args.value(0).toString().toUtf8()).object().value("batteryLevels"));
        output->setDevice(*device);
        return {};
    });
    control.addStateProvider("volume", [] {
        auto& v = VolumeManager::shared();
        QJsonValue device = QJsonValue::Null;
        if (const auto d = Platform::current().get<AudioOutput>().defaultDevice())
            device = QJsonObject{{"uid", d->uid}, {"name", d->name}, {"transport", d->transport}};
        return QJsonValue(QJsonObject{{"level", double(v.volume())},
                                      {"muted", v.isMuted()},
                                      {"canControlVolume", v.canControlVolume()},
                                      {"device", device}});
    });
}
