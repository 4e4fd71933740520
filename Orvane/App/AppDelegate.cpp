#include "Orvane/App/AppDelegate.h"

#include "Orvane/App/ActivationPolicy.h"
#include "Orvane/App/SettingsController.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Runtime/Scheduler.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppDelegate, "com.pruvelkaston.Orvane.AppDelegate")

AppDelegate::AppDelegate(Scheduler& scheduler, QObject* parent) : QObject(parent), m_scheduler(scheduler)
{
    // qGuiApp is a plain cast: under a QCoreApplication
    // (tests without a display) it would name a QGuiApplication that is not there.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::lastWindowClosed, this, &AppDelegate::applicationShouldTerminateAfterLastWindowClosed);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

bool AppDelegate::claimSingleInstance(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        qCInfo(lcAppDelegate) << "No session bus: a second launch cannot hand over to this one";
        return true;
    }
    const auto claim = [this, &bus] {
        bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots);
        const auto reply = bus.interface()->registerService(QString::fromLatin1(serviceName),
                                                            QDBusConnectionInterface::DontQueueService,
                                                            QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) return true;
        bus.unregisterObject(QString::fromLatin1(objectPath));
        return false;
    };
    if (claim()) return true;
    const auto call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                                     QString::fromLatin1(serviceName), QStringLiteral("Reopen"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ErrorMessage) return false;
    // The holder ended between the claim and the call: this launch takes its place.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") && claim()) return true;
    qCWarning(lcAppDelegate) << "The running instance did not take the reopen:" << reply.errorName();
    return false;
}

void AppDelegate::Reopen() { applicationShouldHandleReopen(); }

void AppDelegate::applicationShouldTerminateAfterLastWindowClosed()
{
    // Closing windows never quits; shortly after, the application goes back to the tray.
    m_scheduler.after(0.15, [] { ActivationPolicy::setActivationPolicyIfNeeded(); });
}

void AppDelegate::applicationShouldHandleReopen()
{
    m_scheduler.post([] {
        if (ActivationPolicy::shared().policy() == ActivationPolicy::Policy::regular) return;
        SettingsController::shared().open();
    });
}

void AppDelegate::applicationWillTerminate()
{
    auto& keys = MediaKeyManager::shared();
    keys.stopBackgroundObservation();
    // The display utility shows its own on-screen displays again once we are gone.
    keys.sendBetterDisplayIntegrationRequest(true, true, false);
    keys.isUsingBetterDisplayBrightness = false;
}
