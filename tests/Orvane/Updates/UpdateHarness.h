#pragma once

#include "LoopbackServer.h"
#include "Orvane/App/ShellFixture.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Orvane/Updates/UpdateTokenSource.h"
#include "Shared/HelperProtocol.h"
#include "TestSigningKey.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

// The helper as the update hand-over sees it: it records the request and
// answers as the test says (or not at all).
class FakeHelper final : public HelperProtocolProxy {
public:
    enum class Answer { success, failure, silence };
    Answer answer = Answer::failure;
    QString failureText = QStringLiteral("This installation cannot be updated in place.");
    QList<QPair<QString, QString>> installs;

    void installUpdateWithZipPath(const QString& zipPath, const QString& appBundlePath, Reply<bool, QString> reply) override
    {
        installs.append({zipPath, appBundlePath});
        if (answer == Answer::success) reply(false, QString());
        else if (answer == Answer::failure) reply(true, failureText);
    }
    void ping(Reply<QString>) override {}
    bool playPause() override { return false; }
    bool previousTrack() override { return false; }
    bool nextTrack() override { return false; }
    void getSeekerPosition(Reply<Dictionary>) override {}
    bool setPlayerPosition(double) override { return false; }
    bool setPlaybackRate(double) override { return false; }
    bool setShuffleMode(qint64) override { return false; }
    bool setRepeatMode(qint64) override { return false; }
    void getIsPlaying(Reply<bool>) override {}
    void getNowPlayingInfo(Reply<Dictionary>, NoReply) override {}
    void getNowPlayingInfoForBundleIdentifier(const QString&, Reply<Dictionary>) override {}
    void getNowPlayingSource(Reply<Dictionary>) override {}
    void getNowPlayingBundle(Reply<QString>) override {}
    void checkSupportedCommands(Reply<Dictionary>) override {}
    void checkSupportedCommandsForBundleIdentifier(const QString&, Reply<Dictionary>) override {}
    bool startNowPlayingObservation() override { return false; }
    bool stopNowPlayingObservation() override { return false; }
    bool postLockScreenWidgetIsShown() override { return false; }
    bool postLockScreenWidgetIsHidden() override { return false; }
};

// An updater wired to a loopback update service, a fresh key pair, a private
// staging folder and a fake helper, on virtual time.
struct UpdateHarness : ShellFixture {
    LoopbackServer server;
    QNetworkAccessManager network;
    TestSigningKey key;
    FixedUpdateToken tokens;
    QTemporaryDir folder;
    FakeHelper helper;
    bool helperPresent = true;
    bool keyPresent = true;
    int windows = 0;
    std::unique_ptr<UpdateManager> updates;
    QByteArray archive = QByteArray("PK\x03\x04 an update archive ", 24).repeated(4096);

    UpdateHarness()
    {
        updates = std::make_unique<UpdateManager>(*settings, scheduler);
        updates->isNetworkSatisfied = true;
        updates->setRunningVersion(QStringLiteral("1.0.0"));
        updates->setRunningBuild(QStringLiteral("100"));
        updates->setTokenSource(&tokens);
        updates->setService(server.url(), network);
        updates->setStagingFolder(stagingFolder());
        updates->setPublicKey([this] { return keyPresent ? key.publicKey() : QByteArray(); });
        updates->setHelper([this]() -> HelperProtocolProxy* { return helperPresent ? &helper : nullptr; });
        updates->setAppBundlePath(QStringLiteral("/opt/Orvane"));
        updates->setWindowOpener([this] { ++windows; });
    }

    QString stagingFolder() const { return folder.filePath(QStringLiteral("Updates")); }
    QString stagedPath(const QString& tag = QStringLiteral("2.0.0")) const
    {
        return QDir(stagingFolder()).filePath(QStringLiteral("Orvane.zip_") + tag);
    }

    // The feed offers 2.0.0 with the archive at `assetUrl` (default: this server's /a.zip).
    QByteArray feed(const QByteArray& tag = "2.0.0", QUrl assetUrl = {}, bool signedAsset = true,
                    const QByteArray& signedBytes = {})
    {
        if (assetUrl.isEmpty()) assetUrl = server.url(QStringLiteral("/a.zip"));
        const QByteArray bytes = signedBytes.isEmpty() ? archive : signedBytes;
        QByteArray asset = R"({"name":"Orvane.zip","url":")" + assetUrl.toEncoded() + "\"";
        if (signedAsset)
            asset += R"(,"sha256":")" + TestSigningKey::sha256Hex(bytes) + R"(","signature":")" + key.sign(bytes).toBase64() + "\"";
        asset += "}";
        return R"({"id":1,"tag_name":")" + tag + R"(","name":"Orvane","published_at":"2026-01-01",)"
            + QByteArray(R"("sections":[{"marker":"\ud83d\udce3","items":["Read me"]},{"marker":"\u2728","items":["New"]}],)")
            + R"("assets":[)" + asset + "]}";
    }
    void serveFeed(const QByteArray& body) { server.json("/updates/latest", 200, body); }
    void serveArchive(const QByteArray& bytes = {})
    {
        server.route("/a.zip", {200, {{"Content-Type", "application/zip"}}, bytes.isEmpty() ? archive : bytes, false, false});
    }

    // Turns the event loop and the virtual main loop until `done` holds (5 s of real time at most).
    template <class F>
    bool runUntil(F done)
    {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            scheduler.runUntilIdle();
            if (done()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        scheduler.runUntilIdle();
        return done();
    }
    bool check()
    {
        bool finished = false;
        updates->checkForUpdates([&finished] { finished = true; });
        return runUntil([&] { return finished; });
    }
    bool install()
    {
        bool finished = false;
        updates->prepareUpdate([&finished] { finished = true; });
        return runUntil([&] { return finished; });
    }
    // Files left in the staging folder, hidden ones included.
    QStringList stagedFiles() const
    {
        return QDir(stagingFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};
