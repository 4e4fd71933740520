#include "Orvane/Hardware/BrightnessManager.h"

#include "Orvane/Hardware/HudSpeed.h"
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Settings/DisplayIdentification.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Status/FocusManager.h"
#include "Platform/DisplayBrightness/DisplayBrightness.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/WindowSpaces.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Runtime/Scheduler.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcBrightness, "com.pruvelkaston.Orvane.BrightnessManager")

namespace {
float clampLevel(float level)
{
    if (!(level >= 0.0f)) return 0.0f;
    return level > 1.0f ? 1.0f : level;
}
}

BrightnessManager::BrightnessManager(Screens& screens, WindowSpaces& spaces, DisplayBrightness& displays,
                                     SettingsStore& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_screens(screens), m_spaces(spaces), m_displays(displays), m_settings(settings),
      m_scheduler(scheduler)
{
    connect(&m_displays, &DisplayBrightness::brightnessChanged, this, [this](quint32 id, bool hasLevel, double level) {
        if (id == 0) return;
        const std::optional<float> reported = hasLevel ? std::optional<float>(float(level)) : std::nullopt;
        m_scheduler.post([self = QPointer(this), id, reported] {
            if (self) self->handleBrightnessChangeNotification(id, reported);
        });
    });
    refresh(DisplayTargetPreference::automatic());
}

BrightnessManager::BrightnessManager(Screens& screens, WindowSpaces& spaces, QObject* parent)
    : BrightnessManager(screens, spaces, Platform::current().get<DisplayBrightness>(), SettingsStore::shared(),
                        Scheduler::main(), parent)
{
}

BrightnessManager& BrightnessManager::shared()
{
    auto& platform = Platform::current();
    static BrightnessManager* instance = new BrightnessManager(platform.get<Screens>(), platform.get<WindowSpaces>());
    return *instance;
}

NotchCoordinator& BrightnessManager::coordinator() const
{
    return m_coordinator ? *m_coordinator : NotchCoordinator::shared();
}

bool BrightnessManager::isAllowed() const
{
    return m_settings.get(SettingsKeys::enableBrightness)
        && (!FocusManager::shared().isFocus() || m_settings.get(SettingsKeys::allowBrightnessWhenFocused))
        && (!LockManager::shared().isLocked() || m_settings.get(SettingsKeys::allowBrightnessWhenLocked));
}

// Displays

bool BrightnessManager::isBuiltIn(quint32 displayID) const
{
    const auto s = DisplayIdentification::screen(m_screens, std::optional<quint32>(displayID));
    return s && s->builtIn;
}

std::optional<QString> BrightnessManager::displayUUID(quint32 displayID) const
{
    const auto s = DisplayIdentification::screen(m_screens, std::optional<quint32>(displayID));
    return s ? DisplayIdentification::displayUUID(*s) : std::nullopt;
}

QList<quint32> BrightnessManager::controllableDisplayIDs() const
{
    QList<quint32> ids;
    for (const auto& s : m_screens.screens())
        if (s.displayID != 0 && m_displays.canChangeBrightness(s.displayID)) ids.append(s.displayID);
    return ids;
}

std::optional<quint32> BrightnessManager::firstExternalControllableDisplayID() const
{
    for (const auto& s : m_screens.screens())
        if (s.displayID != 0 && !s.builtIn && m_displays.canChangeBrightness(s.displayID)) return s.displayID;
    return std::nullopt;
}

std::optional<quint32> BrightnessManager::resolveTargetDisplay(const DisplayTargetPreference& target) const
{
    const auto controllable = controllableDisplayIDs();
    if (controllable.size() == 1) return controllable.first();
    auto isControllable = [this](quint32 id) { return m_displays.canChangeBrightness(id); };
    const auto builtIn = DisplayIdentification::builtIn(m_screens);
    const auto main = DisplayIdentification::mainDisplay(m_screens);
    using Kind = DisplayTargetPreference::Kind;
    switch (target.kind) {
    case Kind::display:
        if (isControllable(target.displayID)) return target.displayID;
        return std::nullopt;
    case Kind::automatic:
        if (builtIn && isControllable(builtIn->displayID)) return builtIn->displayID;
        if (main && isControllable(main->displayID)) return main->displayID;
        return firstExternalControllableDisplayID();
    case Kind::internalDisplay:
        if (builtIn && isControllable(builtIn->displayID)) return builtIn->displayID;
        if (main && !main->builtIn && isControllable(main->displayID)) return main->displayID;
        return firstExternalControllableDisplayID();
    case Kind::externalDisplay:
        if (main && !main->builtIn && isControllable(main->displayID)) return main->displayID;
        if (const auto external = firstExternalControllableDisplayID()) return external;
        if (builtIn && isControllable(builtIn->displayID)) return builtIn->displayID;
        return std::nullopt;
    }
    return std::nullopt;
}

bool BrightnessManager::canChangeBrightness(const DisplayTargetPreference& target) const
{
    const auto display = resolveTargetDisplay(target);
    return display && m_displays.canChangeBrightness(*display);
}

std::optional<quint32> BrightnessManager::aimedDisplay(const DisplayTargetPreference& target) const
{
    const auto builtIn = DisplayIdentification::builtIn(m_screens);
    const auto main = DisplayIdentification::mainDisplay(m_screens);
    using Kind = DisplayTargetPreference::Kind;
    switch (target.kind) {
    case Kind::display:
        for (const auto& s : m_screens.screens())
            if (s.displayID == target.displayID) return s.displayID;
        return std::nullopt;
    case Kind::automatic:
    case Kind::internalDisplay:
        if (builtIn) return builtIn->displayID;
        if (main) return main->displayID;
        return std::nullopt;
    case Kind::externalDisplay:
        if (main && !main->builtIn) return main->displayID;
        for (const auto& s : m_screens.screens())
            if (!s.builtIn) return s.displayID;
        if (builtIn) return builtIn->displayID;
        return std::nullopt;
    }
    return std::nullopt;
}

bool BrightnessManager::handlesKeyAimedAt(const DisplayTargetPreference& target) const
{
    if (!m_displays.desktopTakesKeysOfOtherDisplays()) return true;
    const auto display = aimedDisplay(target);
    return display && m_displays.canChangeBrightness(*display);
}

float BrightnessManager::mediaKeyStep(const DisplayTargetPreference& target, bool fine) const
{
    const float base = fallbackNormalMediaKeyStep * (fine ? fineMediaKeyStepScale : 1.0f);
    const auto display = resolveTargetDisplay(target);
    if (!display) return base;
    const auto increment = m_displays.brightnessIncrement(*display);
    if (!increment) return base;
    const float step = (*increment > 0 && *increment <= 1) ? *increment : fallbackNormalMediaKeyStep;
    return step * (fine ? fineMediaKeyStepScale : 1.0f);
}

// Levels

float BrightnessManager::brightnessForDisplay(quint32 displayID)
{
    if (const auto it = m_localBrightnessTargetByDisplayID.constFind(displayID); it != m_localBrightnessTargetByDisplayID.constEnd())
        return *it;
    if (const auto it = m_actualBrightnessByDisplayID.constFind(displayID); it != m_actualBrightnessByDisplayID.constEnd())
        return *it;
    const float level = clampLevel(m_displays.brightness(displayID));
    m_actualBrightnessByDisplayID.insert(displayID, level);
    return level;
}

void BrightnessManager::updateBrightnessState(float level)
{
    level = clampLevel(level);
    if (std::abs(m_currentBrightness.value() - double(level)) <= 0.001) return;
    withAnimation(m_scheduler, Animation::springWithDuration(0.35, 0.3), [&] { m_currentBrightness.set(level); });
}

void BrightnessManager::refresh(std::optional<quint32> displayID)
{
    refresh(displayID ? DisplayTargetPreference::display(*displayID) : DisplayTargetPreference::automatic());
}

void BrightnessManager::refresh(const DisplayTargetPreference& target)
{
    float level = float(m_currentBrightness.value());
    if (const auto display = resolveTargetDisplay(target)) {
        level = clampLevel(m_displays.brightness(*display));
        registerBrightnessObserver(display);
        m_shouldShowExternalDisplaySymbol.set(!isBuiltIn(*display));
        m_actualBrightnessByDisplayID.insert(*display, level);
        m_localBrightnessTargetByDisplayID.remove(*display);
    } else {
        registerBrightnessObserver(std::nullopt);
        m_shouldShowExternalDisplaySymbol.set(false);
    }
    updateBrightnessState(level);
}

void BrightnessManager::registerBrightnessObserver(std::optional<quint32> displayID)
{
    if (!displayID) {
        m_observedDisplayID.reset();
        return;
    }
    if (!m_displays.canChangeBrightness(*displayID)) return;
    m_observedDisplayID = displayID;
}

bool BrightnessManager::adjustBrightness(const DisplayTargetPreference& target, bool useEdgeDuration, bool allowEdge,
                                         float delta)
{
    const auto display = resolveTargetDisplay(target);
    const auto uuid = display ? displayUUID(*display) : std::nullopt;
    const bool external = display && !isBuiltIn(*display);
    m_scheduler.post([self = QPointer(this), display, external] {
        if (!self) return;
        self->registerBrightnessObserver(display);
        self->m_shouldShowExternalDisplaySymbol.set(external);
    });
    if (!display) return false;

    const float current = brightnessForDisplay(*display);
    const bool atEdge = allowEdge && (delta > 0 ? current >= 0.999f : (delta < 0 ? current <= 0.001f : false));
    float next = std::min(current + delta, 1.0f);
    next = std::max(next, 0.0f);
    m_localBrightnessTargetByDisplayID.insert(*display, next);
    m_localBrightnessCallbackSuppressionDeadlines.insert(*display, m_scheduler.now() + localBrightnessCallbackSuppressionDuration);
    updateBrightnessState(next);
    scheduleBrightnessWrite(*display, next);
    if (m_settings.get(SettingsKeys::enableBrightness)) {
        m_scheduler.post([self = QPointer(this), useEdgeDuration, atEdge, uuid] {
            if (self) self->presentHUD(useEdgeDuration, atEdge, uuid, true);
        });
    }
    return atEdge;
}

// Writes

void BrightnessManager::scheduleBrightnessWrite(quint32 displayID, float level)
{
    m_brightnessWriteTask.cancel();
    const quint64 generation = ++m_writeGeneration;
    m_brightnessWriteTask = m_scheduler.after(brightnessWriteCoalescingDelay, [self = QPointer(this), displayID, level, generation] {
        if (!self || generation != self->m_writeGeneration) return;
        self->writeBrightness(displayID, level, generation);
    });
}

void BrightnessManager::writeBrightness(quint32 displayID, float level, quint64 generation)
{
    const float current = clampLevel(m_displays.brightness(displayID));
    m_displays.setBrightnessSmooth(displayID, level - current, [self = QPointer(this), displayID, level, generation](int status) {
        if (!self) return;
        if (status == 0) {
            if (generation == self->m_writeGeneration) self->recordWrittenBrightness(displayID, level);
            return;
        }
        qCCritical(lcBrightness, "Failed to apply smooth brightness change for display %u: status=%d", displayID, status);
        self->m_displays.setBrightness(displayID, level, [self, displayID, level, generation](int fallbackStatus) {
            if (!self) return;
            if (fallbackStatus == 0) {
                if (generation == self->m_writeGeneration) self->recordWrittenBrightness(displayID, level);
                return;
            }
            qCCritical(lcBrightness, "Failed brightness fallback write for display %u: status=%d", displayID,
                       fallbackStatus);
            self->rereadAfterFailedWrite(displayID, level, generation);
        });
    });
}

void BrightnessManager::recordWrittenBrightness(quint32 displayID, float level)
{
    m_actualBrightnessByDisplayID.insert(displayID, level);
    const auto it = m_localBrightnessTargetByDisplayID.constFind(displayID);
    if (it != m_localBrightnessTargetByDisplayID.constEnd() && std::abs(*it - level) <= 0.001f)
        m_localBrightnessTargetByDisplayID.remove(displayID);
}

// A level the display refused is not its level: take what it reports instead,
// unless a newer press has moved on meanwhile.
void BrightnessManager::rereadAfterFailedWrite(quint32 displayID, float level, quint64 generation)
{
    const float read = clampLevel(m_displays.brightness(displayID));
    m_actualBrightnessByDisplayID.insert(displayID, read);
    if (generation != m_writeGeneration) return;
    const auto it = m_localBrightnessTargetByDisplayID.constFind(displayID);
    if (it != m_localBrightnessTargetByDisplayID.constEnd() && std::abs(*it - level) <= 0.001f)
        m_localBrightnessTargetByDisplayID.remove(displayID);
    if (m_observedDisplayID == displayID) updateBrightnessState(read);
}

// Change notifications

bool BrightnessManager::isCallbackSuppressed(quint32 displayID) const
{
    return m_scheduler.now() < m_localBrightnessCallbackSuppressionDeadlines.value(displayID, 0.0);
}

void BrightnessManager::handleBrightnessChangeNotification(quint32 displayID, std::optional<float> level)
{
    if (isUsingDisplayUtility() || m_observedDisplayID != displayID) return;
    const float value = level ? clampLevel(*level) : clampLevel(m_displays.brightness(displayID));
    m_actualBrightnessByDisplayID.insert(displayID, value);
    m_shouldShowExternalDisplaySymbol.set(!isBuiltIn(displayID));
    if (!isCallbackSuppressed(displayID)) updateBrightnessState(value);
    emit displayChangeNotified(displayID);
}

// HUD

void BrightnessManager::presentHUD(bool useEdgeDuration, bool atEdge, std::optional<QString> uuid,
                                   bool ignoreClosingWindow, std::optional<double> fixedDuration)
{
    using Notification = NotchController::Notification;
    const double speed = hudSpeedValue(m_settings.get(SettingsKeys::brightnessSpeed));
    const double duration = fixedDuration ? *fixedDuration
                          : (useEdgeDuration && atEdge) ? edgeDuration
                                                        : m_settings.get(SettingsKeys::brightnessDuration);
    NotchCoordinator& c = coordinator();
    if (uuid) {
        NotchController* controller = c.controller(uuid, true);
        if (!controller) return;
        c.closeNotificationOnOtherDisplays(Notification::didChangeBrightness, controller->displayUUID(), speed);
        controller->showNotification(true, Notification::didChangeBrightness, ignoreClosingWindow, {}, speed, duration);
        return;
    }
    if (m_settings.get(SettingsKeys::showOnDisplay) == DisplayType::allDisplays) {
        for (NotchController* controller : c.controllers(true))
            controller->showNotification(true, Notification::didChangeBrightness, ignoreClosingWindow, {}, speed, duration);
        return;
    }
    for (NotchController* controller : c.controllers(false)) {
        if (controller->hasNotification() && controller->notification() == Notification::didChangeBrightness) {
            controller->showNotification(true, Notification::didChangeBrightness, ignoreClosingWindow, {}, speed, duration);
            return;
        }
    }
    if (NotchController* controller = c.controller(std::nullopt, true))
        controller->showNotification(true, Notification::didChangeBrightness, ignoreClosingWindow, {}, speed, duration);
}

void BrightnessManager::showHUDForObservedKey(const DisplayTargetPreference& target)
{
    if (!m_settings.get(SettingsKeys::enableBrightness)) return;
    const auto display = resolveTargetDisplay(target);
    const auto uuid = display ? displayUUID(*display) : std::nullopt;
    m_scheduler.post([self = QPointer(this), uuid] { if (self) self->presentHUD(false, false, uuid, true); });
}

void BrightnessManager::handleExternalBrightnessChange(std::optional<quint32> displayID, std::optional<QString> uuid,
                                                       std::optional<DisplayTargetPreference> target,
                                                       bool recentKeyPress, float level)
{
    std::optional<quint32> display = displayID;
    if (!display && uuid)
        if (const auto s = DisplayIdentification::screen(m_screens, uuid)) display = s->displayID;
    if (!display && target) display = resolveTargetDisplay(*target);
    if (!display) display = m_observedDisplayID;
    std::optional<QString> resolvedUUID = uuid;
    if (!resolvedUUID && display) resolvedUUID = displayUUID(*display);
    const bool external = display && !isBuiltIn(*display);
    m_scheduler.post([self = QPointer(this), external] {
        if (self) self->m_shouldShowExternalDisplaySymbol.set(external);
    });
    level = clampLevel(level);
    if (display) {
        m_actualBrightnessByDisplayID.insert(*display, level);
        m_localBrightnessTargetByDisplayID.remove(*display);
    }
    updateBrightnessState(level);
    if (isAllowed()) {
        const double duration = m_settings.get(SettingsKeys::brightnessDuration);
        m_scheduler.post([self = QPointer(this), resolvedUUID, recentKeyPress, duration] {
            if (self) self->presentHUD(false, false, resolvedUUID, recentKeyPress, duration);
        });
    }
}

std::optional<float> BrightnessManager::localTarget(quint32 displayID) const
{
    const auto it = m_localBrightnessTargetByDisplayID.constFind(displayID);
    return it == m_localBrightnessTargetByDisplayID.constEnd() ? std::nullopt : std::optional<float>(*it);
}

std::optional<float> BrightnessManager::actualBrightness(quint32 displayID) const
{
    const auto it = m_actualBrightnessByDisplayID.constFind(displayID);
    return it == m_actualBrightnessByDisplayID.constEnd() ? std::nullopt : std::optional<float>(*it);
}

// Simulator

void installBrightnessSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetBrightness", "d", "", {"level"}, [](const QVariantList& args) -> QVariantList {
        const double level = args.value(0).toDouble();
        if (!(level >= 0 && level <= 1)) {
            SimulatorControl::fail(QStringLiteral("level: a number 0..1"));
            return {};
        }
        auto* displays = simulatedService<SimulatedDisplayBrightness, DisplayBrightness>("SetBrightness");
        if (!displays) return {};
        auto& screens = Platform::current().get<Screens>();
        auto screen = DisplayIdentification::builtIn(screens);
        if (!screen) screen = DisplayIdentification::mainDisplay(screens);
        if (!screen) {
            SimulatorControl::fail(QStringLiteral("no display"));
            return {};
        }
        displays->setDisplay(screen->uuid, float(level));
        return {};
    });
    control.addMethod("SetDisplayBrightness", "sdb", "", {"uuid", "level", "canChange"},
                      [](const QVariantList& args) -> QVariantList {
                          const double level = args.value(1).toDouble();
                          if (!(level >= 0 && level <= 1)) {
                              SimulatorControl::fail(QStringLiteral("level: a number 0..1"));
                              return {};
                          }
                          const QString uuid = args.value(0).toString();
                          if (!Platform::current().get<Screens>().screen(uuid)) {
                              SimulatorControl::fail(QStringLiteral("uuid: no such display"));
                              return {};
                          }
                          if (auto* displays = simulatedService<SimulatedDisplayBrightness, DisplayBrightness>("SetDisplayBrightness")) displays->setDisplay(uuid, float(level), args.value(2).toBool());
                          return {};
                      });
    control.addStateProvider("brightness", [] {
        auto& b = BrightnessManager::shared();
        auto& displays = Platform::current().get<DisplayBrightness>();
        QJsonArray list;
        for (const auto& s : Platform::current().get<Screens>().screens())
            list.append(QJsonObject{{"uuid", s.uuid},
                                    {"level", double(displays.brightness(s.displayID))},
                                    {"canChange", displays.canChangeBrightness(s.displayID)}});
        return QJsonValue(QJsonObject{{"current", b.currentBrightness()},
                                      {"externalSymbol", b.shouldShowExternalDisplaySymbol()},
                                      {"displays", list}});
    });
}
