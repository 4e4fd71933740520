#include "Orvane/App/ShellFixture.h"
#include "Orvane/SettingsWindow/AboutCheck.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Platform/Haptics/HapticPerformer.h"

#include <QSignalSpy>
#include <QTest>

// The About pane's check on virtual time, over a fetch the test answers.
class AboutCheckTest : public QObject {
    Q_OBJECT

    struct Harness : ShellFixture {
        UpdateManager updates{*settings, scheduler};
        RecordingHapticPerformer haptics;
        int windows = 0;
        QList<UpdateManager::FetchResult> pending;   // fetches not answered yet
        std::unique_ptr<AboutCheck> check;

        Harness()
        {
            updates.isNetworkSatisfied = true;
            updates.setRunningVersion("1.2.0");
            updates.setReleaseFetch([this](UpdateManager::FetchResult done) { pending.append(std::move(done)); });
            check = std::make_unique<AboutCheck>(updates, *settings, scheduler, haptics, [this] { ++windows; });
        }
        void answer(std::optional<UpdateManager::Release> release, const QString& error = {})
        {
            pending.takeFirst()(std::move(release), error);
            scheduler.runUntilIdle();
        }
    };

private slots:
    void findsAnUpdate()
    {
        Harness h;
        h.check->run();
        QVERIFY(h.check->isLoading());
        h.answer(UpdateManager::Release{"v1.3.0", "42"});
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::available);
        QCOMPARE(h.updates.targetRelease()->displayVersion(true), QStringLiteral("v1.3.0 (42)"));
        QCOMPARE(h.updates.targetRelease()->displayVersion(false), QStringLiteral("v1.3.0"));
        QCOMPARE(h.windows, 1);
        QVERIFY(!h.check->isLoading());
        h.scheduler.advance(1);
        QCOMPARE(h.haptics.performances.size(), 0);
    }

    // Whatever kept the check from finding an update (nothing newer, the service's
    // error, no network), the progress stays half a second longer and then ticks
    // once with haptics on.
    void withoutAnUpdateTicksAfterHalfASecond_data()
    {
        QTest::addColumn<bool>("haptics");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("error");
        for (bool haptics : {true, false}) {
            const char* h = haptics ? "haptics on" : "haptics off";
            QTest::addRow("nothing newer, %s", h) << haptics << true << QString();
            QTest::addRow("service error, %s", h) << haptics << true << QStringLiteral("The release feed answered 503.");
            QTest::addRow("offline, %s", h) << haptics << false << QString::fromLatin1(UpdateManager::offlineError);
        }
    }
    void withoutAnUpdateTicksAfterHalfASecond()
    {
        QFETCH(bool, haptics);
        QFETCH(bool, online);
        QFETCH(QString, error);
        Harness h;
        h.settings->set(SettingsKeys::enableHaptics, haptics);
        h.updates.isNetworkSatisfied = online;
        h.check->run();
        if (!online) {
            QVERIFY(h.pending.isEmpty());
            h.scheduler.runUntilIdle();
        } else if (!error.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Error fetching release: " + error));
            h.answer(std::nullopt, error);
        } else {
            h.answer(UpdateManager::Release{"1.2.0", std::nullopt});
            QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::unavailable);
        }
        QCOMPARE(h.updates.lastError(), error);
        QVERIFY(h.updates.updateState() != UpdateManager::UpdateAvailability::available);
        h.scheduler.advance(0.49);
        QVERIFY(h.check->isLoading());
        QCOMPARE(h.haptics.performances.size(), 0);
        h.scheduler.advance(0.01);
        QVERIFY(!h.check->isLoading());
        QCOMPARE(h.haptics.performances.size(), haptics ? 1 : 0);
        if (haptics) QVERIFY(h.haptics.performances.first().pattern == HapticPerformer::Pattern::generic);
        QCOMPARE(h.windows, 0);
    }

    // A failure's reason stands until the next check starts.
    void aNewCheckClearsTheReason()
    {
        Harness h;
        h.check->run();
        QTest::ignoreMessage(QtWarningMsg, "Error fetching release: The release feed answered 503.");
        h.answer(std::nullopt, QStringLiteral("The release feed answered 503."));
        h.scheduler.advance(0.5);
        h.updates.setReleaseFetch([](const UpdateManager::FetchResult& done) { done(std::nullopt, {}); });
        QSignalSpy cleared(&h.updates, &UpdateManager::lastErrorChanged);
        QTest::ignoreMessage(QtWarningMsg, "Error fetching release: ");
        h.check->run();
        QVERIFY(cleared.count() >= 1);
        h.scheduler.runUntilIdle();
        QCOMPARE(h.updates.lastError(), QString::fromLatin1(UpdateManager::noServiceError));
    }

    void theUnconfiguredServiceFails()
    {
        ShellFixture fixture;
        UpdateManager updates{*fixture.settings, fixture.scheduler};
        updates.isNetworkSatisfied = true;
        QTest::ignoreMessage(QtWarningMsg, "Error fetching release: No update service is configured.");
        bool done = false;
        updates.checkForUpdates([&done] { done = true; });
        fixture.scheduler.runUntilIdle();
        QVERIFY(done);
        QCOMPARE(updates.lastError(), QStringLiteral("No update service is configured."));
        QCOMPARE(updates.targetRelease(), std::nullopt);
    }

    void aPressWhileLoadingStartsNothing()
    {
        Harness h;
        h.check->run();
        h.check->run();
        QCOMPARE(h.pending.size(), 1);
        h.answer(UpdateManager::Release{"1.0", std::nullopt});
        h.check->run();
        QCOMPARE(h.pending.size(), 0);   // still loading during the half second
        h.scheduler.advance(0.5);
        h.check->run();
        QCOMPARE(h.pending.size(), 1);
    }

    void theResetOutlivesNoPane()
    {
        Harness h;
        h.check->run();
        h.answer(UpdateManager::Release{"1.0", std::nullopt});
        h.check.reset();   // the pane went away during the half second
        h.scheduler.advance(1);
        QCOMPARE(h.haptics.performances.size(), 0);
    }

    void aNewCheckClearsTheOfferedRelease()
    {
        Harness h;
        h.check->run();
        h.answer(UpdateManager::Release{"2.0", std::nullopt});
        QVERIFY(h.updates.targetRelease());
        h.updates.checkForUpdates();
        QCOMPARE(h.updates.targetRelease(), std::nullopt);
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::notChecked);
    }
};

QTEST_GUILESS_MAIN(AboutCheckTest)
#include "AboutCheckTest.moc"
