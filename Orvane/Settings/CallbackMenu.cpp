#include "Orvane/Settings/CallbackMenu.h"

#include "Orvane/Settings/AppInfo.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>

CallbackMenuItem::CallbackMenuItem(const QString& title, std::function<void()> callback, QObject* parent)
    : QAction(title, parent)
    , m_callback(std::move(callback))
{
    connect(this, &QAction::triggered, this, [this] {
        if (m_callback) m_callback();
    });
}

CallbackMenu::CallbackMenu(std::function<void(CallbackMenu&)> willOpen, QWidget* parent)
    : QMenu(parent)
    , m_willOpen(std::move(willOpen))
{
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (m_willOpen) m_willOpen(*this);
    });
}

namespace MenuItems {

CallbackMenuItem* addCallbackItem(QMenu& menu, const QString& title, const QString& keyEquivalent,
                                  std::function<void()> callback)
{
    auto* item = new CallbackMenuItem(title, std::move(callback), &menu);
    if (!keyEquivalent.isEmpty())
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + keyEquivalent.left(1).toUpper()));
    item->setEnabled(true);
    item->setVisible(true);
    menu.addAction(item);
    return item;
}

CallbackMenuItem* addQuitItem(QMenu& menu, Scheduler& scheduler)
{
    menu.addSeparator();
    //: Menu item that ends the application; %1 is the application's name.
    const QString title = qtTrId("menu.quit").arg(AppInfo::name());
    return addCallbackItem(menu, title, QStringLiteral("q"), [&scheduler] {
        scheduler.post([] { QCoreApplication::quit(); });
    });
}

CallbackMenuItem* addQuitItem(QMenu& menu) { return addQuitItem(menu, Scheduler::main()); }

}
