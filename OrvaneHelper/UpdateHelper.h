#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class Scheduler;
class SerialQueue;

// Installs a downloaded update in place of the application folder this helper
// runs from: the signed archive is checked, unpacked into a private folder
// beside the installation and swapped in whole, then the running instances
// are ended and the new version is started. Nothing is replaced until every
// check has passed, and every failure before the swap leaves the installed
// version as it was.
class UpdateHelper {
public:
    // (failed, text): (false, "") on success.
    using Reply = std::function<void(bool failed, const QString& text)>;

    // The file-system steps of the swap, replaceable so a test can make one fail.
    struct SwapCalls {
        std::function<int(const QByteArray& from, const QByteArray& to)> exchange;
        std::function<int(const QByteArray& from, const QByteArray& to)> rename;
        static SwapCalls system();
    };

    struct Options {
        QByteArray publicKey;        // 32 raw bytes; any other size refuses every archive
        QString installation;        // the application folder above the helper's bin/
        QString stagingFolder;       // where the application stages archives
        double terminationWait = 5;  // seconds the instances get to end after SIGTERM
        SwapCalls swap = SwapCalls::system();
        // Run on the main thread: right after the success reply, and at the very end.
        std::function<void()> releaseName;
        std::function<void()> quit;
    };

    UpdateHelper(Options options, Scheduler* scheduler = nullptr);
    ~UpdateHelper();

    // The installer of this helper program: the release key compiled in, this
    // installation, the application's staging folder; it releases the helper's
    // bus name after a success and quits the program when done.
    static UpdateHelper& shared();
    static QByteArray compiledPublicKey();

    // Answers `reply` exactly once, on the main thread. A second call while
    // one runs is refused at once.
    void installUpdateWithZipPath(const QString& zipPath, const QString& appBundlePath, Reply reply);

    bool isInstalling() const { return m_shared->installing.load(); }
    // "" before any install, "success" or the last failure text.
    QString lastResult() const;
    // {"state": "idle" | "running", "lastResult"}
    QVariantMap state() const;

    static const QString busyText;
    static const QString notNewerText;

private:
    struct Run;
    // What the worker and the results it delivers share; results that arrive
    // after the installer is gone find it expired and do nothing.
    struct Shared {
        Options options;
        std::atomic<bool> installing{false};
        std::mutex resultLock;
        QString lastResult;
        void finish(bool failed, const QString& text, const Reply& reply);
    };

    std::shared_ptr<Shared> m_shared;
    Scheduler* m_scheduler;
    std::unique_ptr<SerialQueue> m_queue;
};
