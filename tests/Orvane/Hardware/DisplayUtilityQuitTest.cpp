// Quitting the application hands the display utility its own on-screen display back.
#include "Orvane/App/AppDelegate.h"
#include "Orvane/Hardware/MediaKeyManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/DisplayUtility/DisplayUtility.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Scheduler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class DisplayUtilityQuitTest : public QObject {
    Q_OBJECT
private slots:
    void quittingRestores()
    {
        Platform::reset(Platform::Mode::simulated);
        ManualScheduler scheduler;
        Scheduler::setMain(&scheduler);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("com.pruvelkaston.Orvane.json"));
        SettingsStore::setShared(&settings);
        // The setting is on and the utility already running before the manager is first asked for
        // below, so the case begins with a utility found at startup.
        settings.set(SettingsKeys::enableBrightness, true);
        static_cast<SimulatedWorkspace&>(Platform::current().get<Workspace>())
            .launch({512, QString::fromLatin1(DisplayUtility::bundleIdentifier), {}, {}});

        MediaKeyManager& keys = MediaKeyManager::shared();
        scheduler.runUntilIdle();
        // Preconditions: unless the take-over is in force, quitting would have nothing to hand
        // back.
        QVERIFY(keys.isBetterDisplayRunning);
        QVERIFY(keys.isUsingBetterDisplayBrightness);

        AppDelegate delegate(scheduler);
        // Called directly, and the scheduler does not run afterwards, so the hand-back has to be
        // complete when this returns; work left in a queue would come too late for a quitting
        // application.
        delegate.applicationWillTerminate();
        QVERIFY(!keys.isUsingBetterDisplayBrightness);
        QVERIFY(!keys.isBetterDisplayNotificationObservationEnabled);
        // The last request must be the restoring one: both of the utility's displays on, its
        // notifications to us off.
        const QString last = static_cast<SimulatedDisplayUtility&>(Platform::current().get<DisplayUtility>()).requests().last();
        QCOMPARE(QJsonDocument::fromJson(last.toUtf8()).object().value("parameters").toObject(),
                 (QJsonObject{{"osdShowBasic", "on"}, {"osdShowCustom", "on"}, {"osdIntegrationNotification", "off"}}));
        // The store is a local object, so the shared pointer must not outlive it.
        SettingsStore::setShared(nullptr);
    }
};

QTEST_GUILESS_MAIN(DisplayUtilityQuitTest)
#include "DisplayUtilityQuitTest.moc"
