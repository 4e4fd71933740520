#pragma once

#include "Platform/Platform.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <memory>

#include <QMenu>
class QSystemTrayIcon;

// The application's item in the system tray, with its menu.
class StatusTray : public QObject {
    Q_OBJECT
public:
    virtual void setMenu(QMenu* menu) = 0;
    virtual QMenu* menu() const = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // False when the desktop shows no tray; reopening the application is then the way in.
    virtual bool isAvailable() const = 0;

    static std::unique_ptr<StatusTray> create(Platform::Mode mode);
};

class SimulatedStatusTray final : public StatusTray {
    Q_OBJECT
public:
    void setMenu(QMenu* menu) override { m_menu = menu; }
    QMenu* menu() const override { return m_menu; }
    void setIcon(const QIcon& icon) override { m_icon = icon; }
    void setToolTip(const QString& text) override { m_toolTip = text; }
    void setVisible(bool visible) override { m_visible = visible; }
    bool isVisible() const override { return m_visible; }
    bool isAvailable() const override { return true; }
    QString toolTip() const { return m_toolTip; }

private:
    QPointer<QMenu> m_menu;
    QIcon m_icon;
    QString m_toolTip;
    bool m_visible = false;
};

class SystemStatusTray final : public StatusTray {
    Q_OBJECT
public:
    SystemStatusTray();
    ~SystemStatusTray() override;
    void setMenu(QMenu* menu) override;
    QMenu* menu() const override { return m_menu; }
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    bool isAvailable() const override;

private:
    QSystemTrayIcon* m_icon;
    QPointer<QMenu> m_menu;
};
