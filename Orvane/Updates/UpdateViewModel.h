#pragma once

#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QQmlEngine>

#include <functional>

class HapticPerformer;
class Scheduler;
class SettingsStore;
class UpdateManager;

// The update window's own state: installing (the bar replaces the label) and
// the compact restart layout. Install runs the manager's preparation, then
// after a one-second pause either turns to the restart layout (with a haptic
// tap and a shorter window) or back to the offer.
class UpdateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* manager READ managerObject CONSTANT)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY isInstallingChanged)
    Q_PROPERTY(bool showsRestartState READ showsRestartState NOTIFY showsRestartStateChanged)
    Q_PROPERTY(bool earlyBirdUpdates READ earlyBirdUpdates NOTIFY earlyBirdUpdatesChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY earlyBirdUpdatesChanged)
    Q_PROPERTY(QString restartTitle READ restartTitle CONSTANT)
    // Whether each change-log card, by index, shows its notes.
    Q_PROPERTY(QVariantList expanded READ expandedValue NOTIFY expandedChanged)
public:
    static constexpr double pause = 1.0;
    static constexpr double offerHeight = 560;
    static constexpr double restartHeight = 312;

    struct Services {
        UpdateManager& manager;
        SettingsStore& settings;
        Scheduler& scheduler;
        HapticPerformer& haptics;
        std::function<void(double)> resizeWindow;   // only while the window is open
        std::function<void()> closeWindow;
    };
    explicit UpdateViewModel(QObject* parent = nullptr);
    UpdateViewModel(Services services, QObject* parent = nullptr);
    ~UpdateViewModel() override;

    UpdateManager* manager() const { return &m_services.manager; }
    QObject* managerObject() const;
    bool isInstalling() const { return m_isInstalling; }
    bool showsRestartState() const { return m_showsRestartState; }
    bool earlyBirdUpdates() const;
    QString currentVersion() const;
    QString restartTitle() const;

    // The main button: Install in the offer, Restart in the restart layout.
    Q_INVOKABLE void mainAction();
    Q_INVOKABLE void install();
    Q_INVOKABLE void restart();
    Q_INVOKABLE void remindLater();
    Q_INVOKABLE void toggleExpanded(int index);
    // The two layout flags, also set directly by view tests.
    void setInstalling(bool installing);
    void setShowsRestartState(bool shows);
    const QList<bool>& expanded() const { return m_expanded; }
    // The view model of the open update window, if any.
    static UpdateViewModel* current();

signals:
    void isInstallingChanged();
    void showsRestartStateChanged();
    void earlyBirdUpdatesChanged();
    void expandedChanged();

private:
    void updateStateChanged();
    void changelogChanged();
    QVariantList expandedValue() const;

    Services m_services;
    bool m_isInstalling = false;
    bool m_showsRestartState = false;
    TaskHandle m_pause;
    QList<bool> m_expanded;
};
