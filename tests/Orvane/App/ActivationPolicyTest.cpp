#include "ShellFixture.h"

#include "Orvane/App/ActivationPolicy.h"
#include "Orvane/App/AppDelegate.h"
#include "Orvane/App/ModalControllers.h"
#include "Orvane/App/SettingsController.h"
#include "Orvane/SettingsWindow/SettingsWindow.h"
#include "Platform/Permissions/Applications.h"

#include <QTest>

class ActivationPolicyTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheHeldWindows()
    {
        ShellFixture f;
        f.settings->set(SettingsKeys::isFirstLaunch, false);
        auto& policy = ActivationPolicy::shared();
        policy.setPolicy(ActivationPolicy::Policy::prohibited);
        ActivationPolicy::setActivationPolicyIfNeeded();
        QCOMPARE(policy.policy(), ActivationPolicy::Policy::prohibited);   // nothing held: left alone

        auto& settings = SettingsController::shared();
        settings.open();
        settings.open();   // one window
        QVERIFY(settings.windowController());
        QCOMPARE(policy.policy(), ActivationPolicy::Policy::regular);
        f.scheduler.runUntilIdle();

        // Reopening while a window is open changes nothing.
        AppDelegate delegate(f.scheduler);
        const int changes = policy.changes();
        delegate.applicationShouldHandleReopen();
        f.scheduler.runUntilIdle();
        QCOMPARE(policy.changes(), changes);

        settings.close();
        QVERIFY(!settings.windowController());
        QCOMPARE(policy.policy(), ActivationPolicy::Policy::accessory);
        f.scheduler.runUntilIdle();   // the window's own close check queues one more close

        // The last window closing: the rule runs 0.15 s later.
        UpdateController::shared().show();
        QCOMPARE(policy.policy(), ActivationPolicy::Policy::regular);
        policy.setPolicy(ActivationPolicy::Policy::accessory);
        delegate.applicationShouldTerminateAfterLastWindowClosed();
        f.scheduler.advance(0.1);
        QCOMPARE(policy.policy(), ActivationPolicy::Policy::accessory);
        f.scheduler.advance(0.05);
        QCOMPARE(policy.policy(), ActivationPolicy::Policy::regular);   // the update window is still held
        UpdateController::shared().close(UpdateController::shared().windowController());
        QCOMPARE(policy.policy(), ActivationPolicy::Policy::accessory);

        // Reopening as an accessory opens the settings window.
        delegate.applicationShouldHandleReopen();
        f.scheduler.runUntilIdle();
        QVERIFY(settings.windowController());
        settings.close();
    }

    void settingsTabRules()
    {
        ShellFixture f;
        SettingsController settings(*f.settings, f.get<Applications>(), f.scheduler, [] { return false; });
        settings.setCurrentTab(SettingsTab::fileTray);
        QCOMPARE(settings.effectiveTab(), SettingsTab::general);
        settings.setCurrentTab(SettingsTab::battery);   // the simulated machine has no internal battery
        QCOMPARE(settings.effectiveTab(), SettingsTab::general);
        settings.setCurrentTab(SettingsTab::sound);
        QCOMPARE(settings.effectiveTab(), SettingsTab::sound);
        // During onboarding no window is made.
        f.settings->set(SettingsKeys::isFirstLaunch, true);
        settings.open();
        QVERIFY(!settings.windowController());
    }
};

QTEST_MAIN(ActivationPolicyTest)
#include "ActivationPolicyTest.moc"
