#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class HapticPerformer;
class Scheduler;
class SettingsStore;
class UpdateManager;

// The About pane's update check: busy while it runs, the update window when it
// finds a release, else half a second more of progress and one tick (with
// haptics on), also after a failed check (offline, or the service's error): the
// pane shows no error. The delayed reset may outlive the pane, so it holds the
// check weakly.
class AboutCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    static constexpr double resetDelay = 0.5;

    explicit AboutCheck(QObject* parent = nullptr);
    // `showUpdateWindow` opens the update window when one is offered.
    AboutCheck(UpdateManager& updates, SettingsStore& settings, Scheduler& scheduler, HapticPerformer& haptics,
               std::function<void()> showUpdateWindow, QObject* parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    // Ignored while a check runs.
    Q_INVOKABLE void run();

signals:
    void isLoadingChanged();

private:
    void setLoading(bool loading);
    void finished();

    UpdateManager& m_updates;
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    HapticPerformer& m_haptics;
    std::function<void()> m_showUpdateWindow;
    bool m_isLoading = false;
};
