#include "Platform/Tray/StatusTray.h"

#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcTray, "com.pruvelkaston.Orvane.StatusTray")

std::unique_ptr<StatusTray> StatusTray::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedStatusTray>();
    return std::make_unique<SystemStatusTray>();
}

SystemStatusTray::SystemStatusTray() : m_icon(new QSystemTrayIcon)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCInfo(lcTray) << "The desktop shows no system tray; open Orvane again to reach its settings";
}

SystemStatusTray::~SystemStatusTray() { delete m_icon; }

void SystemStatusTray::setMenu(QMenu* menu)
{
    m_menu = menu;
    m_icon->setContextMenu(menu);
}

void SystemStatusTray::setIcon(const QIcon& icon) { m_icon->setIcon(icon); }
void SystemStatusTray::setToolTip(const QString& text) { m_icon->setToolTip(text); }
void SystemStatusTray::setVisible(bool visible) { m_icon->setVisible(visible); }
bool SystemStatusTray::isVisible() const { return m_icon->isVisible(); }
bool SystemStatusTray::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
