#include "Orvane/SettingsWindow/SettingsWindow.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/App/SettingsController.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcSettingsWindow, "com.pruvelkaston.Orvane.SettingsWindow")

SettingsWindow::SettingsWindow(QObject* commands)
{
    setFlags(Qt::Window);
    resize(720, 480);
    QQmlComponent component(&AppEngine::qml(), QUrl(QStringLiteral("qrc:/Orvane/SettingsWindow/SettingsWindowView.qml")));
    QObject* made = component.createWithInitialProperties({{"commands", QVariant::fromValue(commands)}});
    auto* content = qobject_cast<QQuickItem*>(made);
    if (!content) {
        qCWarning(lcSettingsWindow) << "Cannot build the settings window:" << component.errorString();
        delete made;
        return;
    }
    content->setParentItem(contentItem());
    content->setParent(this);
    content->setSize(size());
    connect(this, &QWindow::widthChanged, content, [content](int w) { content->setWidth(w); });
    connect(this, &QWindow::heightChanged, content, [content](int h) { content->setHeight(h); });
}

bool SettingsWindow::windowShouldClose()
{
    auto& controller = SettingsController::shared();
    if (controller.windowController()) {
        // The next opening starts on the General tab.
        controller.setCurrentTab(SettingsTab::general);
        Scheduler::main().post([] { SettingsController::shared().close(); });
    }
    return true;
}

bool SettingsWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Close) windowShouldClose();
    return QQuickWindow::event(event);
}
