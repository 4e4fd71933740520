#include "Orvane/Notch/NotchCoordinator.h"

#include "Orvane/Effects/MaterialLuminanceAggregator.h"
#include "Orvane/Notch/NotchNeighbours.h"
#include "Orvane/Settings/DisplayIdentification.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Platform/Platform.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

#include <utility>

Q_LOGGING_CATEGORY(lcNotchCoordinator, "com.pruvelkaston.Orvane.NotchCoordinator")

NotchCoordinator::NotchCoordinator(Scheduler& scheduler, Screens& screens, SettingsStore& settings,
                                   NotchNeighbours& neighbours, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_screens(screens)
    , m_settings(settings)
    , m_neighbours(neighbours)
{
}

// Controllers are disabled by their owner before they go; at process end the
// windows simply close with them.
NotchCoordinator::~NotchCoordinator() = default;

namespace {
NotchCoordinator* g_sharedCoordinator = nullptr;
}

NotchCoordinator& NotchCoordinator::shared()
{
    if (!g_sharedCoordinator) {
        g_sharedCoordinator = new NotchCoordinator(Scheduler::main(), Platform::current().get<Screens>(),
                                                   SettingsStore::shared(), NotchNeighbours::shared());
        // It stands on the platform of the moment: a new platform gets a coordinator of
        // its own, and this one goes with its panels while the old services still stand.
        Platform::beforeNextReset([] { delete std::exchange(g_sharedCoordinator, nullptr); });
    }
    return *g_sharedCoordinator;
}

NotchCoordinator* NotchCoordinator::sharedIfMade() { return g_sharedCoordinator; }

bool NotchCoordinator::isScreenCaptureExclusionSupported() { return false; }

bool NotchCoordinator::hideFromScreenCapture() const { return m_settings.get(SettingsKeys::hideFromScreenCapture); }
DisplayType NotchCoordinator::showOnDisplay() const { return m_settings.get(SettingsKeys::showOnDisplay); }
std::optional<QString> NotchCoordinator::showOnDisplayUUID() const
{
    return m_settings.get(SettingsKeys::showOnDisplayUUID);
}

NotchEnvironment NotchCoordinator::environment() const
{
    return NotchEnvironment{m_scheduler, m_screens, m_settings, m_neighbours};
}

QMap<QString, NotchController*> NotchCoordinator::controllersByDisplayUUID() const
{
    QMap<QString, NotchController*> result;
    for (const auto& [uuid, controller] : m_controllers) result.insert(uuid, controller.get());
    return result;
}

QList<NotchController*> NotchCoordinator::registryControllers() const
{
    QList<NotchController*> result;
    for (const auto& entry : m_controllers) result.append(entry.second.get());
    return result;
}

// targets and lookups

QStringList NotchCoordinator::targetDisplayUUIDs() const
{
    const auto uuidOf = [](const std::optional<ScreenInfo>& screen) -> QStringList {
        if (!screen) return {};
        const auto uuid = DisplayIdentification::displayUUID(*screen);
        return uuid ? QStringList{*uuid} : QStringList{};
    };
    switch (showOnDisplay()) {
    case DisplayType::builtInDisplay: return uuidOf(DisplayIdentification::builtIn(m_screens));
    case DisplayType::mainScreen: return uuidOf(DisplayIdentification::mainDisplay(m_screens));
    case DisplayType::allDisplays: {
        QStringList list;
        for (const ScreenInfo& screen : m_screens.screens())
            if (const auto uuid = DisplayIdentification::displayUUID(screen)) list.append(*uuid);
        return list;
    }
    case DisplayType::specificDisplay: {
        // The stored string is the key, exactly as stored, once a screen answers to it.
        const auto chosen = showOnDisplayUUID();
        if (!chosen || !DisplayIdentification::screen(m_screens, chosen)) return {};
        return {*chosen};
    }
    }
    return {};
}

std::optional<QString> NotchCoordinator::resolvedDisplayUUID(const std::optional<QString>& displayUUID) const
{
    const QStringList targets = targetDisplayUUIDs();
    if (displayUUID && targets.contains(*displayUUID)) return displayUUID;
    if (targets.isEmpty()) return std::nullopt;
    return targets.first();
}

NotchController* NotchCoordinator::storedController(const QString& displayUUID) const
{
    const auto it = m_controllers.find(displayUUID);
    return it == m_controllers.end() ? nullptr : it->second.get();
}

NotchController* NotchCoordinator::makeController(const QString& displayUUID, bool detached)
{
    if (detached) {
        auto controller = std::make_unique<NotchController>(displayUUID, environment(), nullptr);
        NotchController* raw = controller.get();
        m_detached[displayUUID] = std::move(controller);
        return raw;
    }
    std::unique_ptr<NotchController> controller;
    if (const auto prepared = m_prepared.find(displayUUID); prepared != m_prepared.end()) {
        controller = std::move(prepared->second);
        m_prepared.erase(prepared);
    } else {
        controller = std::make_unique<NotchController>(displayUUID, environment(), this);
    }
    NotchController* raw = controller.get();
    raw->applySharingType(hideFromScreenCapture());
    m_controllers[displayUUID] = std::move(controller);
    emit controllersChanged();
    return raw;
}

NotchController* NotchCoordinator::controller(const std::optional<QString>& displayUUID, bool create)
{
    const auto resolved = resolvedDisplayUUID(displayUUID);
    if (!resolved) return nullptr;
    if (NotchController* existing = storedController(*resolved)) return existing;
    if (!create) return nullptr;
    if (!DisplayIdentification::screen(m_screens, resolved)) return nullptr;
    return makeController(*resolved, false);
}

QList<NotchController*> NotchCoordinator::controllers(bool create)
{
    QList<NotchController*> result;
    for (const QString& uuid : targetDisplayUUIDs()) {
        NotchController* found = create ? controller(uuid, true) : storedController(uuid);
        if (found) result.append(found);
    }
    return result;
}

QList<NotchController*> NotchCoordinator::existingTargetControllers() const
{
    QList<NotchController*> result;
    for (const QString& uuid : targetDisplayUUIDs())
        if (NotchController* found = storedController(uuid)) result.append(found);
    return result;
}

NotchController* NotchCoordinator::existingPrimaryController() const
{
    const auto primary = resolvedDisplayUUID(std::nullopt);
    return primary ? storedController(*primary) : nullptr;
}

NotchController* NotchCoordinator::primaryController()
{
    if (NotchController* found = controller(std::nullopt, true)) return found;
    // Without a target, a controller that only gives the caller state to draw from.
    QString uuid;
    if (const auto main = DisplayIdentification::mainDisplay(m_screens))
        uuid = DisplayIdentification::displayUUID(*main).value_or(QString());
    if (uuid.isEmpty()) {
        const auto all = m_screens.screens();
        if (!all.isEmpty()) uuid = DisplayIdentification::displayUUID(all.first()).value_or(QString());
    }
    if (uuid.isEmpty()) {
        // Reuse the one made up earlier rather than inventing a new display each call.
        if (!m_detached.empty()) return m_detached.begin()->second.get();
        uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }
    if (const auto it = m_detached.find(uuid); it != m_detached.end()) return it->second.get();
    return makeController(uuid, true);
}

// refresh

QSet<QString> NotchCoordinator::newTargetDisplayUUIDs() const
{
    QSet<QString> result;
    for (const QString& uuid : targetDisplayUUIDs())
        if (!storedController(uuid)) result.insert(uuid);
    return result;
}

void NotchCoordinator::pruneControllers()
{
    const QStringList targets = targetDisplayUUIDs();
    QStringList leaving;
    for (const auto& entry : m_controllers)
        if (!targets.contains(entry.first)) leaving.append(entry.first);
    for (const QString& uuid : leaving) {
        const auto it = m_controllers.find(uuid);
        if (it == m_controllers.end()) continue;
        it->second->disable(true);
        // The controller may be inside one of its own callbacks; it goes at the next turn.
        it->second.release()->deleteLater();
        m_controllers.erase(it);
    }
    if (!leaving.isEmpty()) {
        emit controllersChanged();
        refreshMediaKeyMonitoring();
    }
}

void NotchCoordinator::reloadDisplays(bool rebuildingWindows)
{
    LiveActivity onScreen = LiveActivity::none;
    for (NotchController* c : registryControllers()) {
        if (c->hasLiveActivity()) {
            onScreen = c->liveActivity();
            break;
        }
    }
    const QSet<QString> newTargets = newTargetDisplayUUIDs();
    pruneControllers();
    const QList<NotchController*> list = controllers(true);
    if (list.isEmpty()) {
        disableAll(true);
        return;
    }
    for (NotchController* c : list) c->reload(rebuildingWindows);
    carryOverLiveActivity(onScreen, newTargets);
    m_neighbours.updateScreenObserver();
    updateVisibility();
}

void NotchCoordinator::carryOverLiveActivity(LiveActivity activity, const QSet<QString>& newTargets)
{
    if (activity == LiveActivity::none || newTargets.isEmpty()) return;
    bool wanted = false;
    switch (activity) {
    case LiveActivity::isLocked: wanted = m_neighbours.isLockScreenActive(); break;
    case LiveActivity::isCalendar: wanted = m_neighbours.shouldShowUpcomingEventActivity(); break;
    case LiveActivity::isPlaying: wanted = m_neighbours.shouldShowNowPlaying(); break;
    case LiveActivity::isAdjusting:
    case LiveActivity::none: wanted = false; break;
    }
    if (!wanted) return;
    if (showOnDisplay() == DisplayType::allDisplays) {
        for (NotchController* c : controllers(false))
            if (newTargets.contains(c->displayUUID())) c->setLiveActivity(true, activity, true, std::nullopt, std::nullopt, {}, 0.35);
        return;
    }
    for (NotchController* c : registryControllers())
        if (c->hasLiveActivity()) return;
    setLiveActivity(true, activity, true, std::nullopt, std::nullopt, {}, 0.35);
}

void NotchCoordinator::refreshControllers()
{
    for (NotchController* c : controllers(true)) c->enable();
    // Prepared for a display that is no target any more.
    m_prepared.clear();
    m_neighbours.updateScreenObserver();
    updateVisibility();
    syncLiveActivities();
}

void NotchCoordinator::prepareControllers()
{
    for (const QString& uuid : targetDisplayUUIDs()) {
        if (storedController(uuid) || m_prepared.count(uuid)) continue;
        const auto screen = DisplayIdentification::screen(m_screens, uuid);
        if (!screen) continue;
        auto controller = std::make_unique<NotchController>(uuid, environment(), this);
        controller->prepareWindows(*screen);
        m_prepared[uuid] = std::move(controller);
    }
}

void NotchCoordinator::updateVisibility()
{
    for (NotchController* c : controllers(false)) {
        // Both questions are asked before anything changes.
        const bool hide = m_neighbours.shouldHideNotch(*c);
        const bool suppress = m_neighbours.shouldSuppressNotch(*c);

        if (hide != c->isHidden()) {
            c->setIsHidden(hide);
            const auto screen = c->screen();
            if (c->isEnabled() && screen) {
                c->showWindows(*screen);
                c->setHidden(hide, true);
            } else if (c->isEnabled()) {
                c->tearDownWindows();
            }
            c->refreshMediaKeyMonitoring();
        }

        // A notification keeps the live activity as it is.
        if (c->hasNotification()) continue;

        if (suppress) {
            if (c->hasLiveActivity()) {
                if (c->liveActivity() != LiveActivity::isLocked)
                    c->setHiddenLiveActivityForSpaceContext(c->liveActivity());
                c->hideLiveActivity(0.35, {});
            }
            continue;
        }

        const LiveActivity remembered = c->hiddenLiveActivityForSpaceContext();
        bool bringBack = false;
        switch (remembered) {
        case LiveActivity::none:
        case LiveActivity::isAdjusting: bringBack = false; break;
        case LiveActivity::isLocked: bringBack = m_neighbours.isLockScreenActive(); break;
        case LiveActivity::isCalendar: bringBack = m_neighbours.shouldShowUpcomingEventActivity(); break;
        case LiveActivity::isPlaying: bringBack = m_neighbours.shouldShowNowPlaying(); break;
        }
        if (!bringBack) continue;
        c->setHiddenLiveActivityForSpaceContext(LiveActivity::none);
        c->setLiveActivity(true, remembered, true, std::nullopt, std::nullopt, {}, 0.35);
    }
}

void NotchCoordinator::disableAll(bool immediately)
{
    for (NotchController* c : registryControllers()) c->disable(immediately);
    refreshMediaKeyMonitoring();
}

void NotchCoordinator::setHiddenFromScreenCapture(bool hidden)
{
    for (NotchController* c : registryControllers()) c->applySharingType(hidden);
}

void NotchCoordinator::resampleBackdropLuminance()
{
    // Old samples go at once; the new generation makes every reader sample again.
    for (NotchController* c : registryControllers()) {
        if (auto* aggregator = c->backdropLuminanceAggregator()) aggregator->removeAllSamples();
        c->setBackdropLumaGeneration(c->backdropLumaGeneration() + 1);
    }
}

void NotchCoordinator::refreshMediaKeyMonitoring()
{
    bool wanted = false;
    for (NotchController* c : existingTargetControllers()) wanted = wanted || c->needsMediaKeyMonitoring();
    if (wanted) m_neighbours.startMediaKeyMonitoring();
    else m_neighbours.stopMediaKeyMonitoring();
}
