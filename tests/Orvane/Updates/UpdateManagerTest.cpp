/*
 * Drives an UpdateManager whose release fetch is a lambda that answers at once from a field of the
 * harness. A test sets the offered release, starts a check or the schedule, and runs the fixture's
 * scheduler before it reads the verdict. The six-hour interval is crossed by advancing that
 * scheduler, and the harness's counters show how often the manager fetched and how often it opened
 * its window.
 */
#include "Orvane/App/ShellFixture.h"
#include "Orvane/Updates/UpdateManager.h"

#include <QSignalSpy>
#include <QTest>

// The manager's verdicts and its schedule, over a fetch the test answers, on virtual time.
class UpdateManagerTest : public QObject {
    Q_OBJECT

    struct Harness : ShellFixture {
        // Built from members of the ShellFixture base, which C++ constructs before this member and
        // destroys after it. The lambdas set in the constructor capture this, so a Harness has to
        // stay where it was built.
        UpdateManager updates{*settings, scheduler};
        // Empty makes the fetch below fail with "unreachable"; a test that wants a verdict must
        // fill it first.
        std::optional<UpdateManager::Release> offered;
        int fetches = 0;
        int windows = 0;
        bool fullscreen = false;
        QVersionNumber system{15, 4};

        Harness()
        {
            // Without this flag a check ends with the offline error and does not reach the fetch,
            // as offlineChecksAskNothing shows.
            updates.isNetworkSatisfied = true;
            // Each table row is judged against 1.4.0 (200): 1.4.0 (210) is the same version with a
            // later build, and build 150 is an earlier one.
            updates.setRunningVersion(QStringLiteral("1.4.0"));
            updates.setRunningBuild(QStringLiteral("200"));
            // The lambdas read the harness's fields when they are called, so a test can change
            // them between two checks.
            updates.setSystemVersion([this] { return system; });
            updates.setFullscreenProbe([this] { return fullscreen; });
            updates.setWindowOpener([this] { ++windows; });
            updates.setReleaseFetch([this](const UpdateManager::FetchResult& done) {
                ++fetches;
                done(offered, offered ? QString() : QStringLiteral("unreachable"));
            });
        }
    };

private slots:
    void judgesReleases_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("build");   // "" : none
        QTest::addColumn<bool>("earlyBird");
        QTest::addColumn<QString>("minimum");   // "" : none
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("published");   // display version with build, when available
        // The tag 1.3.9 is older than 1.4.0, so only the name's build 210 could make this an
        // update, and that counts only with early-bird on.
        QTest::newRow("same version, early-bird off") << "1.3.9" << "Orvane v1.4.0 (210)" << "" << false << "" << false << "";
        QTest::newRow("same version, later build") << "1.3.9" << "Orvane v1.4.0 (210)" << "" << true << "" << true << "1.4.0 (210)";
        // The release's own build 150 is used instead of the name's 210, and 150 is below the
        // running 200.
        QTest::newRow("own build wins over the name's") << "1.3.9" << "Orvane v1.4.0 (210)" << "150" << true << "" << false << "";
        // 10 is greater than 4 as a number, while plain text order would put "1.10.0" before
        // "1.4.0".
        QTest::newRow("numeric order") << "1.10.0" << "" << "" << false << "" << true << "1.10.0";
        QTest::newRow("older") << "1.3.99" << "" << "" << false << "" << false << "";
        // 9.0 is far newer than 1.4.0, so in this row and the next two the minimum alone decides,
        // against system 15.4.
        QTest::newRow("system too old") << "9.0" << "" << "" << false << "26.0" << false << "";
        QTest::newRow("system new enough") << "9.0" << "" << "" << false << "15" << true << "9.0";
        // Reading just the leading 15 would let system 15.4 pass; an unreadable minimum must
        // refuse the release instead.
        QTest::newRow("a minimum it cannot read") << "9.0" << "" << "" << false << "15a" << false << "";
        // The v in "Orvane" is not followed by a number, so the name gives no version and the
        // older tag 1.0 decides.
        QTest::newRow("the v of the product name") << "1.0" << "Orvane (9)" << "" << false << "" << false << "";
    }
    void judgesReleases()
    {
        QFETCH(QString, tag);
        QFETCH(QString, name);
        QFETCH(QString, build);
        QFETCH(bool, earlyBird);
        QFETCH(QString, minimum);
        QFETCH(bool, available);
        QFETCH(QString, published);
        Harness h;
        h.settings->set(SettingsKeys::earlyBirdUpdates, earlyBird);
        UpdateManager::Release release{tag, build.isEmpty() ? std::nullopt : std::optional(build)};
        release.name = name;
        if (!minimum.isEmpty()) release.minimum_system_version = minimum;
        // One changelog entry is expected from these two sections: the blank item is dropped from
        // the first, and the second yields nothing because its marker "?" is not a known one.
        release.sections = {{QString::fromUtf8("\u2728"), {"A", " "}}, {"?", {"B"}}};
        h.offered = release;
        h.updates.checkForUpdates();
        h.scheduler.runUntilIdle();
        QCOMPARE(h.updates.updateState(), available ? UpdateManager::UpdateAvailability::available
                                                    : UpdateManager::UpdateAvailability::unavailable);
        QCOMPARE(h.updates.targetRelease().has_value(), available);
        if (available) {
            QCOMPARE(h.updates.targetRelease()->displayVersion(true), published);
            QCOMPARE(h.updates.changelog().size(), 1);
            QCOMPARE(h.updates.targetUpdateChannel(),
                     earlyBird ? UpdateManager::UpdateChannel::beta : UpdateManager::UpdateChannel::stable);
        } else {
            QCOMPARE(h.updates.changelog().size(), 0);
        }
    }

    void offlineChecksAskNothing()
    {
        Harness h;
        h.updates.isNetworkSatisfied = false;
        h.updates.checkForUpdates();
        // The verdict is read without running the scheduler, so an offline check has to finish
        // inside the call.
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::unavailable);
        QCOMPARE(h.updates.lastError(), QString::fromLatin1(UpdateManager::offlineError));
        h.updates.scheduleUpdateChecks();
        h.scheduler.advance(UpdateManager::checkInterval * 2);
        // Scheduling while offline takes the earlier verdict back to notChecked and keeps no
        // timer.
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::notChecked);
        QVERIFY(!h.updates.hasCheckTimer());
        QCOMPARE(h.fetches, 0);
    }

    void checksEverySixHours()
    {
        Harness h;
        h.offered = UpdateManager::Release{"1.0", std::nullopt};
        h.updates.scheduleUpdateChecks();
        // The first check comes as soon as the schedule starts, without waiting for an interval.
        h.scheduler.runUntilIdle();
        QCOMPARE(h.fetches, 1);
        // One second short of the interval must not fetch; the next second must.
        h.scheduler.advance(UpdateManager::checkInterval - 1);
        QCOMPARE(h.fetches, 1);
        h.scheduler.advance(1);
        QCOMPARE(h.fetches, 2);
        h.scheduler.advance(UpdateManager::checkInterval);
        QCOMPARE(h.fetches, 3);
        // Automatic checks off: the timer goes, the verdict stays.
        h.settings->set(SettingsKeys::automaticallyCheckForUpdates, false);
        h.updates.scheduleUpdateChecks();
        QVERIFY(!h.updates.hasCheckTimer());
        h.scheduler.advance(UpdateManager::checkInterval * 3);
        QCOMPARE(h.fetches, 3);
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::unavailable);
    }

    void anAutomaticFindOpensTheWindowUnlessFullScreen()
    {
        Harness h;
        h.offered = UpdateManager::Release{"2.0", std::nullopt};
        h.fullscreen = true;
        h.updates.scheduleUpdateChecks();
        h.scheduler.runUntilIdle();
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::available);
        // The release is found and held, but no window opens over a full-screen one.
        QCOMPARE(h.windows, 0);
        h.fullscreen = false;
        // The next scheduled check finds the same release again and now opens the window.
        h.scheduler.advance(UpdateManager::checkInterval);
        QCOMPARE(h.windows, 1);
    }

    void aFailedCheckIsNotUpToDate()
    {
        Harness h;
        // Nothing is offered, so the fetch fails. QTest also fails the test if an expected message
        // does not arrive.
        QTest::ignoreMessage(QtWarningMsg, "Error fetching release: unreachable");
        h.updates.checkForUpdates();
        h.scheduler.runUntilIdle();
        // A failed fetch says nothing about the version, so the state must not become unavailable,
        // which would read as up to date.
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::notChecked);
        QCOMPARE(h.updates.lastError(), QStringLiteral("unreachable"));
    }

    void theStateNotifiesOnlyOnChangeAndNeverOffersNothing()
    {
        Harness h;
        QSignalSpy changes(&h.updates, &UpdateManager::updateStateChanged);
        h.updates.setUpdateState(UpdateManager::UpdateAvailability::notChecked);
        QCOMPARE(changes.count(), 0);
        QTest::ignoreMessage(QtWarningMsg, "No release is held; the update state stays as it is");
        // With no release held this call is refused and sends no signal, so the count of 1 below
        // comes from the change to unavailable.
        h.updates.setUpdateState(UpdateManager::UpdateAvailability::available);
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::notChecked);
        h.updates.setUpdateState(UpdateManager::UpdateAvailability::unavailable);
        QCOMPARE(changes.count(), 1);
    }

    void resetClearsTheOffer()
    {
        Harness h;
        h.offered = UpdateManager::Release{"2.0", std::nullopt};
        h.updates.checkForUpdates();
        h.scheduler.runUntilIdle();
        h.updates.resetUpdateState();
        // A reset ends in unavailable, not in the initial notChecked.
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::unavailable);
        QCOMPARE(h.updates.targetRelease(), std::nullopt);
        QCOMPARE(h.updates.changelog().size(), 0);
    }
};

QTEST_GUILESS_MAIN(UpdateManagerTest)
#include "UpdateManagerTest.moc"
