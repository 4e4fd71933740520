#pragma once

#include "Orvane/NowPlaying/HelperLink.h"
#include "Runtime/TaskHandle.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSet>

#include <memory>
#include <optional>

class QDBusServiceWatcher;
class Scheduler;

// The helper link over D-Bus. Requests go only to the current owner of the
// helper's name, and only once that owner was checked (same user, the helper
// executable beside the application's own); callbacks on /ClientProtocol are
// taken only from that owner. Without an owner the helper is started by name:
// at once the first time and after a helper that stayed up, otherwise after a
// wait that doubles from 1 s to a minute, so a helper that cannot start or
// dies at once is not started again and again.
class HelperConnection final : public HelperLink {
    Q_OBJECT
public:
    static constexpr double firstRestartDelay = 1;
    static constexpr double longestRestartDelay = 60;
    // A helper that held its name this long stayed up: the next start goes at once.
    static constexpr double stayedUpSeconds = 60;

    HelperConnection(QDBusConnection bus, QString trustedHelperExecutable, Scheduler& scheduler,
                     QObject* parent = nullptr);
    ~HelperConnection() override;

    // The helper executable beside the running application.
    static QString defaultHelperExecutable();
    // Writes the bus's activation entry for the helper into `directory`, atomically
    // and only when its content changed. Returns false (and logs) when it cannot.
    static bool writeServiceFile(const QString& directory, const QString& helperExecutable);

    bool isOwnerVerified() const override { return !m_owner.isEmpty(); }
    QString owner() const { return m_owner; }

    void ping(Reply<QString> reply) override;
    bool playPause() override;
    bool previousTrack() override;
    bool nextTrack() override;
    void getSeekerPosition(Reply<Dictionary> reply) override;
    bool setPlayerPosition(double seconds) override;
    bool setPlaybackRate(double rate) override;
    bool setShuffleMode(qint64 mode) override;
    bool setRepeatMode(qint64 mode) override;
    void getIsPlaying(Reply<bool> reply) override;
    void getNowPlayingInfo(Reply<Dictionary> reply, NoReply noReply = {}) override;
    void getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply) override;
    void getNowPlayingSource(Reply<Dictionary> reply) override;
    void getNowPlayingBundle(Reply<QString> reply) override;
    void checkSupportedCommands(Reply<Dictionary> reply) override;
    void checkSupportedCommandsForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply) override;
    bool startNowPlayingObservation() override;
    bool stopNowPlayingObservation() override;
    bool postLockScreenWidgetIsShown() override;
    bool postLockScreenWidgetIsHidden() override;
    void installUpdateWithZipPath(const QString& zipPath, const QString& appBundlePath,
                                 Reply<bool, QString> reply) override;

    // Handles one call to /ClientProtocol; false leaves it to the bus.
    bool handleClientCall(const QDBusMessage& message);

private:
    class Export;
    void lookUpOwner();
    void ownerAppeared(const QString& uniqueName);
    void ownerLeft();
    // The name has no owner: starts the helper now or once the current wait is over.
    void startService();
    void requestStart();
    // Logs a kind of start failure once until a helper stays up again.
    void startFailed(const QString& kind, const QString& text);
    QDBusMessage message(const QString& method, const QVariantList& arguments = {}) const;
    bool sendOneWay(const QString& method, const QVariantList& arguments = {});
    // Calls a method and hands its reply arguments to `done` when the reply came
    // from the owner the call went to; `failed` runs on an error or a time-out.
    void call(const QString& method, const QVariantList& arguments, int timeoutMs,
              std::function<void(const QVariantList&)> done, std::function<void()> failed = {});

    QDBusConnection m_bus;
    QString m_trustedExecutable;
    QString m_owner;            // the verified owner, empty while there is none
    QString m_checking;         // the owner whose credentials are being asked for
    QSet<QString> m_refused;    // owners already logged as refused
    bool m_startRequested = false;
    Scheduler& m_scheduler;
    TaskHandle m_restart;
    double m_restartDelay = 0;               // 0: the next start goes at once
    std::optional<double> m_ownerSince;      // when the name got its present owner
    QSet<QString> m_loggedFailures;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::unique_ptr<Export> m_export;
};
