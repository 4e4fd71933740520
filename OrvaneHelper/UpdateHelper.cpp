#include "OrvaneHelper/UpdateHelper.h"

#include "OrvaneHelper/UpdateArchive.h"
#include "OrvaneHelper/UpdateInstances.h"
#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"
#include "Shared/HelperProtocol.h"
#include "Shared/UpdateSignature.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

Q_LOGGING_CATEGORY(lcUpdateHelper, "com.pruvelkaston.OrvaneHelper.UpdateHelper")

const QString UpdateHelper::busyText = QStringLiteral("An update is already being installed.");
const QString UpdateHelper::notNewerText = QStringLiteral("Update is not newer than the installed version.");

namespace {
const QString notThisInstallationText = QStringLiteral("Update target is not this installation: ");
const QString notUpdatableText = QStringLiteral("This installation cannot be updated in place.");
const QString notStagedText = QStringLiteral("Update zip is not in the staging folder: ");
const QString missingText = QStringLiteral("Update zip missing at path: ");
const QString signatureText = QStringLiteral("Update signature is missing or invalid.");
const QString extractionPrefix = QStringLiteral("ditto failed: ");
const QString noAppText = QStringLiteral("No .app found in update archive");
const QString identifierText = QStringLiteral("Failed to resolve bundle identifier for updated app.");
const QString bundleFile = QStringLiteral("bundle.json");
const QString executableName = QStringLiteral("bin/Orvane");

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString errnoText(int error) { return QString::fromLocal8Bit(::strerror(error)); }

struct Bundle {
    QString identifier;
    qint64 build = 0;
};

// The application folder's description: a regular file, not a link.
std::optional<Bundle> readBundle(const QString& folder)
{
    const QString path = QDir(folder).filePath(bundleFile);
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    QByteArray text;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= 65536) {
        text.resize(qsizetype(status.st_size));
        qsizetype filled = 0;
        while (filled < text.size()) {
            const ssize_t got = ::read(fd, text.data() + filled, size_t(text.size() - filled));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            filled += got;
        }
        text.truncate(filled);
    }
    ::close(fd);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue identifier = object.value(QStringLiteral("bundleIdentifier"));
    const QJsonValue build = object.value(QStringLiteral("build"));
    if (!identifier.isString() || identifier.toString().isEmpty() || !build.isDouble()) return std::nullopt;
    const double number = build.toDouble();
    // Only a number a build count can hold is converted: outside that range the
    // conversion itself is undefined.
    constexpr double limit = 9223372036854775808.0;   // 2^63
    if (!(number >= -limit && number < limit)) {
        qCWarning(lcUpdateHelper).noquote() << path << "gives a build number out of range; unreadable";
        return std::nullopt;
    }
    if (number != double(qint64(number))) return std::nullopt;
    return Bundle{identifier.toString(), qint64(number)};
}

// Removes a tree without following links, opening up folders the archive made read-only.
void removeEntry(int parent, const char* name)
{
    struct stat status {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(status.st_mode)) {
        ::unlinkat(parent, name, 0);
        return;
    }
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && ::fchmodat(parent, name, S_IRWXU, 0) == 0)
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, S_IRWXU);
        if (DIR* listing = ::fdopendir(fd)) {
            while (const dirent* entry = ::readdir(listing)) {
                if (!::strcmp(entry->d_name, ".") || !::strcmp(entry->d_name, "..")) continue;
                removeEntry(::dirfd(listing), entry->d_name);
            }
            ::closedir(listing);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

void removeTree(const QString& path)
{
    if (path.isEmpty()) return;
    removeEntry(AT_FDCWD, encoded(path).constData());
}

// A private copy of an open file, made from its start.
QString copyFile(int in, const QString& to)
{
    const int out = ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) return errnoText(errno);
    QString failure;
    char buffer[1 << 16];
    for (off_t offset = 0;;) {
        ssize_t got = ::pread(in, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failure = errnoText(errno);
            break;
        }
        if (got == 0) break;
        offset += got;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out, buffer + written, size_t(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                failure = errnoText(errno);
                break;
            }
            written += put;
        }
        if (!failure.isEmpty()) break;
    }
    if (::close(out) != 0 && failure.isEmpty()) failure = errnoText(errno);
    return failure;
}

struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0) ::close(fd);
    }
};

// The staging folder's rule, the same as the application's: ORVANE_HOME moves it.
QString applicationStagingFolder()
{
    const QString home = qEnvironmentVariable("ORVANE_HOME");
    const QString data = home.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                        : QDir(home).filePath(QStringLiteral(".local/share"));
    return QDir(data).filePath(QStringLiteral("Orvane/Updates"));
}
}

UpdateHelper::SwapCalls UpdateHelper::SwapCalls::system()
{
    return {
        [](const QByteArray& from, const QByteArray& to) {
            return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
        },
        [](const QByteArray& from, const QByteArray& to) { return ::rename(from.constData(), to.constData()); },
    };
}

// One installation, from the checks to the cleanup; runs on the worker thread.
struct UpdateHelper::Run {
    struct Outcome {
        bool failed = false;
        QString text;
    };

    const Options& options;
    QString zipPath;
    QString appBundlePath;

    QString target;         // canonical installation folder
    QString staging;        // the private folder beside it
    QString oldTree;        // where the replaced version sits after the swap
    bool exchanged = false; // swapped by one exchange, not by two renames
    Bundle installed;
    UpdateInstances instances;

    QString executable() const { return QDir(target).filePath(executableName); }

    void removeZip() const
    {
        ::unlink(encoded(zipPath).constData());
        ::unlink(encoded(zipPath + QStringLiteral(".sig")).constData());
    }

    // A refusal before anything was made or may be deleted.
    static Outcome refuse(const QString& text)
    {
        qCWarning(lcUpdateHelper).noquote() << "update refused:" << text;
        return {true, text};
    }

    Outcome fail(const QString& text)
    {
        qCWarning(lcUpdateHelper).noquote() << "update refused:" << text;
        removeTree(staging);
        staging.clear();
        removeZip();
        return {true, text};
    }

    Outcome prepareAndSwap()
    {
        target = QFileInfo(options.installation).canonicalFilePath();
        const QString given = appBundlePath.isEmpty() ? QString() : QFileInfo(appBundlePath).canonicalFilePath();
        if (target.isEmpty() || given != target) return refuse(notThisInstallationText + appBundlePath);
        // Only a folder that describes itself as this application is ever replaced.
        const auto bundle = readBundle(target);
        if (!bundle) return refuse(notUpdatableText);
        installed = *bundle;

        // The application stages archives in one folder; nothing else is ever read or deleted.
        const QFileInfo zip(zipPath);
        const QString stagingFolder = QFileInfo(options.stagingFolder).canonicalFilePath();
        if (!zip.isAbsolute() || stagingFolder.isEmpty()
            || QFileInfo(zip.absolutePath()).canonicalFilePath() != stagingFolder)
            return refuse(notStagedText + zipPath);
        struct stat status {};
        if (::lstat(encoded(zipPath).constData(), &status) != 0) {
            if (errno == ENOENT) return refuse(missingText + zipPath);
            return refuse(notStagedText + zipPath);
        }
        if (!S_ISREG(status.st_mode)) return refuse(notStagedText + zipPath);
        const int archive = ::open(encoded(zipPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (archive < 0) return fail(QStringLiteral("Could not read the update archive: %1").arg(errnoText(errno)));
        const FdCloser closeArchive{archive};
        if (::fstat(archive, &status) != 0 || !S_ISREG(status.st_mode)) return refuse(notStagedText + zipPath);

        // The signature is checked where the archive was staged: nothing unsigned
        // is ever written beside the installation.
        const QByteArray digest = UpdateSignature::sha256OfDescriptor(archive);
        if (digest.isEmpty()) return fail(QStringLiteral("Could not read the update archive: %1").arg(errnoText(errno)));
        if (!UpdateSignature::verifyArchiveDigest(digest, zipPath + QStringLiteral(".sig"), options.publicKey))
            return fail(signatureText);

        // On the installation's file system, so the swap is a rename.
        const QFileInfo targetInfo(target);
        QByteArray pattern = encoded(QDir(targetInfo.absolutePath())
                                         .filePath(QStringLiteral(".%1.update-XXXXXX").arg(targetInfo.fileName())));
        if (!::mkdtemp(pattern.data()))
            return fail(QStringLiteral("Could not make a private folder beside the installation: %1")
                            .arg(errnoText(errno)));
        staging = QFile::decodeName(pattern);

        // A private copy that no later change to the staged file can alter; it must
        // hold the bytes that were checked.
        const QString copy = QDir(staging).filePath(QStringLiteral("archive.zip"));
        if (const QString error = copyFile(archive, copy); !error.isEmpty())
            return fail(QStringLiteral("Could not read the update archive: %1").arg(error));
        if (UpdateSignature::sha256OfFile(copy) != digest) return fail(signatureText);

        const QString content = QDir(staging).filePath(QStringLiteral("content"));
        if (::mkdir(encoded(content).constData(), S_IRWXU) != 0)
            return fail(extractionPrefix + errnoText(errno));
        if (const QString reason = UpdateArchive::extract(copy, content); !reason.isEmpty())
            return fail(extractionPrefix + reason);
        ::unlink(encoded(copy).constData());

        const QString update = chooseApp(content);
        if (update.isEmpty()) return fail(noAppText);
        const auto next = readBundle(update);
        struct stat program {};
        if (!next || next->identifier != installed.identifier
            || ::lstat(encoded(QDir(update).filePath(executableName)).constData(), &program) != 0
            || !S_ISREG(program.st_mode) || !(program.st_mode & S_IXUSR))
            return fail(identifierText);
        // A signed older archive replayed as new is refused.
        if (next->build <= installed.build) return fail(notNewerText);

        instances = UpdateInstances::pin(executable());
        if (const QString error = swapIn(update); !error.isEmpty()) return fail(error);
        removeZip();
        qCInfo(lcUpdateHelper) << "installed build" << next->build << "over build" << installed.build;
        return {};
    }

    // The first top-level name ending in ".app", in byte order; it must be a real folder.
    static QString chooseApp(const QString& content)
    {
        DIR* listing = ::opendir(encoded(content).constData());
        if (!listing) return {};
        std::vector<QByteArray> names;
        while (const dirent* entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name.endsWith(".app") && name != ".app") names.push_back(name);
        }
        ::closedir(listing);
        if (names.empty()) return {};
        std::sort(names.begin(), names.end());
        const QString first = QDir(content).filePath(QFile::decodeName(names.front()));
        struct stat status {};
        if (::lstat(encoded(first).constData(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
        return first;
    }

    // Puts `update` where the installation is, and the installation where `update` was.
    QString swapIn(const QString& update)
    {
        if (options.swap.exchange(encoded(update), encoded(target)) == 0) {
            exchanged = true;
            oldTree = update;
            return {};
        }
        const int error = errno;
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
            return QStringLiteral("Could not put the update in place: %1").arg(errnoText(error));
        // This file system cannot exchange: move the old version aside, then the new one in.
        const QString aside = QDir(staging).filePath(QStringLiteral("previous"));
        if (options.swap.rename(encoded(target), encoded(aside)) != 0)
            return QStringLiteral("Could not move the installed version aside: %1").arg(errnoText(errno));
        if (options.swap.rename(encoded(update), encoded(target)) != 0) {
            const int moveError = errno;
            if (options.swap.rename(encoded(aside), encoded(target)) != 0)
                qCCritical(lcUpdateHelper).noquote() << "could not restore the installed version from" << aside;
            return QStringLiteral("Could not put the update in place: %1").arg(errnoText(moveError));
        }
        oldTree = aside;
        return {};
    }

    // Puts the replaced version back after the new one failed to start.
    bool swapBack()
    {
        if (exchanged) return options.swap.exchange(encoded(oldTree), encoded(target)) == 0;
        const QString failed = QDir(staging).filePath(QStringLiteral("failed"));
        if (options.swap.rename(encoded(target), encoded(failed)) != 0) return false;
        if (options.swap.rename(encoded(oldTree), encoded(target)) != 0) {
            options.swap.rename(encoded(failed), encoded(target));
            return false;
        }
        return true;
    }

    void endInstancesAndRelaunch()
    {
        instances.terminate(options.terminationWait);
        // The installed path, never a lookup that could start another copy.
        if (QProcess::startDetached(executable(), {})) return;
        qCWarning(lcUpdateHelper).noquote() << "Failed to relaunch bundle id" << installed.identifier;
        if (!swapBack()) {
            qCCritical(lcUpdateHelper) << "could not put the previous version back";
            return;
        }
        if (!QProcess::startDetached(executable(), {}))
            qCWarning(lcUpdateHelper) << "the previous version did not start either";
    }

    void cleanUp()
    {
        removeTree(staging);
        staging.clear();
    }
};

UpdateHelper::UpdateHelper(Options options, Scheduler* scheduler)
    : m_shared(std::make_shared<Shared>()),
      // Resolved here, on the main thread: the default scheduler belongs to the thread that first asks for it.
      m_scheduler(scheduler ? scheduler : &Scheduler::main()),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("com.pruvelkaston.Orvane.UpdateHelper"), m_scheduler))
{
    m_shared->options = std::move(options);
}

UpdateHelper::~UpdateHelper() = default;

UpdateHelper& UpdateHelper::shared()
{
    static UpdateHelper helper([] {
        Options options;
        options.publicKey = compiledPublicKey();
        options.installation = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
        options.stagingFolder = applicationStagingFolder();
        // The next call must start the new helper, not reach this one.
        options.releaseName = [] { QDBusConnection::sessionBus().unregisterService(HelperProtocol::serviceName); };
        options.quit = [] { QCoreApplication::quit(); };
        return options;
    }());
    return helper;
}

QByteArray UpdateHelper::compiledPublicKey()
{
#ifdef ORVANE_UPDATE_PUBLIC_KEY
    return UpdateSignature::publicKeyFromBase64(QByteArrayLiteral(ORVANE_UPDATE_PUBLIC_KEY));
#else
    return {};
#endif
}

QString UpdateHelper::lastResult() const
{
    std::lock_guard lock(m_shared->resultLock);
    return m_shared->lastResult;
}

QVariantMap UpdateHelper::state() const
{
    return {{QStringLiteral("state"), isInstalling() ? QStringLiteral("running") : QStringLiteral("idle")},
            {QStringLiteral("lastResult"), lastResult()}};
}

void UpdateHelper::Shared::finish(bool failed, const QString& text, const Reply& reply)
{
    {
        std::lock_guard lock(resultLock);
        lastResult = failed ? text : QStringLiteral("success");
    }
    if (reply) reply(failed, text);
}

void UpdateHelper::installUpdateWithZipPath(const QString& zipPath, const QString& appBundlePath, Reply reply)
{
    if (m_shared->installing.exchange(true)) {
        if (reply) reply(true, busyText);
        return;
    }
    SerialQueue* queue = m_queue.get();   // lives until its worker thread has ended
    const std::weak_ptr<Shared> weak = m_shared;
    m_queue->async([shared = m_shared, weak, queue, zipPath, appBundlePath, reply = std::move(reply)] {
        std::unique_ptr<Run> run(new Run{shared->options, zipPath, appBundlePath, {}, {}, {}, false, {}, {}});
        const Run::Outcome outcome = run->prepareAndSwap();
        if (outcome.failed) {
            queue->deliver([weak, outcome, reply] {
                const auto self = weak.lock();
                if (!self) return;
                self->installing = false;
                self->finish(true, outcome.text, reply);
            });
            return;
        }
        // The caller is one of the instances about to end: answer before any is signalled.
        auto sent = std::make_shared<std::promise<void>>();
        auto answered = sent->get_future();
        queue->deliver([weak, reply, sent] {
            if (const auto self = weak.lock()) {
                self->finish(false, QString(), reply);
                if (self->options.releaseName) self->options.releaseName();
            }
            sent->set_value();
        });
        if (answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            qCWarning(lcUpdateHelper) << "the success reply was not sent in time; going on";
        run->endInstancesAndRelaunch();
        run->cleanUp();
        // Stays "running": this helper lives in the replaced folder and ends now.
        queue->deliver([weak] {
            const auto self = weak.lock();
            if (self && self->options.quit) self->options.quit();
        });
    });
}
