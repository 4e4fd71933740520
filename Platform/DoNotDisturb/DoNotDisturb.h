#pragma once

#include "Platform/Platform.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

typedef struct _GSettings GSettings;

// The desktop's do-not-disturb switch: banners held back while it is on.
// Natively GNOME's notification settings, else the notification server's
// Inhibited property; without either it stays unavailable.
class DoNotDisturb : public QObject {
    Q_OBJECT
public:
    static std::unique_ptr<DoNotDisturb> create(Platform::Mode mode);

    // A source answered: isOn() is the desktop's state, not a guess.
    virtual bool isAvailable() const = 0;
    virtual bool isOn() const = 0;

signals:
    // The first reading arrived (isAvailable() turned true).
    void availabilityChanged();
    // The switch changed after the first reading.
    void isOnChanged();
};

class SimulatedDoNotDisturb final : public DoNotDisturb {
    Q_OBJECT
public:
    bool isAvailable() const override { return true; }
    bool isOn() const override { return m_on; }
    void setOn(bool on);

private:
    bool m_on = false;
};

class NativeDoNotDisturb final : public DoNotDisturb {
    Q_OBJECT
public:
    static constexpr const char* gnomeSchema = "org.gnome.desktop.notifications";

    // `schema` is the GSettings schema to read (tests name a missing one to reach
    // the notification server); `bus` the session bus the server is on.
    explicit NativeDoNotDisturb(QDBusConnection bus = QDBusConnection::sessionBus(),
                                const QString& schema = QString::fromLatin1(gnomeSchema));
    ~NativeDoNotDisturb() override;

    bool isAvailable() const override { return m_available; }
    bool isOn() const override { return m_on; }

    // What the desktop's settings said (called from the GSettings signal).
    void readBanners();

private slots:
    void serverPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void followServer();
    void report(bool on);
    void unavailable(const QString& why);

    QDBusConnection m_bus;
    GSettings* m_settings = nullptr;
    unsigned long m_handler = 0;
    bool m_available = false;
    bool m_on = false;
};
