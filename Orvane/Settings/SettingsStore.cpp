#include "Orvane/Settings/SettingsStore.h"

#include "Platform/Platform.h"
#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSettings, "com.pruvelkaston.Orvane.SettingsStore")

// ---- codecs ---------------------------------------------------------------

std::optional<QJsonValue> SettingsCodec<double>::encode(double v)
{
    // JSON has no infinities or NaN; storing one would damage the whole file.
    if (!std::isfinite(v)) return std::nullopt;
    return QJsonValue(v);
}

std::optional<QJsonValue> SettingsCodec<QSet<QString>>::encode(const QSet<QString>& v)
{
    QStringList sorted(v.begin(), v.end());
    sorted.sort();   // the order is not significant; sorting keeps the file stable
    return QJsonValue(QJsonArray::fromStringList(sorted));
}

std::optional<QSet<QString>> SettingsCodec<QSet<QString>>::decode(const QJsonValue& v)
{
    if (!v.isArray()) return std::nullopt;
    QSet<QString> set;
    for (const QJsonValue& element : v.toArray())
        if (element.isString()) set.insert(element.toString());
    return set;
}

std::optional<QJsonValue> SettingsCodec<QMap<QString, QString>>::encode(const QMap<QString, QString>& v)
{
    QJsonObject object;
    for (auto it = v.begin(); it != v.end(); ++it) object.insert(it.key(), it.value());
    return QJsonValue(object);
}

std::optional<QMap<QString, QString>> SettingsCodec<QMap<QString, QString>>::decode(const QJsonValue& v)
{
    if (!v.isObject()) return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = v.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString()) map.insert(it.key(), it.value().toString());
    return map;
}

std::optional<QJsonValue> SettingsCodec<WeatherManager::CachedWeather>::encode(const WeatherManager::CachedWeather& v,
                                                                                QString* error)
{
    const auto text = WeatherManager::encodeText(v, error);
    if (!text) return std::nullopt;
    return QJsonValue(*text);
}

std::optional<WeatherManager::CachedWeather> SettingsCodec<WeatherManager::CachedWeather>::decode(const QJsonValue& v)
{
    if (!v.isString()) return std::nullopt;
    return WeatherManager::decodeText(v.toString());
}

std::optional<QJsonValue> SettingsCodec<WeatherManager::CachedWeather>::toJson(const WeatherManager::CachedWeather& v)
{
    const auto object = WeatherManager::encode(v);
    if (!object) return std::nullopt;
    return QJsonValue(*object);
}

std::optional<WeatherManager::CachedWeather> SettingsCodec<WeatherManager::CachedWeather>::fromJson(const QJsonValue& v)
{
    return WeatherManager::decodeCachedWeather(v);
}

// ---- the store --------------------------------------------------------------

namespace {
SettingsStore* g_installed = nullptr;

// Timers belong to the store's thread, whichever thread wrote.
template<typename Work>
void onThreadOf(QObject* owner, Work work)
{
    if (QThread::currentThread() == owner->thread()) work();
    else QMetaObject::invokeMethod(owner, std::move(work), Qt::QueuedConnection);
}

// How long the worker waits for the lock at a time, and how often a wait looks again.
constexpr int retryLockWaitMs = 250;
constexpr int lockPollMs = 50;
// A file that did not parse is read again once it has been still this long.
constexpr double settleSeconds = 0.2;

QString describe(const QJsonValue& value)
{
    if (value.isUndefined()) return QStringLiteral("(none)");
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Inode, size and modification time to the nanosecond: an atomic replace
// always brings a new inode, an edit in place a new time or size.
QString stampOf(const struct stat& info)
{
    return QStringLiteral("%1:%2:%3.%4")
        .arg(quint64(info.st_ino))
        .arg(qint64(info.st_size))
        .arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec));
}

bool isDanglingLink(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    return ::stat(path.constData(), &info) != 0 && errno == ENOENT;
}

// Why what stands at a lock's path must be left alone; nothing when the path is
// free or holds a regular file. QLockFile opens an existing lock to read whose it
// is: that blocks on a pipe, never ends on a device, and a folder never frees. So
// only a regular file, never a link to one, is left to it.
QString oddLockAt(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT) return {};
        return QStringLiteral("cannot look at the lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (S_ISREG(info.st_mode)) return {};
    const char* kind = S_ISDIR(info.st_mode)    ? "a folder"
                       : S_ISLNK(info.st_mode)  ? "a link"
                       : S_ISFIFO(info.st_mode) ? "a pipe"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                       : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                       : "no regular file";
    return QStringLiteral("the lock %1 is %2, not a lock file").arg(path, QLatin1String(kind));
}

enum class LockTaking { taken, held, failed };

// Takes the lock within `waitMs` (0: one try), looking at its path, and at the one
// QLockFile takes to break a stale lock, before every try. `stop` ends the wait early.
LockTaking takeLock(QLockFile& lock, const QString& path, int waitMs, const std::atomic<bool>* stop, QString* reason)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        for (const QString& at : {path, path + QStringLiteral(".rmlock")}) {
            *reason = oddLockAt(at);
            if (!reason->isEmpty()) return LockTaking::failed;
        }
        if (lock.tryLock(0)) return LockTaking::taken;
        if (lock.error() != QLockFile::LockFailedError) {
            *reason = QStringLiteral("cannot take the lock %1").arg(path);
            return LockTaking::failed;
        }
        if (deadline.hasExpired() || (stop && stop->load())) return LockTaking::held;
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 1, lockPollMs)));
    }
}

int depthWithin(const QJsonValue& value, int remaining)
{
    if (!value.isArray() && !value.isObject()) return 0;
    if (remaining <= 0) return 1;   // past the limit: no need to look deeper
    int deepest = 0;
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            deepest = std::max(deepest, depthWithin(element, remaining - 1));
    } else {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            deepest = std::max(deepest, depthWithin(it.value(), remaining - 1));
    }
    return 1 + deepest;
}

void applyPending(QJsonObject& values, const QHash<QString, QJsonValue>& pending)
{
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (it.value().isUndefined()) values.remove(it.key());
        else values.insert(it.key(), it.value());
    }
}
}

int SettingsStore::nestingDepth(const QJsonValue& value, int limit) { return depthWithin(value, limit); }

bool SettingsStore::fitsSizeRule(const QJsonObject& values)
{
    return QJsonDocument(values).toJson(QJsonDocument::Compact).size() <= maxFileSize;
}

QByteArray SettingsStore::fileBytes(const QJsonObject& values)
{
    QByteArray compact = QJsonDocument(values).toJson(QJsonDocument::Compact);
    if (compact.size() <= indentedUpTo) {
        QByteArray indented = QJsonDocument(values).toJson(QJsonDocument::Indented);
        if (indented.size() <= maxFileSize) return indented;
    }
    return compact;
}

SettingsStore::SettingsStore(const QString& filePath, Scheduler* scheduler, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_scheduler(scheduler)
{
    const Loaded loaded = readFile();
    m_lastSeen = loaded.stamp;
    if (loaded.state == Loaded::State::ok) m_onDisk = m_values = loaded.values;
    else if (loaded.state == Loaded::State::damaged) noteDamaged(loaded, /*secondLook=*/false);
    watch();
    // The process's store is never destroyed: what still waits is written at quit.
    if (auto* app = QCoreApplication::instance(); app && app->thread() == thread())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { saveBeforeQuit(); });
}

SettingsStore::~SettingsStore()
{
    QList<Change> unannounced;
    finishWrites(0, unannounced);
    m_retryQueue.reset();
    m_lookAgain.cancel();
    if (g_installed == this) g_installed = nullptr;
}

QString SettingsStore::defaultFilePath()
{
    return QDir(Paths::configDir()).filePath(QString::fromLatin1(domain) + QStringLiteral(".json"));
}

SettingsStore& SettingsStore::shared()
{
    if (g_installed) return *g_installed;
    static SettingsStore* store = new SettingsStore(defaultFilePath());   // lives for the process
    return *store;
}

void SettingsStore::setShared(SettingsStore* store) { g_installed = store; }

Scheduler& SettingsStore::scheduler() const { return m_scheduler ? *m_scheduler : Scheduler::main(); }

QJsonValue SettingsStore::storedValue(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    return m_values.value(name);
}

QJsonObject SettingsStore::storedValues() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool SettingsStore::setStoredValue(const QString& name, const QJsonValue& value, QString* error)
{
    const QJsonValue now = value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    const auto refuse = [&](const QString& why) {
        reportEncodeFailure(name, why);
        if (error) *error = why;
        return false;
    };
    if (nestingDepth(now) > maxNestingDepth)
        return refuse(QStringLiteral("the value is nested deeper than %1 levels").arg(maxNestingDepth));
    QList<Change> ours;
    QList<Change> outside;
    QString unsaved;
    {
        std::lock_guard lock(m_mutex);
        const QJsonValue old = m_values.value(name);
        if (old == now) return true;
        QJsonObject next = m_values;
        if (now.isUndefined()) next.remove(name);
        else next.insert(name, now);
        // The rule a file is read by: what is refused here could not be read back.
        if (!fitsSizeRule(next))
            return refuse(QStringLiteral("the preferences would grow beyond %1 bytes").arg(maxFileSize));
        // Kept in memory even when the file cannot be written, so the running
        // application goes on with what the user chose.
        m_values = next;
        m_pending.insert(name, now);
        ours.append({name, now, old});
        if (flushLocked(outside) == Flush::failed) unsaved = m_saveError;
    }
    // Another writer's changes found on the way came first.
    announce(outside + ours);
    if (!unsaved.isEmpty()) {
        if (error) *error = QStringLiteral("the preferences cannot be saved (%1); the value holds until the application quits")
                                .arg(unsaved);
        return false;
    }
    return true;
}

void SettingsStore::registerDefault(const AnyKey& key) const
{
    std::lock_guard lock(m_mutex);
    if (m_registered.contains(key.name())) return;
    const QJsonValue encoded = key.encodedDefault();
    if (encoded.isUndefined()) return;   // the optional keys register nothing
    m_registered.insert(key.name(), encoded);
}

QJsonObject SettingsStore::registeredDefaults() const
{
    std::lock_guard lock(m_mutex);
    return m_registered;
}

void SettingsStore::reportEncodeFailure(const QString& name, const QString& error) const
{
    qCWarning(lcSettings).noquote() << QStringLiteral("cannot store %1 (%2); the previous entry is kept").arg(name, error);
}

SettingsStore::Loaded SettingsStore::load(const QString& filePath)
{
    Loaded loaded;
    const QByteArray path = QFile::encodeName(filePath);
    const auto unreadable = [&](const QString& why) {
        loaded.state = Loaded::State::unreadable;
        loaded.reason = why;
        return loaded;
    };
    // A pipe or a device would block or stream forever: only a regular file
    // (or a link to one) is opened. A dangling link reads as no file.
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        if (errno == ENOENT) return loaded;
        return unreadable(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!S_ISREG(info.st_mode)) return unreadable(QStringLiteral("not a regular file"));
    // Non-blocking, and checked again once open, in case the path changed in between.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return loaded;
        return unreadable(QString::fromLocal8Bit(std::strerror(errno)));
    }
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return unreadable(QStringLiteral("not a regular file"));
    }
    loaded.stamp = stampOf(info);
    loaded.state = Loaded::State::damaged;
    // Read within a bound on disk, judged below by the entries' compact size.
    const QString tooLarge = QStringLiteral("larger than %1 bytes on disk").arg(maxReadSize);
    if (info.st_size > maxReadSize) {
        loaded.reason = tooLarge;
        return loaded;
    }
    const QByteArray bytes = file.read(maxReadSize + 1);
    if (bytes.size() > maxReadSize) {
        loaded.reason = tooLarge;
        return loaded;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject()) {
        loaded.retryable = true;
        loaded.reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                                : QStringLiteral("not a JSON object");
        return loaded;
    }
    const QJsonObject values = doc.object();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (nestingDepth(it.value()) > maxNestingDepth) {
            loaded.reason = QStringLiteral("%1 is nested deeper than %2 levels").arg(it.key()).arg(maxNestingDepth);
            return loaded;
        }
    }
    // The rule writes go by: indentation does not count against a file, and
    // numbers written shorter than this store writes them ("9e15") do.
    if (!fitsSizeRule(values)) {
        loaded.reason = QStringLiteral("larger than %1 bytes as compact JSON").arg(maxFileSize);
        return loaded;
    }
    loaded.state = Loaded::State::ok;
    loaded.values = values;
    return loaded;
}

SettingsStore::Loaded SettingsStore::readFile()
{
    const Loaded loaded = load(m_filePath);
    if (loaded.state != Loaded::State::unreadable) {
        m_unreadableLogged = false;
        return loaded;
    }
    // Logged once until the path holds something readable again.
    if (!m_unreadableLogged)
        qCWarning(lcSettings).noquote()
            << QStringLiteral("cannot read %1: %2; the last good values are used and changes are not saved")
                   .arg(m_filePath, loaded.reason);
    m_unreadableLogged = true;
    return loaded;
}

void SettingsStore::noteDamaged(const Loaded& loaded, bool secondLook)
{
    // Closing, there is no later look: what does not parse now is damaged.
    if (loaded.retryable && !secondLook && !m_closing) {
        // Perhaps an editor's write caught halfway: look again once the file has
        // been still for a moment (each change pushes the look back) before
        // calling it damaged. Writes wait for that look.
        qCDebug(lcSettings).noquote()
            << QStringLiteral("preferences file %1 did not parse (%2); reading it again once it settles").arg(m_filePath, loaded.reason);
        m_damagedStamp.clear();
        const auto schedule = [self = QPointer(this)] {
            if (!self) return;
            std::lock_guard lock(self->m_mutex);
            self->m_lookAgain.cancel();
            self->m_lookAgain = self->scheduler().after(settleSeconds, [self] {
                if (self) self->lookAgain();
            });
        };
        onThreadOf(this, schedule);
        return;
    }
    onThreadOf(this, [self = QPointer(this)] {
        if (!self) return;
        std::lock_guard lock(self->m_mutex);
        self->m_lookAgain.cancel();
    });
    m_damagedStamp = loaded.stamp;
    qCWarning(lcSettings).noquote() << QStringLiteral("preferences file %1 is damaged: %2; the last good values are kept "
                                                     "and the file is set aside before the next write")
                                           .arg(m_filePath, loaded.reason);
}

void SettingsStore::lookAgain()
{
    QList<Change> changes;
    {
        std::lock_guard lock(m_mutex);
        m_lookAgain = TaskHandle();
        const Loaded loaded = readFile();
        m_lastSeen = loaded.stamp;
        if (loaded.state == Loaded::State::damaged) noteDamaged(loaded, /*secondLook=*/true);
        else if (loaded.state != Loaded::State::unreadable) takeLoadedLocked(loaded.values, changes);
        flushLocked(changes);
    }
    announce(changes);
}

QString SettingsStore::keepDamagedFileAside()
{
    if (!QFile::exists(m_filePath)) return m_filePath;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString backup = m_filePath + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFile::exists(backup); ++n) backup = m_filePath + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    // A rename keeps the file itself: an editor still writing it goes on writing the copy.
    if (!QFile::rename(m_filePath, backup)) return {};
    qCWarning(lcSettings).noquote() << "damaged preferences file kept as" << backup;
    return backup;
}

SettingsStore::Flush SettingsStore::cannotSave(const QString& reason)
{
    if (m_saveError != reason)
        qCWarning(lcSettings).noquote() << "preferences not saved:" << reason << "- changes hold until the application quits";
    m_saveError = reason;
    return Flush::failed;
}

SettingsStore::Flush SettingsStore::flushLocked(QList<Change>& changes)
{
    if (m_pending.isEmpty()) return Flush::done;
    // Written after the second look, or by the worker that waits for the lock.
    if ((m_lookAgain.isValid() && !m_lookAgain.isFinished()) || m_retrying) return Flush::waiting;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Cooperating writers take turns on the read-modify-write, and nothing is
    // written without the lock: while another writer holds it, our changes wait
    // in memory (reads see them) and a worker writes them once it is free.
    QLockFile lock(lockPath());
    QString reason;
    switch (takeLock(lock, lockPath(), 0, nullptr, &reason)) {
    case LockTaking::taken:
        return writeUnderLock(changes);
    case LockTaking::failed:
        return cannotSave(reason);
    case LockTaking::held:
        break;
    }
    // Closing, no worker is left to wait.
    if (m_closing) return cannotSave(QStringLiteral("another writer holds the lock %1 as the store closes").arg(lockPath()));
    retryLater();
    return Flush::waiting;
}

SettingsStore::Flush SettingsStore::writeUnderLock(QList<Change>& changes)
{
    if (m_pending.isEmpty()) return Flush::done;
    // Another writer's change that the watcher has not delivered yet must not
    // be overwritten: start from what the file holds now.
    if (fileStamp() != m_lastSeen) {
        const Loaded loaded = readFile();
        m_lastSeen = loaded.stamp;
        if (loaded.state == Loaded::State::unreadable) return cannotSave(loaded.reason);
        if (loaded.state == Loaded::State::damaged) {
            noteDamaged(loaded, /*secondLook=*/false);
            if (m_damagedStamp.isEmpty()) return Flush::waiting;
        } else {
            m_damagedStamp.clear();
            takeLoadedLocked(loaded.values, changes);
        }
    }
    if (!m_damagedStamp.isEmpty()) {
        const QString copy = keepDamagedFileAside();
        if (copy.isEmpty()) return cannotSave(QStringLiteral("the damaged file cannot be set aside"));
        m_damagedStamp.clear();
        if (copy != m_filePath) {
            m_copyAside = copy;
            m_copyAsideBase = m_onDisk;
            QMetaObject::invokeMethod(this, [this] { watchCopyAside(); }, Qt::QueuedConnection);
        }
    }
    QJsonObject merged = m_onDisk;
    applyPending(merged, m_pending);
    if (!write(merged)) return Flush::failed;
    m_onDisk = merged;
    m_pending.clear();
    m_saveError.clear();
    return Flush::done;
}

void SettingsStore::retryLater()
{
    m_retrying = true;
    if (!m_lockWaitLogged)
        qCInfo(lcSettings).noquote() << "another writer holds the preferences lock; changes wait until it is free";
    m_lockWaitLogged = true;
    if (!m_retryQueue)
        m_retryQueue = std::make_unique<SerialQueue>(QStringLiteral("com.pruvelkaston.Orvane.SettingsStore"), &scheduler());
    m_retryQueue->async([this] { retry(); });
}

void SettingsStore::retry()
{
    // On the worker, a short wait at a time, queued again while the other writer
    // holds the lock (a lock left by a writer that died is broken once stale), so
    // that the queue can always stop between two waits.
    QLockFile lock(lockPath());
    QString reason;
    const LockTaking taking = takeLock(lock, lockPath(), retryLockWaitMs, &m_closing, &reason);
    if (taking == LockTaking::held && !m_closing) {
        m_retryQueue->async([this] { retry(); });
        return;
    }
    QList<Change> changes;
    {
        std::lock_guard guard(m_mutex);
        m_retrying = false;
        if (m_closing) return;
        if (taking == LockTaking::failed) cannotSave(reason);
        else if (writeUnderLock(changes) == Flush::done) m_lockWaitLogged = false;
    }
    if (changes.isEmpty()) return;
    m_retryQueue->deliver([self = QPointer(this), changes] {
        if (self) self->announce(changes);
    });
}

bool SettingsStore::saveBeforeQuit(int lockWaitMs)
{
    QList<Change> changes;
    const bool saved = finishWrites(lockWaitMs, changes);
    announce(changes);
    return saved;
}

bool SettingsStore::finishWrites(int lockWaitMs, QList<Change>& changes)
{
    m_closing = true;
    // The worker gives up its wait; what is left of it happens here.
    if (m_retryQueue) m_retryQueue->stop();
    std::lock_guard guard(m_mutex);
    m_retrying = false;
    // A file that did not parse gets no second look now: it is read again under
    // the lock, and set aside if it still does not parse.
    if (m_lookAgain.isValid() && !m_lookAgain.isFinished()) {
        m_lookAgain.cancel();
        m_lastSeen.clear();
    }
    if (m_pending.isEmpty()) return true;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QLockFile lock(lockPath());
    QString reason;
    LockTaking taking = takeLock(lock, lockPath(), 0, nullptr, &reason);
    if (taking == LockTaking::held && lockWaitMs > 0) {
        qCInfo(lcSettings).noquote()
            << QStringLiteral("another writer holds the preferences lock; waiting up to %1 ms to save before quitting").arg(lockWaitMs);
        taking = takeLock(lock, lockPath(), lockWaitMs, nullptr, &reason);
    }
    if (taking == LockTaking::taken) {
        if (writeUnderLock(changes) == Flush::done) return true;
        reason = m_saveError;
    } else if (taking == LockTaking::held) {
        reason = QStringLiteral("another writer holds the lock %1").arg(lockPath());
    }
    QStringList lost = m_pending.keys();
    lost.sort();
    qCWarning(lcSettings).noquote() << QStringLiteral("preferences not saved before closing: %1; the changes to %2 are lost")
                                           .arg(reason, lost.join(QStringLiteral(", ")));
    return false;
}

bool SettingsStore::write(const QJsonObject& values)
{
    if (!fitsSizeRule(values)) {
        cannotSave(QStringLiteral("they would grow beyond %1 bytes").arg(maxFileSize));
        return false;
    }
    const QByteArray bytes = fileBytes(values);
    // A dangling link is replaced by a file here, never followed to create one elsewhere.
    if (isDanglingLink(QFile::encodeName(m_filePath)) && !QFile::remove(m_filePath)) {
        cannotSave(QStringLiteral("cannot replace the dangling link %1").arg(m_filePath));
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        cannotSave(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!file.commit()) {
        cannotSave(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    m_lastSeen = fileStamp();   // our own write is not news
    return true;
}

void SettingsStore::reload()
{
    QList<Change> changes;
    {
        std::lock_guard lock(m_mutex);
        const Loaded loaded = readFile();
        m_lastSeen = loaded.stamp;
        switch (loaded.state) {
        case Loaded::State::damaged:
            // Keep the last good values; a second look decides.
            noteDamaged(loaded, /*secondLook=*/false);
            break;
        case Loaded::State::unreadable:
            break;
        case Loaded::State::ok:
        case Loaded::State::missing:
            m_lookAgain.cancel();   // mended before the second look
            m_damagedStamp.clear();
            takeLoadedLocked(loaded.values, changes);
            flushLocked(changes);   // changes that waited for a readable file
            break;
        }
    }
    announce(changes);
}

void SettingsStore::watchCopyAside()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_copyAside.isEmpty()) return;
        m_watcher->addPath(m_copyAside);
    }
    // It may have been completed before the watch began.
    takeCompletedCopy();
}

void SettingsStore::takeCompletedCopy()
{
    QList<Change> changes;
    {
        std::lock_guard lock(m_mutex);
        if (m_copyAside.isEmpty()) return;
        const Loaded copy = load(m_copyAside);
        if (copy.state == Loaded::State::damaged || copy.state == Loaded::State::unreadable) return;   // not done yet
        m_watcher->removePath(m_copyAside);
        if (copy.state == Loaded::State::ok) {
            // What the editor changed, against what the file held when it began, goes
            // on top of what was written since: neither its edit nor ours is lost.
            QSet<QString> names;
            for (auto it = m_copyAsideBase.begin(); it != m_copyAsideBase.end(); ++it) names.insert(it.key());
            for (auto it = copy.values.begin(); it != copy.values.end(); ++it) names.insert(it.key());
            for (const QString& name : names) {
                const QJsonValue now = copy.values.value(name);
                if (now == m_copyAsideBase.value(name)) continue;
                const QJsonValue old = m_values.value(name);
                m_pending.insert(name, now);
                if (now.isUndefined()) m_values.remove(name);
                else m_values.insert(name, now);
                if (old != now) changes.append({name, now, old});
            }
            qCWarning(lcSettings).noquote() << "the edit of" << m_copyAside
                                            << "was completed after it was set aside; its changes are taken in";
        }
        m_copyAside.clear();
        m_copyAsideBase = {};
        flushLocked(changes);
    }
    announce(changes);
}

void SettingsStore::takeLoadedLocked(const QJsonObject& values, QList<Change>& changes)
{
    m_onDisk = values;
    QJsonObject next = values;
    applyPending(next, m_pending);   // our own changes not yet written stay on top
    QList<Change> found;
    QSet<QString> names;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) names.insert(it.key());
    for (auto it = next.begin(); it != next.end(); ++it) names.insert(it.key());
    for (const QString& name : names) {
        const QJsonValue old = m_values.value(name);
        const QJsonValue now = next.value(name);
        if (old != now) found.append({name, now, old});
    }
    std::sort(found.begin(), found.end(), [](const Change& a, const Change& b) { return a.name < b.name; });
    for (const Change& change : found)
        qCDebug(lcSettings).noquote() << change.name << "changed on disk:" << describe(change.old) << "->"
                                      << describe(change.now);
    changes += found;
    m_values = next;
}

void SettingsStore::announce(QList<Change> changes)
{
    for (const Change& change : changes) emit storedValueChanged(change.name, change.now, change.old);
}

QString SettingsStore::fileStamp() const
{
    struct stat info {};
    if (::stat(QFile::encodeName(m_filePath).constData(), &info) != 0) return QString();
    return stampOf(info);
}

void SettingsStore::watch()
{
    m_watcher = new QFileSystemWatcher(this);
    const QString dir = QFileInfo(m_filePath).absolutePath();
    QDir().mkpath(dir);
    m_watcher->addPath(dir);
    if (QFile::exists(m_filePath)) m_watcher->addPath(m_filePath);
    const auto changed = [this](const QString& path) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_copyAside.isEmpty() && path == m_copyAside) {
                QMetaObject::invokeMethod(this, [this] { takeCompletedCopy(); }, Qt::QueuedConnection);
                return;
            }
        }
        // An atomic replace (ours or another writer's) drops the watch on the old file.
        if (QFile::exists(m_filePath) && !m_watcher->files().contains(m_filePath)) m_watcher->addPath(m_filePath);
        // The folder is shared with other programs: only our file's change counts.
        {
            std::lock_guard lock(m_mutex);
            if (fileStamp() == m_lastSeen) return;
        }
        reload();
    };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
}
