/*
 * Runs the updater against a loopback HTTP server, with a token source and a helper that the test
 * controls, and checks the requests sent, the state and reason the manager ends in, and the files
 * left on disk. A test sets up the server's routes first; check() then fetches the release,
 * install() refreshes it and downloads and stages the archive, and installUpdate() hands the
 * staged path to the helper. Each step needs the state left by the one before it. Network traffic
 * is real, but timeouts are reached by advancing the harness's scheduler.
 */
#include "UpdateHarness.h"

#include "Orvane/Updates/UpdateFeed.h"
#include "Orvane/Settings/SettingsKeys.h"

#include <QFile>
#include <QMetaEnum>

#include <algorithm>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTest>

// The updater against a loopback update service: the feed's requests and
// answers, the verified download with its progress, and the hand-over.
class UpdateServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Feed

    void sendsTheClientHeaders_data()
    {
        QTest::addColumn<bool>("beta");
        QTest::addColumn<QString>("token");
        QTest::newRow("stable, no token") << false << "";
        QTest::newRow("stable, token") << false << "s3cret";
        QTest::newRow("beta") << true << "s3cret";
    }
    void sendsTheClientHeaders()
    {
        QFETCH(bool, beta);
        QFETCH(QString, token);
        UpdateHarness h;
        // The channel and the token are set before the check, because the request it sends must
        // already carry them.
        h.settings->set(SettingsKeys::earlyBirdUpdates, beta);
        if (!token.isEmpty()) h.tokens.result.token = token;
        // 0.9.0 is not newer than the running version, so the check ends in unavailable and leaves
        // no offer behind.
        h.serveFeed(h.feed("0.9.0"));
        QVERIFY(h.check());
        const auto requests = h.server.requestsFor("/updates/latest");
        QCOMPARE(requests.size(), 1);
        const auto& headers = requests[0].headers;
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(headers.value("accept"), QByteArray("application/json"));
        QCOMPARE(headers.value("x-app-version"), QByteArray(ORVANE_VERSION));
        QCOMPARE(headers.value("x-app-build"), QByteArray(ORVANE_BUILD));
        // Two dots mean that the system version is sent with three parts.
        QVERIFY(QByteArray(headers.value("x-macos-version")).count('.') == 2);
        // The stable channel is expressed by leaving the header out, not by naming it.
        QCOMPARE(headers.contains("x-channel"), beta);
        if (beta) QCOMPARE(headers.value("x-channel"), QByteArray("beta"));
        // value() gives an empty array for a header that was not sent, which is the expected
        // result without a token.
        QCOMPARE(headers.value("authorization"), token.isEmpty() ? QByteArray() : "Bearer " + token.toUtf8());
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::unavailable);
    }

    void classifiesAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");   // a prefix of the reason
        // A readable message in an error answer is shown as it stands; an error answer without
        // one, like the html below, falls back to the status text.
        QTest::newRow("404 with message") << 404 << QByteArray(R"({"message":"No such channel"})") << "No such channel";
        QTest::newRow("503 html") << 503 << QByteArray("<html>busy</html>") << "Update API request failed with status 503.";
        // 204 is a success status, so the answer goes on to the decoder and fails there for its
        // empty body.
        QTest::newRow("204 empty") << 204 << QByteArray() << "Could not read the update response: ";
        QTest::newRow("200 empty object") << 200 << QByteArray("{}") << "Could not read the update response: ";
        // The feed request treats a redirect as a failure, unlike the archive download, which
        // follows redirects up to a limit.
        QTest::newRow("redirect not followed") << 302 << QByteArray() << "Update API request failed with status 302.";
        // The body is blank as well as too long, and the reason must name the size, not the
        // content.
        QTest::newRow("over 1 MiB") << 200 << QByteArray(1024 * 1024 + 10, ' ')
                                    << "Could not read the update response: The response is larger than 1 MiB.";
    }
    void classifiesAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        UpdateHarness h;
        h.server.json("/updates/latest", status, body);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error fetching release: "));
        QVERIFY(h.check());
        QVERIFY2(h.updates->lastError().startsWith(error), qPrintable(h.updates->lastError()));
        // Whatever the service answered wrongly, the version remains unjudged: the state is
        // notChecked rather than unavailable, and no release is held.
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::notChecked);
        QCOMPARE(h.updates->targetRelease(), std::nullopt);
    }

    void aSilentServiceTimesOutAfterSixtySeconds()
    {
        UpdateHarness h;
        // The last flag makes the server accept the request and send no answer.
        h.server.route("/updates/latest", {200, {}, {}, false, true});
        bool finished = false;
        h.updates->checkForUpdates([&finished] { finished = true; });
        // The request travels over a real socket, so the test waits for its arrival before it
        // moves the scheduler's time.
        QVERIFY(h.runUntil([&] { return !h.server.requests.isEmpty(); }));
        // 59.5 seconds must leave the check open, and the further 0.5 completes the sixty and ends
        // it.
        h.scheduler.advance(59.5);
        QVERIFY(!finished);
        QTest::ignoreMessage(QtWarningMsg, "Error fetching release: The update service did not answer in time.");
        h.scheduler.advance(0.5);
        QVERIFY(finished);
        QCOMPARE(h.updates->lastError(), QString::fromLatin1(UpdateFeed::timeoutText));
    }

    void aSelfSignedCertificateIsRefused()
    {
        UpdateHarness h;
        const QString cert = h.folder.filePath("cert.pem"), keyFile = h.folder.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                  "-keyout", keyFile, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"});
        // waitForFinished() is also false when the program cannot be started, so a machine without
        // openssl skips the test instead of failing it.
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) QSKIP("openssl could not make a certificate");
        QFile certIn(cert), keyIn(keyFile);
        QVERIFY(certIn.open(QIODevice::ReadOnly) && keyIn.open(QIODevice::ReadOnly));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certIn.readAll()));
        // The algorithm has to be named to read the key, and it must match the elliptic-curve key
        // requested above.
        configuration.setPrivateKey(QSslKey(keyIn.readAll(), QSsl::Ec));
        QSslServer tls;
        tls.setSslConfiguration(configuration);
        // No port is given, so the system picks a free one, and serverPort() supplies it for the
        // address below.
        QVERIFY(tls.listen(QHostAddress::LocalHost));
        // Points the manager at the TLS server in place of the harness's plain one. The check must
        // then fail in the handshake, before any release is read.
        h.updates->setService(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(tls.serverPort())), h.network);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error fetching release: "));
        QVERIFY(h.check());
        QVERIFY(!h.updates->lastError().isEmpty());
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::notChecked);
    }

    void aFailingTokenSourceEndsTheFetch()
    {
        UpdateHarness h;
        h.tokens.result.error = QStringLiteral("No account");
        h.serveFeed(h.feed());
        QTest::ignoreMessage(QtWarningMsg, "Error fetching release: No account");
        QVERIFY(h.check());
        // The token is asked for first, so when its source fails no request goes out, not even one
        // without authorization.
        QVERIFY(h.server.requests.isEmpty());
        QCOMPARE(h.updates->lastError(), QStringLiteral("No account"));
    }

    // Install

    void installsWithProgressAndStagesTheSignedArchive()
    {
        UpdateHarness h;
        h.serveFeed(h.feed());
        h.serveArchive();
        QVERIFY(h.check());
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::available);
        QCOMPARE(h.updates->changelog().size(), 2);
        QList<double> values;
        // Records the bar at each change signal, so the order of the steps can be checked as well
        // as the final value.
        connect(h.updates.get(), &UpdateManager::progressBarChanged, this,
                [&] { values.append(h.updates->progressBar()); });
        QVERIFY(h.install());
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::readyToRestart);
        QCOMPARE(h.updates->progressBar(), 1.0);
        // The six fixed steps come before the transfer. The transfer itself reports values from
        // 0.3 to 0.95, and 1.0 follows when the archive is staged.
        QCOMPARE(values.mid(0, 6), (QList<double>{0.025, 0.075, 0.125, 0.175, 0.2, 0.225}));
        // Leaves out the six steps in front and the closing 1.0: of ten values, it checks the
        // three in between.
        for (double v : values.mid(6, values.size() - 7)) QVERIFY(v >= 0.3 && v <= 0.95);
        QCOMPARE(values.last(), 1.0);
        // The bar must not move backwards at any point of the install.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        // The archive and its signature, and nothing else, in a private folder.
        QFile staged(h.stagedPath());
        QVERIFY(staged.open(QIODevice::ReadOnly));
        QCOMPARE(staged.readAll(), h.archive);
        QCOMPARE(QFileInfo(h.stagedPath() + ".sig").size(), 64);
        QCOMPARE(h.stagedFiles(), (QStringList{"Orvane.zip_2.0.0", "Orvane.zip_2.0.0.sig"}));
        // In Qt's permission flags, 0x0070 is the group and 0x0007 everyone else, so this demands
        // that neither has any access to the folder.
        QCOMPARE(QFileInfo(h.stagingFolder()).permissions() & 0x0077, QFileDevice::Permissions());

        // A second install of the same release reuses the verified archive.
        h.updates->setUpdateState(UpdateManager::UpdateAvailability::available);
        values.clear();
        QVERIFY(h.install());
        // The count is still 1 after two installs, so the second took the staged file.
        QCOMPARE(h.server.requestsFor("/a.zip").size(), 1);
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::readyToRestart);
        QCOMPARE(values.last(), 1.0);
        // 0.225 is the last step before a transfer, and it must be absent when nothing is
        // downloaded.
        QVERIFY(!values.contains(0.225));
    }

    void aTamperedStagedArchiveIsFetchedAgain()
    {
        UpdateHarness h;
        h.serveFeed(h.feed());
        h.serveArchive();
        QVERIFY(h.check());
        QVERIFY(h.install());
        QFile staged(h.stagedPath());
        QVERIFY(staged.open(QIODevice::ReadWrite));
        // Overwrites two bytes in place. The name and the signature file remain as they were, so
        // the change has to be found by verifying the content.
        staged.seek(10);
        staged.write("XX");
        // Closing writes the buffered change to disk before the next install reads the file, and
        // lets the same object open the replaced file afterwards.
        staged.close();
        h.updates->setUpdateState(UpdateManager::UpdateAvailability::available);
        QTest::ignoreMessage(QtWarningMsg, "The staged update archive no longer verifies; it is fetched anew");
        QVERIFY(h.install());
        QCOMPARE(h.server.requestsFor("/a.zip").size(), 2);
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::readyToRestart);
        QVERIFY(staged.open(QIODevice::ReadOnly));
        QCOMPARE(staged.readAll(), h.archive);
    }

    void failuresLeaveTheOfferAndAReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // Counts the requests to any path other than the feed's, redirects included.
        QTest::addColumn<int>("downloads");
        QTest::newRow("401") << "401" << "The update download could not be authorized." << 1;
        QTest::newRow("403") << "403" << "Update download failed with status 403." << 1;
        // A wrong digest or signature can be found only once the archive has arrived, hence one
        // download.
        QTest::newRow("bad digest") << "digest" << UpdateManager::tamperedError << 1;
        QTest::newRow("bad signature") << "signature" << UpdateManager::tamperedError << 1;
        // Without a signature or a key the archive could not be verified, so the install stops
        // before it asks for it.
        QTest::newRow("unsigned release") << "unsigned" << UpdateManager::unverifiableError << 0;
        QTest::newRow("no key") << "nokey" << UpdateManager::unverifiableError << 0;
        QTest::newRow("no archive") << "noasset" << UpdateManager::noArchiveError << 0;
        QTest::newRow("unsafe name") << "unsafe" << "The update archive's name cannot be used." << 0;
        // /a.zip and /r1 to /r5 make six requests, so five redirects are followed and the sixth is
        // refused.
        QTest::newRow("redirect loop") << "loop" << "The update download was redirected too often." << 6;
        // The one request goes to the first link; the plain http target is refused before it is
        // contacted.
        QTest::newRow("redirect to plain http") << "insecure" << "The update download link is not allowed." << 1;
        QTest::newRow("token source fails") << "token" << "No account" << 0;
    }
    void failuresLeaveTheOfferAndAReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(int, downloads);
        UpdateHarness h;
        h.serveFeed(h.feed());
        h.serveArchive();
        // The check runs against a good feed so that an offer exists. The fault is put in
        // afterwards, and install() meets it when it refreshes the release or downloads the
        // archive.
        QVERIFY(h.check());
        if (kind == "401" || kind == "403") h.server.json("/a.zip", kind.toInt(), "{}");
        // The feed still describes the original archive, so the longer body no longer matches its
        // digest.
        if (kind == "digest") h.serveArchive(h.archive + "more");
        if (kind == "signature") {
            TestSigningKey other;
            // This signature is genuine but made with another key, and the digest still fits, so
            // the signature check alone has to refuse the archive.
            h.serveFeed(h.feed().replace(h.key.sign(h.archive).toBase64(), other.sign(h.archive).toBase64()));
        }
        if (kind == "unsigned") h.serveFeed(h.feed("2.0.0", {}, false));
        if (kind == "nokey") h.keyPresent = false;
        if (kind == "noasset") {
            QByteArray body = h.feed();
            // The search text is ten characters long, so the cut begins right after its bracket
            // and runs to the last closing bracket in the body. It works as long as assets is the
            // last array in the feed.
            body.replace(body.indexOf("\"assets\":[") + 10, body.lastIndexOf(']') - body.indexOf("\"assets\":[") - 10, "");
            h.serveFeed(body);
        }
        if (kind == "unsafe") h.serveFeed(h.feed().replace("\"name\":\"Orvane.zip\"", "\"name\":\"..\""));
        if (kind == "loop") {
            // i = 0 sends /a.zip to /r1, i = 1 sends /r1 to /r2, and so on up to /r5, which points
            // to /r6.
            for (int i = 0; i < 6; ++i)
                h.server.redirect(i == 0 ? "/a.zip" : "/r" + QByteArray::number(i), h.server.url("/r" + QString::number(i + 1)));
        }
        if (kind == "insecure") h.server.redirect("/a.zip", QUrl("http://example.org/a.zip"));
        if (kind == "token") h.tokens.result.error = QStringLiteral("No account");
        // The failures arise in different steps, and each step logs under its own prefix.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(Update failed|Error downloading asset|Error preparing update authorization|Error refreshing release before install): "));
        QVERIFY(h.install());
        QCOMPARE(h.updates->lastError(), reason);
        // The offer survives the failure with the bar back at 0, so the user can try again.
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::available);
        QCOMPARE(h.updates->progressBar(), 0.0);
        QVERIFY(h.updates->targetRelease());
        int fetched = 0;
        // The comparison adds 1 for a request to any other path and 0 for the feed.
        for (const auto& r : h.server.requests) fetched += r.path != "/updates/latest";
        QCOMPARE(fetched, downloads);
        // Even a failed install that did download the archive must leave no file behind.
        QCOMPARE(h.stagedFiles(), QStringList());
    }

    void aReleaseNoLongerNewerEndsUnavailable()
    {
        UpdateHarness h;
        h.serveFeed(h.feed());
        QVERIFY(h.check());
        // The feed changes between the check and the install. The install refreshes the release,
        // finds 1.0.0 no longer newer, and drops the offer instead of leaving it available.
        h.serveFeed(h.feed("1.0.0"));
        QVERIFY(h.install());
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::unavailable);
        QCOMPARE(h.updates->lastError(), QString::fromLatin1(UpdateManager::noLongerAnUpdateError));
        QCOMPARE(h.updates->progressBar(), 0.0);
    }

    void theTokenGoesOnlyToTheServiceOrigin()
    {
        UpdateHarness h;
        // A second server has a port of its own, which makes it another origin although the host
        // is the same.
        LoopbackServer elsewhere;
        h.tokens.result.token = QStringLiteral("s3cret");
        elsewhere.route("/a.zip", {200, {}, h.archive, false, false});
        // The service's own download link redirects to another origin.
        h.serveFeed(h.feed("2.0.0", h.server.url("/a.zip")));
        h.server.redirect("/a.zip", elsewhere.url("/a.zip"));
        QVERIFY(h.check());
        QVERIFY(h.install());
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::readyToRestart);
        // The first request goes to the service's own origin and carries the token; the redirected
        // one must not pass it on.
        QCOMPARE(h.server.requestsFor("/a.zip").value(0).headers.value("authorization"), QByteArray("Bearer s3cret"));
        QCOMPARE(elsewhere.requestsFor("/a.zip").size(), 1);
        QVERIFY(!elsewhere.requestsFor("/a.zip")[0].headers.contains("authorization"));
    }

    void anUnknownLengthStaysBelowTheEnd()
    {
        UpdateHarness h;
        h.serveFeed(h.feed());
        // With this flag set the server does not announce the length, so progress must be
        // estimated from the bytes received.
        h.server.route("/a.zip", {200, {}, h.archive, true, false});
        QVERIFY(h.check());
        QList<double> values;
        connect(h.updates.get(), &UpdateManager::progressBarChanged, this, [&] { values.append(h.updates->progressBar()); });
        QVERIFY(h.install());
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::readyToRestart);
        // Until the transfer ends (when the network reports the whole as known) the bar stays at 0.885 at most.
        while (!values.isEmpty() && values.last() >= 0.95) values.removeLast();
        // The loop above may remove values, and an empty list would let the next line pass without
        // checking anything.
        QVERIFY(!values.isEmpty());
        for (double v : values) QVERIFY(v <= 0.885);
    }

    void oneOperationAtATime()
    {
        UpdateHarness h;
        h.serveFeed(h.feed());
        // A download that gets no answer keeps the install open while the test tries the other
        // operations.
        h.server.route("/a.zip", {200, {}, {}, false, true});
        QVERIFY(h.check());
        bool finished = false;
        h.updates->prepareUpdate([&finished] { finished = true; });
        QVERIFY(h.runUntil([&] { return !h.server.requestsFor("/a.zip").isEmpty(); }));
        // The count is taken during the install, so an equal count afterwards proves that the
        // check was skipped and not just delayed.
        const int checks = h.updates->checks();
        QTest::ignoreMessage(QtWarningMsg, "An update is being installed; the check is skipped");
        h.updates->checkForUpdates();
        QTest::ignoreMessage(QtWarningMsg, "An update is being installed; the reset is skipped");
        h.updates->resetUpdateState();
        QCOMPARE(h.updates->checks(), checks);
        QVERIFY(h.updates->targetRelease());
        // The state remains available during the download; it becomes readyToRestart only with a
        // staged archive.
        QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::available);
        // The silent download gives up after a minute of silence.
        QTest::ignoreMessage(QtWarningMsg, "Error downloading asset: The update service did not answer in time.");
        // The timeout also ends the operation and runs its callback, so the manager is not left
        // busy.
        h.scheduler.advance(60);
        QVERIFY(finished);
        QCOMPARE(h.stagedFiles(), QStringList());
    }

    // Hand-over

    void handsOverAndHandlesEveryReply_data()
    {
        QTest::addColumn<QString>("kind");
        // States are given by their enum key, which the test gets back from the value through
        // QMetaEnum.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason");
        QTest::newRow("success") << "success" << "readyToRestart" << "";
        QTest::newRow("refused") << "failure" << "available" << "This installation cannot be updated in place.";
        QTest::newRow("silence") << "silence" << "available" << UpdateManager::helperSilentError;
        QTest::newRow("no helper") << "absent" << "available" << UpdateManager::helperUnavailableError;
        QTest::newRow("archive gone") << "missing" << "available" << UpdateManager::missingArchiveError;
    }
    void handsOverAndHandlesEveryReply()
    {
        QFETCH(QString, kind);
        QFETCH(QString, state);
        QFETCH(QString, reason);
        UpdateHarness h;
        h.serveFeed(h.feed());
        h.serveArchive();
        QVERIFY(h.check());
        QVERIFY(h.install());
        // The refused row sets nothing, because the fake helper refuses unless told otherwise.
        if (kind == "success") h.helper.answer = FakeHelper::Answer::success;
        if (kind == "silence") h.helper.answer = FakeHelper::Answer::silence;
        if (kind == "absent") h.helperPresent = false;
        // Removes the archive after it was staged and reported ready, so installUpdate() has to
        // look for the file again.
        if (kind == "missing") QFile::remove(h.stagedPath());
        if (kind == "missing") QTest::ignoreMessage(QtWarningMsg, "Update archive missing before install");
        else if (kind != "success") QTest::ignoreMessage(QtWarningMsg, qPrintable("Update failed: " + reason));
        h.updates->installUpdate();
        if (kind == "silence") {
            // The helper has 120 seconds to answer: after 119 the update still counts as ready,
            // and the next second gives up and returns to the offer.
            h.scheduler.advance(119);
            QCOMPARE(h.updates->updateState(), UpdateManager::UpdateAvailability::readyToRestart);
            h.scheduler.advance(1);
        }
        h.scheduler.runUntilIdle();
        const QMetaEnum states = QMetaEnum::fromType<UpdateManager::UpdateAvailability>();
        QCOMPARE(QString(states.valueToKey(int(h.updates->updateState()))), state);
        QCOMPARE(h.updates->lastError(), reason);
        // A helper that stays silent was still sent the request. Without a helper or an archive,
        // nothing may be sent.
        const bool sent = kind == "success" || kind == "failure" || kind == "silence";
        QCOMPARE(h.helper.installs.size(), sent ? 1 : 0);
        if (sent) QCOMPARE(h.helper.installs[0], qMakePair(h.stagedPath(), QStringLiteral("/opt/Orvane")));
    }

    void aRestartWithoutAnUpdateReports()
    {
        UpdateHarness h;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Update failed: "));
        // Nothing was checked or staged before this call, so it must end with a reason and without
        // contacting the helper.
        h.updates->installUpdate();
        QCOMPARE(h.updates->lastError(), QString::fromLatin1(UpdateManager::nothingToInstallError));
        QVERIFY(h.helper.installs.isEmpty());
    }
};

QTEST_GUILESS_MAIN(UpdateServiceTest)
#include "UpdateServiceTest.moc"
