#include "Orvane/Settings/SettingsStore.h"

#include "Platform/Platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cmath>

#include <sys/stat.h>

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

QString describe(const QJsonValue& value)
{
    if (value.isUndefined()) return QStringLiteral("(none)");
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}
}

SettingsStore::SettingsStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    const Loaded loaded = readFile();
    if (loaded.ok) m_values = loaded.values;
    else if (loaded.exists) m_damagedOnDisk = true;
    watch();
}

SettingsStore::~SettingsStore()
{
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

void SettingsStore::setStoredValue(const QString& name, const QJsonValue& value)
{
    QJsonValue old;
    QJsonValue now = value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    {
        std::lock_guard lock(m_mutex);
        old = m_values.value(name);
        if (old == now) return;
        QJsonObject next = m_values;
        if (now.isUndefined()) next.remove(name);
        else next.insert(name, now);
        // Kept in memory even when the file cannot be written, so the running
        // application goes on with what the user chose.
        save(next);
        m_values = next;
    }
    emit storedValueChanged(name, now, old);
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

SettingsStore::Loaded SettingsStore::readFile(bool quiet) const
{
    Loaded loaded;
    QFile file(m_filePath);
    if (!file.exists()) {
        loaded.ok = true;
        return loaded;
    }
    loaded.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (!quiet) qCWarning(lcSettings).noquote() << "cannot read" << m_filePath << ":" << file.errorString();
        return loaded;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        if (!quiet) qCWarning(lcSettings).noquote() << "preferences file" << m_filePath << "is damaged:"
                                        << (error.error != QJsonParseError::NoError ? error.errorString()
                                                                                    : QStringLiteral("not a JSON object"));
        return loaded;
    }
    loaded.ok = true;
    loaded.values = doc.object();
    return loaded;
}

bool SettingsStore::keepDamagedFileAside()
{
    if (!QFile::exists(m_filePath)) return true;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString backup = m_filePath + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFile::exists(backup); ++n) backup = m_filePath + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(m_filePath, backup)) {
        qCWarning(lcSettings).noquote() << "cannot keep the damaged preferences file aside; it is left untouched"
                                        << "and changes are not saved";
        return false;
    }
    qCWarning(lcSettings).noquote() << "damaged preferences file kept as" << backup;
    return true;
}

bool SettingsStore::save(const QJsonObject& values)
{
    if (m_damagedOnDisk) {
        // Re-check: the damage may have been mended by whoever wrote it.
        const Loaded now = readFile(/*quiet=*/true);
        if (now.exists && !now.ok && !keepDamagedFileAside()) return false;
        m_damagedOnDisk = false;
    }
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcSettings).noquote() << "cannot write" << m_filePath << ":" << file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCWarning(lcSettings).noquote() << "cannot write" << m_filePath << ":" << file.errorString();
        return false;
    }
    m_lastSeen = fileStamp();   // our own write is not news
    return true;
}

void SettingsStore::reload()
{
    const Loaded loaded = readFile();
    if (!loaded.ok) {
        // Keep the last good values; the file is set aside before the next write.
        std::lock_guard lock(m_mutex);
        m_damagedOnDisk = true;
        return;
    }
    applyLoaded(loaded.values);
}

void SettingsStore::applyLoaded(const QJsonObject& values)
{
    QList<std::tuple<QString, QJsonValue, QJsonValue>> changes;
    {
        std::lock_guard lock(m_mutex);
        m_damagedOnDisk = false;
        QSet<QString> names;
        for (auto it = m_values.begin(); it != m_values.end(); ++it) names.insert(it.key());
        for (auto it = values.begin(); it != values.end(); ++it) names.insert(it.key());
        for (const QString& name : names) {
            const QJsonValue old = m_values.value(name);
            const QJsonValue now = values.value(name);
            if (old != now) changes.append({name, now, old});
        }
        m_values = values;
    }
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    for (const auto& [name, now, old] : changes) {
        qCDebug(lcSettings).noquote() << name << "changed on disk:" << describe(old) << "->" << describe(now);
        emit storedValueChanged(name, now, old);
    }
}

QString SettingsStore::fileStamp() const
{
    // Inode, size and modification time to the nanosecond: an atomic replace
    // always brings a new inode, an edit in place a new time or size.
    struct stat info {};
    if (::stat(QFile::encodeName(m_filePath).constData(), &info) != 0) return QString();
    return QStringLiteral("%1:%2:%3.%4")
        .arg(quint64(info.st_ino))
        .arg(qint64(info.st_size))
        .arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec));
}

void SettingsStore::watch()
{
    m_watcher = new QFileSystemWatcher(this);
    const QString dir = QFileInfo(m_filePath).absolutePath();
    QDir().mkpath(dir);
    m_watcher->addPath(dir);
    if (QFile::exists(m_filePath)) m_watcher->addPath(m_filePath);
    m_lastSeen = fileStamp();
    const auto changed = [this] {
        // An atomic replace (ours or another writer's) drops the watch on the old file.
        if (QFile::exists(m_filePath) && !m_watcher->files().contains(m_filePath)) m_watcher->addPath(m_filePath);
        // The folder is shared with other programs: only our file's change counts.
        {
            std::lock_guard lock(m_mutex);
            const QString stamp = fileStamp();
            if (stamp == m_lastSeen) return;
            m_lastSeen = stamp;
        }
        reload();
    };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
}
