#include "Orvane/Hardware/MediaKeyManager.h"

#include "Orvane/App/SpaceManager.h"
#include "Orvane/Hardware/BrightnessManager.h"
#include "Orvane/Hardware/SoundManager.h"
#include "Orvane/Hardware/VolumeManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Accessibility/AccessibilityTrust.h"
#include "Platform/MediaKeys/KeySource.h"
#include "Platform/MediaKeys/Keyboards.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/WindowSpaces.h"
#include "Platform/SystemSettings/SystemSettings.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/SoundOutput/SoundOutput.h"
#include "Runtime/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr const char* kAccessibilityNotification = "com.apple.accessibility.api";

bool isVolumeKey(int keyType)
{
    return keyType == KeyTypes::soundUp || keyType == KeyTypes::soundDown || keyType == KeyTypes::mute;
}
bool isBrightnessKey(int keyType) { return keyType == KeyTypes::brightnessUp || keyType == KeyTypes::brightnessDown; }

int keyTypeOf(const KeyEvent& event)
{
    if (event.kind == KeyEvent::Kind::auxiliary) return event.code;
    if (event.code == KeyTypes::brightnessUpKeyCode || event.code == KeyTypes::fallbackBrightnessUpKeyCode)
        return KeyTypes::brightnessUp;
    if (event.code == KeyTypes::brightnessDownKeyCode || event.code == KeyTypes::fallbackBrightnessDownKeyCode)
        return KeyTypes::brightnessDown;
    return -1;
}
}

MediaKeyManager::MediaKeyManager(SettingsStore& settings, DistributedNotificationCenter& distributed,
                                 const Services& services, QObject* parent)
    : QObject(parent), m_settings(settings), m_distributed(distributed), m_services(services)
{
    m_cachedAccessibilityAuthorization = m_services.trust.isProcessTrusted();
    m_services.keys.setHandler([this](const KeyEvent& event) { return handleKeyEvent(event); });
    m_services.brightness.isUsingDisplayUtility = [self = QPointer(this)] {
        return self && self->isUsingBetterDisplayBrightness;
    };

    // The trust watch: a change is looked at a moment after it is announced.
    connect(&m_distributed, &DistributedNotificationCenter::received, this, [this](const QString& name, const QString&) {
        if (name != QLatin1String(kAccessibilityNotification)) return;
        m_trustTask = m_services.scheduler.after(0.1, [self = QPointer(this)] {
            if (self) self->handleAccessibilityAuthorizationChange(false);
        });
    });

    // What the grabs depend on.
    m_settings.subscribe(SettingsKeys::enableVolume, this, [this](bool, bool) { updateKeyGrabs(); });
    m_settings.subscribe(SettingsKeys::enableBrightness, this, [this](bool, bool) { updateKeyGrabs(); });
    connect(&m_services.volume, &VolumeManager::canControlVolumeChanged, this, &MediaKeyManager::updateKeyGrabs);
    connect(&m_services.screens, &Screens::screenParametersChanged, this, &MediaKeyManager::updateKeyGrabs);

    // Observe mode: the desktop's own change after a key it kept.
    connect(&m_services.volume, &VolumeManager::deviceStateNotified, this, &MediaKeyManager::onVolumeNotified);
    connect(&m_services.brightness, &BrightnessManager::displayChangeNotified, this,
            &MediaKeyManager::onBrightnessNotified);

    m_services.scheduler.post([self = QPointer(this)] {
        if (self) self->refreshMonitoring();
    });
}

MediaKeyManager::MediaKeyManager(SettingsStore& settings, DistributedNotificationCenter& distributed, QObject* parent)
    : MediaKeyManager(settings, distributed,
                      Services{Platform::current().get<KeySource>(), Platform::current().get<Keyboards>(),
                               Platform::current().get<AccessibilityTrust>(), Platform::current().get<SystemSettings>(),
                               Scheduler::main(), VolumeManager::shared(), BrightnessManager::shared(),
                               SoundManager::shared(), Platform::current().get<Screens>(),
                               Platform::current().get<WindowSpaces>()},
                      parent)
{
}

MediaKeyManager& MediaKeyManager::shared()
{
    static MediaKeyManager* instance =
        new MediaKeyManager(SettingsStore::shared(), Platform::current().get<DistributedNotificationCenter>());
    return *instance;
}

NotchCoordinator& MediaKeyManager::coordinator() const
{
    return m_coordinator ? *m_coordinator : NotchCoordinator::shared();
}

// Monitoring

void MediaKeyManager::refreshMonitoring()
{
    if (!m_services.trust.isProcessTrusted()) {
        stopBackgroundObservation();
        stopMonitoring();
        sendBetterDisplayIntegrationRequest(true, true, false);
        setUsingBetterDisplayBrightness(false);
        return;
    }
    const bool brightness = m_settings.get(SettingsKeys::enableBrightness);
    const bool volume = m_settings.get(SettingsKeys::enableVolume);
    if (!brightness && !volume) {
        stopBackgroundObservation();
        stopMonitoring();
        // The utility's own display comes back now, not only when we quit:
        // otherwise neither HUD shows until then.
        refreshBetterDisplayMonitoring();
        return;
    }
    isBackgroundObservationEnabled = true;
    refreshBetterDisplayMonitoring();
}

void MediaKeyManager::stopBackgroundObservation()
{
    for (const auto& c : std::exchange(m_subscriptions, {})) disconnect(c);
    hasQueuedRevokedPermissionStop = false;
    m_path.clearQueuedRevokedPermissionStop();
    isBackgroundObservationEnabled = false;
    isBetterDisplayNotificationObservationEnabled = false;
    isUsingBetterDisplayBrightness = false;
}

void MediaKeyManager::startMonitoring()
{
    if (m_isMonitoring) return;
    m_path.resetBrightnessKeyState();
    if (!m_services.trust.isProcessTrusted()) return;
    m_isMonitoring = true;
    if (!m_services.keys.start()) {
        m_isMonitoring = false;
        return;
    }
    updateKeyGrabs();
}

void MediaKeyManager::stopMonitoring()
{
    if (!m_isMonitoring && !m_services.keys.isRunning()) return;
    m_path.resetBrightnessKeyState();
    m_isMonitoring = false;
    // Key-ups are no longer seen: a key that counted as held would stay so.
    m_observed.reset();
    m_services.keys.setGrabs({});
    m_services.keys.stop();
}

void MediaKeyManager::requestAccessibilityPermission()
{
    // The desktop asks nothing of us; the answer is what the trust says now.
    const bool trusted = m_services.trust.isProcessTrusted();
    m_services.scheduler.post([self = QPointer(this), trusted] {
        if (self && trusted) self->handleAccessibilityAuthorizationChange(true);
    });
}

void MediaKeyManager::handleAccessibilityAuthorizationChange(bool force)
{
    const bool trusted = m_services.trust.isProcessTrusted();
    if (!force && trusted == m_cachedAccessibilityAuthorization) return;
    m_cachedAccessibilityAuthorization = trusted;
    if (trusted) {
        m_settings.set(SettingsKeys::enableBrightness, true);
        m_settings.set(SettingsKeys::enableVolume, true);
    }
    refreshMonitoring();
    if ((m_settings.get(SettingsKeys::enableBrightness) || m_settings.get(SettingsKeys::enableVolume))
        && m_services.trust.isProcessTrusted())
        startMonitoring();
    else
        stopMonitoring();
    hasQueuedRevokedPermissionStop = false;
    m_path.clearQueuedRevokedPermissionStop();
}

QList<KeyCombination> MediaKeyManager::wantedGrabs() const
{
    QList<KeyCombination> wanted;
    if (!m_isMonitoring) return wanted;
    // An external keyboard's brightness key aims at the display of the active space,
    // which changes without notice: a combination is held only when it would be
    // swallowed whichever display that is.
    QList<MediaKeyInputs> worlds;
    QList<std::optional<quint32>> activeDisplays{std::nullopt};
    for (const auto& s : m_services.screens.screens()) activeDisplays.append(s.displayID);
    for (const auto& active : activeDisplays) {
        MediaKeyInputs in = inputs();
        in.activeSpaceDisplayID = [active] { return active; };
        worlds.append(in);
    }
    const std::pair<KeyEvent::Kind, int> keys[] = {
        {KeyEvent::Kind::auxiliary, KeyTypes::soundUp},       {KeyEvent::Kind::auxiliary, KeyTypes::soundDown},
        {KeyEvent::Kind::auxiliary, KeyTypes::mute},          {KeyEvent::Kind::auxiliary, KeyTypes::brightnessUp},
        {KeyEvent::Kind::auxiliary, KeyTypes::brightnessDown}, {KeyEvent::Kind::keyCode, KeyTypes::fallbackBrightnessUpKeyCode},
        {KeyEvent::Kind::keyCode, KeyTypes::fallbackBrightnessDownKeyCode},
    };
    for (const auto& [kind, code] : keys) {
        for (int bits = 0; bits < 8; ++bits) {
            // Command is never taken from the desktop.
            const KeyModifiers m{bool(bits & 1), bool(bits & 2), bool(bits & 4), false};
            const bool everywhere = std::all_of(worlds.begin(), worlds.end(), [&](const MediaKeyInputs& in) {
                return MediaKeyPath::wouldSwallowFirstDown(kind, code, m, in);
            });
            if (everywhere) wanted.append({kind, code, m});
        }
    }
    return wanted;
}

void MediaKeyManager::updateKeyGrabs()
{
    const auto wanted = wantedGrabs();
    if (wanted != m_services.keys.grabs()) m_services.keys.setGrabs(wanted);
}

// Key events

MediaKeyInputs MediaKeyManager::inputs() const
{
    MediaKeyInputs in;
    in.trusted = m_services.trust.isProcessTrusted();
    in.enableVolume = m_settings.get(SettingsKeys::enableVolume);
    in.enableBrightness = m_settings.get(SettingsKeys::enableBrightness);
    in.canControlVolume = m_services.volume.canControlVolume();
    in.isUsingBetterDisplayBrightness = isUsingBetterDisplayBrightness;
    in.isSystemVolumeFeedbackEnabled = m_services.volume.isSystemVolumeFeedbackEnabled();
    SystemSettings* settings = &m_services.systemSettings;
    in.canOpenSettingsPane = [settings](int keyType) {
        return settings->canOpen(isBrightnessKey(keyType) ? SystemSettings::Page::display : SystemSettings::Page::sound);
    };
    Keyboards* keyboards = &m_services.keyboards;
    in.keyboards = [keyboards](int type) { return keyboards->keyboards(type); };
    WindowSpaces* spaces = &m_services.spaces;
    Screens* screens = &m_services.screens;
    in.activeSpaceDisplayID = [spaces, screens] { return SpaceManager::activeSpaceDisplayID(*spaces, *screens); };
    BrightnessManager* brightness = &m_services.brightness;
    in.canChangeBrightness = [brightness](const DisplayTargetPreference& t) { return brightness->canChangeBrightness(t); };
    in.handlesBrightnessKey = [brightness](const DisplayTargetPreference& t) { return brightness->handlesKeyAimedAt(t); };
    return in;
}

bool MediaKeyManager::handleKeyEvent(const KeyEvent& event)
{
    const MediaKeyDecision decision = m_path.handle(event, inputs());
    hasQueuedRevokedPermissionStop = m_path.hasQueuedRevokedPermissionStop;
    if (!event.consumable) {
        // The desktop keeps this key: act on nothing but the trust, and watch for its change.
        for (const auto& action : decision.actions)
            if (action.kind == MediaKeyAction::Kind::stopMonitoring) perform(action, event.timestamp);
        if (decision.swallow) observe(event, decision);
        record(event, false);
        return false;
    }
    for (const auto& action : decision.actions) perform(action, event.timestamp);
    record(event, decision.swallow);
    return decision.swallow;
}

void MediaKeyManager::perform(const MediaKeyAction& action, double)
{
    using Kind = MediaKeyAction::Kind;
    using Notification = NotchController::Notification;
    auto hudShowing = [this](Notification kind) {
        NotchCoordinator& c = coordinator();
        for (auto* controller : c.controllersByDisplayUUID())
            if (controller->hasNotification() && c.notification() == kind) return true;
        return false;
    };
    switch (action.kind) {
    case Kind::stopMonitoring:
        m_services.scheduler.post([self = QPointer(this)] {
            if (self) self->stopMonitoring();
        });
        break;
    case Kind::openSettingsPane: openSystemSettingsPane(action.keyType); break;
    case Kind::volumeStep: {
        const bool continuing = action.isRepeat || hudShowing(Notification::didChangeVolume);
        const bool hitEdge = m_services.volume.adjustVolume(action.delta, continuing);
        m_services.volume.showHUD(true, true, hitEdge);
        scheduleEdgeTask(hitEdge, action.keyType);
        break;
    }
    case Kind::toggleMute:
        m_services.volume.toggleMute();
        m_services.volume.showHUD(true, true, false);
        break;
    case Kind::brightnessStep: {
        const float step = m_services.brightness.mediaKeyStep(action.target, action.isFine);
        const bool continuing = action.isRepeat || hudShowing(Notification::didChangeBrightness);
        const bool hitEdge = m_services.brightness.adjustBrightness(
            action.target, true, continuing, action.keyType == KeyTypes::brightnessUp ? step : -step);
        scheduleEdgeTask(hitEdge, action.keyType);
        break;
    }
    case Kind::releaseEdge:
        m_services.scheduler.post([self = QPointer(this)] {
            if (self) self->coordinator().releaseMediaKeyEdge();
        });
        break;
    case Kind::playVolumeFeedback:
        m_services.sounds.playReusableSound(QString::fromLatin1(VolumeManager::volumeFeedbackSoundName),
                                            QString::fromLatin1(VolumeManager::volumeFeedbackSoundType), 1.0f);
        break;
    }
}

void MediaKeyManager::scheduleEdgeTask(bool hitEdge, int keyType)
{
    const auto direction = (keyType == KeyTypes::soundUp || keyType == KeyTypes::brightnessUp) ? NotchSwipeDirection::right
                                                                                                : NotchSwipeDirection::left;
    m_services.scheduler.post([self = QPointer(this), hitEdge, direction] {
        if (!self || !hitEdge) return;
        using Notification = NotchController::Notification;
        NotchCoordinator& c = self->coordinator();
        for (NotchController* controller : c.controllers(false)) {
            if (controller->hasNotification()
                && (controller->notification() == Notification::didChangeBrightness
                    || controller->notification() == Notification::didChangeVolume)) {
                controller->stretchForMediaKeyEdge(direction);
                return;
            }
        }
        if (NotchController* first = c.controller(std::nullopt, false)) first->stretchForMediaKeyEdge(direction);
    });
}

bool MediaKeyManager::openSystemSettingsPane(int keyType)
{
    if (isVolumeKey(keyType)) return m_services.systemSettings.open(SystemSettings::Page::sound);
    if (isBrightnessKey(keyType)) return m_services.systemSettings.open(SystemSettings::Page::display);
    return false;
}

// Observe mode

void MediaKeyManager::observe(const KeyEvent& event, const MediaKeyDecision&)
{
    const int keyType = keyTypeOf(event);
    if (keyType < 0) return;
    const auto target = MediaKeyPath::resolveTargetPreference(event, event.kind == KeyEvent::Kind::keyCode,
                                                              event.modifiers.control, inputs());
    m_observed = ObservedKey{keyType, target, m_services.scheduler.now(), event.phase != KeyPhase::up};
}

bool MediaKeyManager::isWithinObservedWindow() const
{
    const double since = m_services.scheduler.now() - m_observed->lastSeen;
    return since <= (m_observed->isDown ? observedHoldLimit : observedChangeWindow);
}

void MediaKeyManager::onVolumeNotified()
{
    if (!m_observed || !isVolumeKey(m_observed->keyType) || !isWithinObservedWindow()) return;
    m_services.volume.showHUD(true, true, false);
}

void MediaKeyManager::onBrightnessNotified()
{
    if (!m_observed || !isBrightnessKey(m_observed->keyType) || !isWithinObservedWindow()) return;
    m_services.brightness.showHUDForObservedKey(m_observed->target);
}

void MediaKeyManager::record(const KeyEvent& event, bool swallowed)
{
    m_records.append({KeyNames::name(event), KeyNames::phaseName(event.phase), event.modifiers.toString(), swallowed});
    while (m_records.size() > 20) m_records.removeFirst();
}

// Simulator

namespace {
// A keyboard type as key events carry it: a whole number from 0 (unidentified) up.
std::optional<int> keyboardTypeOf(const QJsonValue& value)
{
    const double type = value.toDouble(-1);
    if (!value.isDouble() || type != std::floor(type) || type < 0 || type > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(type);
}

std::optional<QList<KeyboardInfo>> parseKeyboards(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray()) {
        SimulatorControl::fail(QStringLiteral("keyboards: not a JSON array"));
        return std::nullopt;
    }
    QList<KeyboardInfo> list;
    const QJsonArray array = doc.array();
    for (int i = 0; i < array.size(); ++i) {
        const QJsonObject o = array.at(i).toObject();
        auto fail = [i](const char* field) {
            SimulatorControl::fail(QStringLiteral("[%1].%2: missing or of the wrong type").arg(i).arg(QLatin1String(field)));
            return std::nullopt;
        };
        if (!array.at(i).isObject()) return fail("keyboard");
        const auto type = keyboardTypeOf(o.value("keyboardType"));
        if (!type) return fail("keyboardType");
        KeyboardInfo k;
        k.keyboardType = *type;
        if (o.contains("product")) {
            if (!o.value("product").isString()) return fail("product");
            k.product = o.value("product").toString();
        }
        if (o.contains("transport")) {
            if (!o.value("transport").isString()) return fail("transport");
            k.transport = o.value("transport").toString();
        }
        if (o.contains("builtIn")) {
            if (!o.value("builtIn").isBool()) return fail("builtIn");
            k.builtIn = o.value("builtIn").toBool();
        }
        list.append(k);
    }
    return list;
}
}

void installMediaKeySimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("PressKey", "sbs", "", {"key", "isRepeat", "modifiers"}, [](const QVariantList& args) -> QVariantList {
        auto event = KeyNames::event(args.value(0).toString());
        if (!event) {
            SimulatorControl::fail(QStringLiteral("key: unknown key"));
            return {};
        }
        const auto modifiers = KeyModifiers::parse(args.value(2).toString());
        if (!modifiers) {
            SimulatorControl::fail(QStringLiteral("modifiers: unknown modifier"));
            return {};
        }
        auto* keys = simulatedService<SimulatedKeySource, KeySource>("PressKey");
        if (!keys) return {};
        event->modifiers = *modifiers;
        event->keyboardType = Platform::current().get<Keyboards>().firstKeyboardType();
        event->timestamp = Scheduler::main().now();
        if (args.value(1).toBool()) {
            event->phase = KeyPhase::repeat;
            keys->send(*event);
        } else {
            event->phase = KeyPhase::down;
            keys->send(*event);
            event->phase = KeyPhase::up;
            keys->send(*event);
        }
        return {};
    });
    control.addMethod("SendKeyEvent", "s", "b", {"event"}, [](const QVariantList& args) -> QVariantList {
        const QJsonDocument doc = QJsonDocument::fromJson(args.value(0).toString().toUtf8());
        if (!doc.isObject()) {
            SimulatorControl::fail(QStringLiteral("event: not a JSON object"));
            return {};
        }
        const QJsonObject o = doc.object();
        auto event = KeyNames::event(o.value("key").toString());
        if (!o.value("key").isString() || !event) {
            SimulatorControl::fail(QStringLiteral("key: unknown key"));
            return {};
        }
        const auto phase = KeyNames::phase(o.value("phase").toString());
        if (!o.value("phase").isString() || !phase) {
            SimulatorControl::fail(QStringLiteral("phase: down, up or repeat"));
            return {};
        }
        const QJsonValue mods = o.value("modifiers");
        const auto modifiers = mods.isUndefined() ? std::optional<KeyModifiers>(KeyModifiers{})
                             : mods.isString()    ? KeyModifiers::parse(mods.toString())
                                                  : std::nullopt;
        if (!modifiers) {
            SimulatorControl::fail(QStringLiteral("modifiers: unknown modifier"));
            return {};
        }
        int keyboardType = Platform::current().get<Keyboards>().firstKeyboardType();
        if (o.contains("keyboardType")) {
            const auto type = keyboardTypeOf(o.value("keyboardType"));
            if (!type) {
                SimulatorControl::fail(QStringLiteral("keyboardType: a whole number from 0 to 2147483647"));
                return {};
            }
            keyboardType = *type;
        }
        auto* keys = simulatedService<SimulatedKeySource, KeySource>("SendKeyEvent");
        if (!keys) return {};
        event->phase = *phase;
        event->modifiers = *modifiers;
        event->keyboardType = keyboardType;
        event->timestamp = Scheduler::main().now();
        return {keys->send(*event)};
    });
    control.addMethod("SetKeyboards", "s", "", {"keyboards"}, [](const QVariantList& args) -> QVariantList {
        auto* keyboards = simulatedService<SimulatedKeyboards, Keyboards>("SetKeyboards");
        if (!keyboards) return {};
        if (const auto list = parseKeyboards(args.value(0).toString())) keyboards->setKeyboards(*list);
        return {};
    });
    control.addMethod("SetAccessibilityTrust", "b", "", {"trusted"}, [](const QVariantList& args) -> QVariantList {
        auto* trust = simulatedService<SimulatedAccessibilityTrust, AccessibilityTrust>("SetAccessibilityTrust");
        if (!trust) return {};
        trust->setTrusted(args.value(0).toBool());
        Platform::current().get<DistributedNotificationCenter>().post(QString::fromLatin1(kAccessibilityNotification));
        return {};
    });
    control.addStateProvider("mediaKeys", [] {
        auto& keys = MediaKeyManager::shared();
        QJsonArray events;
        for (const auto& r : keys.records())
            events.append(QJsonObject{{"key", r.key},
                                      {"phase", r.phase},
                                      {"modifiers", r.modifiers},
                                      {"outcome", r.swallowed ? QStringLiteral("swallowed") : QStringLiteral("passed")}});
        return QJsonValue(QJsonObject{{"monitoring", keys.isMonitoring()}, {"events", events}});
    });
    control.addStateProvider("sounds", [] {
        QJsonArray list;
        if (auto* sounds = dynamic_cast<RecordingSoundOutput*>(&Platform::current().get<SoundOutput>()))
            for (const auto& p : sounds->played()) list.append(QJsonObject{{"name", p.name}, {"volume", double(p.volume)}});
        return QJsonValue(list);
    });
    control.addStateProvider("systemSettingsOpened", [] {
        QJsonArray list;
        if (auto* settings = dynamic_cast<RecordingSystemSettings*>(&Platform::current().get<SystemSettings>()))
            for (const auto& page : settings->opened) list.append(page);
        return QJsonValue(list);
    });
}
