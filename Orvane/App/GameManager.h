#pragma once

#include "Platform/Workspace/Workspace.h"

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class Scheduler;
class SettingsStore;

// Whether a game is the frontmost application, so the notch can step aside
// while the user plays. Watches activations only while hideWhileGaming is on.
class GameManager : public QObject {
    Q_OBJECT
public:
    // `refreshNotchVisibility` re-evaluates the screen observer and the notch's
    // visibility; shared() wires it to the real services.
    GameManager(SettingsStore& settings, Workspace& workspace, Scheduler& scheduler,
                std::function<void()> refreshNotchVisibility, QObject* parent = nullptr);
    static GameManager& shared();

    bool isGaming() const { return m_isGaming; }
    bool isObserving() const { return bool(m_frontmostApplicationObserver); }

    void updateMonitoring();
    bool isGame(const std::optional<RunningApplication>& application) const;
    void refreshNotchVisibility();

    const QSet<QString>& trackedGameBundleIdentifiers() const { return m_trackedGameBundleIdentifiers; }
    const QStringList& trackedGamePathFragments() const { return m_trackedGamePathFragments; }

private:
    void startMonitoring();
    void startObserving();
    void stopObserving();
    void handleApplicationActivation(const std::optional<RunningApplication>& application);
    void store(bool gaming);

    SettingsStore& m_settings;
    Workspace& m_workspace;
    Scheduler& m_scheduler;
    std::function<void()> m_refreshNotchVisibility;
    const QSet<QString> m_trackedGameBundleIdentifiers;
    const QStringList m_trackedGamePathFragments;
    QMetaObject::Connection m_frontmostApplicationObserver;
    bool m_isGaming = false;
};
