#pragma once

#include <QDBusConnection>
#include <QObject>

class Scheduler;

// The application-level answers: closing the last window never quits, a second
// launch reopens the running instance, and termination tidies up the media keys.
class AppDelegate : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pruvelkaston.Orvane")
public:
    static constexpr const char* serviceName = "com.pruvelkaston.Orvane";
    static constexpr const char* objectPath = "/com/pruvelkaston/Orvane";

    explicit AppDelegate(Scheduler& scheduler, QObject* parent = nullptr);

    // Takes the application's name on the session bus. False when another
    // instance holds it; that instance has then been asked to reopen.
    bool claimSingleInstance(QDBusConnection bus = QDBusConnection::sessionBus());

    void applicationShouldTerminateAfterLastWindowClosed();
    void applicationShouldHandleReopen();
    void applicationWillTerminate();

public slots:
    // A second launch of the application hands over through this.
    Q_SCRIPTABLE void Reopen();

private:
    Scheduler& m_scheduler;
};
