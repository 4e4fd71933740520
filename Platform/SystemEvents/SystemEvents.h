#pragma once

#include "Platform/Platform.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;

// Changes of the system around the application that several models follow:
// the wall clock set, the time zone changed, the application activated, the
// locale changed, the displays put to sleep or woken. Sleep and wake of the
// machine itself are SessionEvents'.
class SystemEvents : public QObject {
    Q_OBJECT
public:
    static std::unique_ptr<SystemEvents> create(Platform::Mode mode);

    // The names the simulator posts, one for each signal below.
    static const QStringList& eventNames();

signals:
    void clockDidChange();
    void timeZoneDidChange();
    void didBecomeActive();
    void localeDidChange();
    void screensDidSleep();
    void screensDidWake();
};

class SimulatedSystemEvents final : public SystemEvents {
    Q_OBJECT
public:
    // Emits the signal of that name; false for a name that is not one of eventNames().
    bool post(const QString& name);
};

// The native source: the application's activation from Qt; the clock and time
// zone from the kernel and timedated. The locale and the displays' sleep have
// no signal on Linux and stay silent.
class NativeSystemEvents final : public SystemEvents {
    Q_OBJECT
public:
    // `localtime` is the zone file the C library reads (tests point it elsewhere).
    explicit NativeSystemEvents(QDBusConnection systemBus = QDBusConnection::systemBus(),
                                const QString& localtime = QStringLiteral("/etc/localtime"));
    ~NativeSystemEvents() override;

    // The zone the file names: its link's target, or its contents' digest when it is a copy.
    static QString zoneOf(const QString& localtime);

private slots:
    void timedatePropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void armClockWatch();
    void clockFired();
    void zoneMayHaveChanged(const QString& zone);

    QDBusConnection m_system;
    QString m_localtime;
    QString m_zone;
    int m_clockFd = -1;
    QSocketNotifier* m_clockNotifier = nullptr;
    QFileSystemWatcher* m_zoneWatcher = nullptr;
};
