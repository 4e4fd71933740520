#pragma once

#include <QQuickWindow>

// The settings window. Its panes arrive with the settings subsystems; it
// already carries the application's commands in its menu bar.
class SettingsWindow : public QQuickWindow {
    Q_OBJECT
public:
    explicit SettingsWindow(QObject* commands);
    // Asked when the user closes the window; the close always proceeds.
    bool windowShouldClose();

protected:
    bool event(QEvent* event) override;
};
