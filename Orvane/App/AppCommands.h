#pragma once

#include <QObject>
#include <QString>

class Scheduler;
class SettingsStore;
class ShellServices;
class UrlOpener;

// The application's commands (About, Settings, Reset Permissions, Reset
// Onboarding, Send Feedback). With no menu bar on this desktop they live in
// the settings window's menu.
class AppCommands : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString aboutTitle READ aboutTitle CONSTANT)
    Q_PROPERTY(QString settingsTitle READ settingsTitle CONSTANT)
    Q_PROPERTY(QString sendFeedbackTitle READ sendFeedbackTitle CONSTANT)
    Q_PROPERTY(bool showsSettings READ showsSettings NOTIFY showsSettingsChanged)
public:
    static constexpr const char* supportAddress = "support@pruvelkaston.com";

    AppCommands(SettingsStore& settings, Scheduler& scheduler, UrlOpener& urls, QObject* parent = nullptr);
    static AppCommands& shared();

    QString aboutTitle() const;
    QString settingsTitle() const;
    QString sendFeedbackTitle() const;
    // No Settings command while onboarding runs.
    bool showsSettings() const;

    Q_INVOKABLE void about();
    Q_INVOKABLE void settings();
    Q_INVOKABLE void resetPermissions();
    Q_INVOKABLE void resetOnboarding();
    Q_INVOKABLE void sendFeedback();

signals:
    void showsSettingsChanged();

private:
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    UrlOpener& m_urls;
};
