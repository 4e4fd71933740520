#include "Orvane/LockScreen/LockController.h"

#include "Orvane/LockScreen/LockPanel.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Spaces/WindowSpaces.h"

LockController::LockController(Screens& screens, WindowSpaces& spaces, QObject* parent)
    : QObject(parent), m_screens(screens), m_space(spaceLevel, spaces)
{
}

LockController::~LockController() { hide(); }

LockController& LockController::shared()
{
    static auto* controller =
        new LockController(Platform::current().get<Screens>(), Platform::current().get<WindowSpaces>());
    return *controller;
}

void LockController::show()
{
    const auto main = m_screens.mainScreen();
    if (!main) return;
    hide();
    auto panel = std::make_unique<LockPanel>(main->frame.size());
    panel->setGeometry(m_screens.toQt(main->frame));
    panel->show();
    panel->setGeometry(m_screens.toQt(main->frame));
    m_panel = std::move(panel);
    QSet<QWindow*> windows = m_space.windows();
    windows.insert(m_panel.get());
    m_space.setWindows(windows);
}

void LockController::hide()
{
    if (!m_panel) return;
    removeFromSpace(m_panel.get());
    m_panel->hide();
    m_panel.reset();
}

void LockController::reposition(const ScreenInfo& screen, QWindow* window)
{
    QWindow* target = window ? window : m_panel.get();
    if (!target) return;
    target->setGeometry(m_screens.toQt(screen.frame));
    if (target == m_panel.get()) m_panel->setLockScreenSize(screen.frame.size());
}

void LockController::removeFromSpace(QWindow* window)
{
    if (!window) return;
    QSet<QWindow*> windows = m_space.windows();
    windows.remove(window);
    m_space.setWindows(windows);
}
