#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>

class DistributedNotificationCenter;
class GameManager;
class LockManager;
class MissionControlManager;
class NotchController;
class Scheduler;
class Screens;
class SettingsStore;
class WindowSpaces;
struct ScreenInfo;

// The one screen observer: the full-screen state of the chosen display, the
// reactions to space, screen, Mission Control and lock-UI changes, and the two
// questions the notch coordinator asks of every notch on each visibility pass.
class ScreenManager : public QObject {
    Q_OBJECT
public:
    // What the observer drives in the notch subsystem and the brightness service.
    struct Actions {
        std::function<void()> updateVisibility;     // NotchCoordinator::updateVisibility
        std::function<void()> reloadDisplays;       // NotchCoordinator::reloadDisplays(false)
        std::function<void()> refreshBrightness;    // BrightnessManager::refresh(no display)
    };

    ScreenManager(SettingsStore& settings, Screens& screens, WindowSpaces& spaces,
                  DistributedNotificationCenter& distributed, LockManager& lock, GameManager& games,
                  MissionControlManager& missionControl, Scheduler& scheduler, Actions actions,
                  QObject* parent = nullptr);
    static ScreenManager& shared();

    bool isFullscreen() const { return m_isFullscreen; }
    // Recomputes isFullscreen for the display that showOnDisplay points at.
    void update();

    // The notch panels of this controller are to be hidden.
    bool shouldHideNotch(const NotchController& controller) const;
    // The live activity of this controller is to be set aside.
    bool shouldSuppressNotch(const NotchController& controller) const;

    // The same questions for a notch on `screen` (none: its display is gone).
    bool shouldHideNotch(const std::optional<ScreenInfo>& screen, bool hasNotch) const;
    bool shouldSuppressNotch(const std::optional<ScreenInfo>& screen, bool hasNotch) const;

    // What the two answers are made of.
    struct Conditions {
        bool hasNotch = false;            // N
        bool lockScreenActive = false;    // L
        bool isLocked = false;
        bool hasScreensaver = false;
        bool showOnScreenSaver = false;
        bool hideWhileInFullscreen = false;
        bool isFullscreenSpace = false;
        bool hideWhileGaming = false;
        bool isGaming = false;
        bool hideWhileInMissionControl = false;
        bool isMissionControlActive = false;
    };
    static bool shouldHide(const Conditions& c);
    static bool shouldSuppress(const Conditions& c);

    // Queues one visibility pass of the notch coordinator and returns at once.
    static void refreshNotches();

private:
    Conditions conditions(const ScreenInfo& screen, bool hasNotch) const;
    void handleScreenParametersChange();
    void handleRefreshingChange();

    SettingsStore& m_settings;
    Screens& m_screens;
    WindowSpaces& m_spaces;
    LockManager& m_lock;
    GameManager& m_games;
    MissionControlManager& m_missionControl;
    Scheduler& m_scheduler;
    Actions m_actions;
    bool m_isFullscreen = false;
};
