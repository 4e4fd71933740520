#pragma once

#include <QAction>
#include <QMenu>

#include <functional>

class Scheduler;

// A menu item that runs a closure when chosen. Nothing greys it out on its
// own; only its enabled flag decides. Made only with its callback.
class CallbackMenuItem : public QAction {
    Q_OBJECT
public:
    CallbackMenuItem(const QString& title, std::function<void()> callback, QObject* parent = nullptr);

    const std::function<void()>& callback() const { return m_callback; }
    void setCallback(std::function<void()> callback) { m_callback = std::move(callback); }

private:
    std::function<void()> m_callback;
};

// A menu that calls back just before it opens, so the callback can rebuild or
// update its items; the menu shows them as the callback leaves them.
class CallbackMenu : public QMenu {
    Q_OBJECT
public:
    explicit CallbackMenu(std::function<void(CallbackMenu&)> willOpen, QWidget* parent = nullptr);

    const std::function<void(CallbackMenu&)>& willOpenCallback() const { return m_willOpen; }

private:
    std::function<void(CallbackMenu&)> m_willOpen;
};

namespace MenuItems {
// Appends an enabled, visible item; `keyEquivalent` is one character shown
// with the command modifier, or empty for none. The caller may still set a
// check state, an icon or a font on the returned item.
CallbackMenuItem* addCallbackItem(QMenu& menu, const QString& title, const QString& keyEquivalent,
                                  std::function<void()> callback);
// Appends a separator and "Quit <name>" (q). Choosing it quits on the next turn
// of the main loop, so the menu has closed before termination begins.
CallbackMenuItem* addQuitItem(QMenu& menu, Scheduler& scheduler);
CallbackMenuItem* addQuitItem(QMenu& menu);
}
