#pragma once

#include <QDBusConnection>
#include <QJsonArray>
#include <QObject>

// Posts the helper's distributed notifications: the application's
// DistributedNotificationCenter signal on the session bus, which any process may
// listen to. Fire and forget.
class OutsideNotifications : public QObject {
    Q_OBJECT
public:
    static inline const QString lockScreenWidgetIsShown = QStringLiteral("com.pruvelkaston.Orvane.lockScreenWidgetIsShown");
    static inline const QString lockScreenWidgetIsHidden =
        QStringLiteral("com.pruvelkaston.Orvane.lockScreenWidgetIsHidden");

    explicit OutsideNotifications(QDBusConnection bus, QObject* parent = nullptr);

    void post(const QString& name, const QString& object = {});
    // What was posted, oldest first (the last 50): {name, object}.
    QJsonArray posted() const { return m_posted; }

signals:
    void didPost(const QString& name, const QString& object);

private:
    QDBusConnection m_bus;
    QJsonArray m_posted;
};
