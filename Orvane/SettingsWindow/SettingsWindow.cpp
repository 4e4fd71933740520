#include "Orvane/SettingsWindow/SettingsWindow.h"

#include "Orvane/App/AppEngine.h"
#include "Orvane/App/SettingsController.h"
#include "Orvane/App/SlicedIncubationController.h"
#include "Orvane/UI/Containers/ModalWindow.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>

#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcSettingsWindow, "com.pruvelkaston.Orvane.SettingsWindow")

SettingsWindow::SettingsWindow(QObject* commands)
    : m_engine(AppEngine::create())
{
    // Titled and closable; neither resizable nor minimisable.
    setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A pane other than the first is built a slice at a time between events. Where time
    // is moved by hand (the simulator's virtual clock) it is built at once, as slices of
    // real time would not follow that clock.
    const bool inSlices = !dynamic_cast<ManualScheduler*>(&Scheduler::main());
    if (inSlices) SlicedIncubationController::installOn(*m_engine);
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Orvane/SettingsWindow/SettingsWindowView.qml")));
    QObject* made = component.createWithInitialProperties({{"commands", QVariant::fromValue(commands)},
                                                           {"sectionSpacing", 16.0},
                                                           {"buildsPanesInSlices", inSlices}});
    m_view = qobject_cast<QQuickItem*>(made);
    if (!m_view) {
        qCWarning(lcSettingsWindow) << "Cannot build the settings window:" << component.errorString();
        delete made;
        resize(620, 621);
        return;
    }
    m_view->setParentItem(contentItem());
    m_view->setParent(this);
    // The view's own size, not whatever the window manager offers.
    const QSize size(int(std::ceil(m_view->implicitWidth())), int(std::ceil(m_view->implicitHeight())));
    m_view->setSize(size);
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    setOpacity(0);
    centerWindowOnMainActor(this);
}

SettingsWindow::~SettingsWindow()
{
    releaseView();
    // After the items the view handed to deferred deletion, which still belong to it.
    m_engine->deleteLater();
}

void SettingsWindow::releaseView()
{
    if (!m_view) return;
    // The view leaves the scene and goes while the window is whole: its items still
    // reach their window as they are torn down (a hovered mouse area asks it where the
    // pointer is). Left to the child list, they would go after the window's own part.
    m_view->setParentItem(nullptr);
    delete std::exchange(m_view, nullptr);
}

void SettingsWindow::orderFrontRegardless()
{
    show();
    raise();
    Scheduler::main().post([self = QPointer(this)] {
        if (self) self->setOpacity(1.0);
    });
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
