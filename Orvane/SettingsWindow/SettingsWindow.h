#pragma once

#include <QQuickWindow>

class QQmlEngine;

// The settings window: an ordinary titled window with the window manager's
// title bar and close button, no minimise or maximise, fixed to the size of its
// view (the sidebar, a divider and the pane area, at least 621 high, under the
// application's menu commands). It stays transparent until orderFrontRegardless
// and centres itself once made. Its views live in an engine of their own, which
// goes after the window: the types the panes compiled and the script objects
// they made are given back with it rather than kept for the process.
class SettingsWindow : public QQuickWindow {
    Q_OBJECT
public:
    explicit SettingsWindow(QObject* commands);
    ~SettingsWindow() override;
    // Orders the window in, then makes it opaque on the next turn.
    void orderFrontRegardless();
    // Asked when the user closes the window; the close always proceeds.
    bool windowShouldClose();
    QQuickItem* view() const { return m_view; }
    // Takes the view down now. Its lists hand the delegates they held to deferred
    // deletion, and some of those still refer to the window, so the window's own
    // deletion must be queued after this.
    void releaseView();

protected:
    bool event(QEvent* event) override;

private:
    QQmlEngine* m_engine = nullptr;
    QQuickItem* m_view = nullptr;
};
