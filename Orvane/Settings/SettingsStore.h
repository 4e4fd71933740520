#pragma once

// The typed preferences store. Every setting is a typed key from SettingsKeys:
//
//   #include "Orvane/Settings/SettingsKeys.h"
//   const bool on = Defaults::get(SettingsKeys::enableVolume);
//   Defaults::set(SettingsKeys::musicApp, MusicApp::spotify);
//   Defaults::set(SettingsKeys::showOnDisplayUUID, std::nullopt);      // removes the entry
//   Defaults::subscribe(SettingsKeys::enableVolume, this, [](bool now, bool before) { ... });
//
// Reads yield the key's default when nothing usable is stored; nothing here throws
// or fails to its caller. Subscribers hear (new, old) for every change of the
// stored entry, whoever made it (this process, the simulator, or an edit of the
// file), and nothing when they subscribe. QML reaches the same values through the
// `Settings` singleton (Orvane/Settings/Settings.h).
//
// Tests build their own store on a temporary file and install it:
//   SettingsStore store(dir.filePath("prefs.json"));  SettingsStore::setShared(&store);
//
// The entries live in one JSON object, <configDir>/com.pruvelkaston.Orvane.json,
// each in the stored form of its kind, so that a string where a boolean belongs
// reads as the default.

#include "Orvane/Settings/SettingsEnums.h"
#include "Orvane/Status/WeatherManager.h"
#include "Runtime/TaskHandle.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class Scheduler;
class SerialQueue;

// Stored form of each kind of value. encode: nullopt when the value cannot be
// encoded; an undefined QJsonValue means "no entry" (an optional's none).
// toJson/fromJson give the value's own JSON form, which the simulator and QML
// use; it equals the stored form except for the coded weather record.
template <class T>
struct SettingsCodec;

template <>
struct SettingsCodec<bool> {
    static std::optional<QJsonValue> encode(bool v) { return QJsonValue(v); }
    static std::optional<bool> decode(const QJsonValue& v)
    {
        if (!v.isBool()) return std::nullopt;
        return v.toBool();
    }
};

template <>
struct SettingsCodec<double> {
    static std::optional<QJsonValue> encode(double v);
    static std::optional<double> decode(const QJsonValue& v)
    {
        if (!v.isDouble()) return std::nullopt;
        return v.toDouble();
    }
};

template <>
struct SettingsCodec<QString> {
    static std::optional<QJsonValue> encode(const QString& v) { return QJsonValue(v); }
    static std::optional<QString> decode(const QJsonValue& v)
    {
        if (!v.isString()) return std::nullopt;
        return v.toString();
    }
};

template <SettingsEnum E>
struct SettingsCodec<E> {
    static std::optional<QJsonValue> encode(E v) { return QJsonValue(rawValue(v)); }
    static std::optional<E> decode(const QJsonValue& v)
    {
        if (!v.isString()) return std::nullopt;
        return enumFromRawValue<E>(v.toString());
    }
};

// Set of strings: an array, order not significant; duplicates collapse.
template <>
struct SettingsCodec<QSet<QString>> {
    static std::optional<QJsonValue> encode(const QSet<QString>& v);
    static std::optional<QSet<QString>> decode(const QJsonValue& v);
};

// Dictionary of strings: entries that are not strings are dropped.
template <>
struct SettingsCodec<QMap<QString, QString>> {
    static std::optional<QJsonValue> encode(const QMap<QString, QString>& v);
    static std::optional<QMap<QString, QString>> decode(const QJsonValue& v);
};

// Array of an enumeration: elements that do not decode are dropped, the others keep their order.
template <SettingsEnum E>
struct SettingsCodec<QList<E>> {
    static std::optional<QJsonValue> encode(const QList<E>& v)
    {
        QJsonArray array;
        for (E e : v) array.append(rawValue(e));
        return QJsonValue(array);
    }
    static std::optional<QList<E>> decode(const QJsonValue& v)
    {
        if (!v.isArray()) return std::nullopt;
        QList<E> list;
        for (const QJsonValue& element : v.toArray())
            if (auto e = SettingsCodec<E>::decode(element)) list.append(*e);
        return list;
    }
};

// The cached weather: a string holding the record's compact JSON, keys sorted.
template <>
struct SettingsCodec<WeatherManager::CachedWeather> {
    static std::optional<QJsonValue> encode(const WeatherManager::CachedWeather& v, QString* error = nullptr);
    static std::optional<WeatherManager::CachedWeather> decode(const QJsonValue& v);
    static std::optional<QJsonValue> toJson(const WeatherManager::CachedWeather& v);
    static std::optional<WeatherManager::CachedWeather> fromJson(const QJsonValue& v);
};

template <class T>
struct SettingsCodec<std::optional<T>> {
    static std::optional<QJsonValue> encode(const std::optional<T>& v, QString* error = nullptr)
    {
        if (!v) return QJsonValue(QJsonValue::Undefined);
        if constexpr (std::is_same_v<T, WeatherManager::CachedWeather>) return SettingsCodec<T>::encode(*v, error);
        else return SettingsCodec<T>::encode(*v);
    }
    static std::optional<std::optional<T>> decode(const QJsonValue& v)
    {
        auto decoded = SettingsCodec<T>::decode(v);
        if (!decoded) return std::nullopt;
        return std::optional<T>(std::move(*decoded));
    }
};

// Name and default of one setting, without its value type: what the store, the
// simulator and QML need to handle every key alike.
class AnyKey {
public:
    explicit AnyKey(const char* name) : m_name(QString::fromLatin1(name)) {}
    virtual ~AnyKey() = default;
    AnyKey(const AnyKey&) = delete;
    AnyKey& operator=(const AnyKey&) = delete;

    const QString& name() const { return m_name; }
    virtual bool isOptional() const = 0;
    // The stored form of the default; undefined for the optional keys, which register none.
    virtual QJsonValue encodedDefault() const = 0;
    // The value a stored entry (undefined: none) reads as, in the value's JSON form.
    virtual QJsonValue readJson(const QJsonValue& stored) const = 0;
    // Stored form of a value given in its JSON form: nullopt when it is no value of
    // the key's type; undefined for an optional key given null.
    virtual std::optional<QJsonValue> storedFromJson(const QJsonValue& json, QString* error) const = 0;

private:
    QString m_name;
};

template <class T>
class Key final : public AnyKey {
public:
    using Value = T;
    Key(const char* name, T defaultValue) : AnyKey(name), m_default(std::move(defaultValue)) {}

    const T& defaultValue() const { return m_default; }
    T decode(const QJsonValue& stored) const
    {
        if (stored.isUndefined()) return m_default;
        auto value = SettingsCodec<T>::decode(stored);
        return value ? std::move(*value) : m_default;
    }
    // nullopt when the value cannot be encoded (the reason in *error).
    std::optional<QJsonValue> encode(const T& value, QString* error = nullptr) const
    {
        std::optional<QJsonValue> encoded;
        if constexpr (std::is_same_v<T, std::optional<WeatherManager::CachedWeather>>)
            encoded = SettingsCodec<T>::encode(value, error);
        else encoded = SettingsCodec<T>::encode(value);
        if (!encoded && error && error->isEmpty()) *error = QStringLiteral("a number JSON cannot hold");
        return encoded;
    }

    bool isOptional() const override { return IsOptional<T>::value; }
    QJsonValue encodedDefault() const override
    {
        auto encoded = encode(m_default);
        return encoded ? *encoded : QJsonValue(QJsonValue::Undefined);
    }
    QJsonValue readJson(const QJsonValue& stored) const override { return toJson(decode(stored)); }
    std::optional<QJsonValue> storedFromJson(const QJsonValue& json, QString* error) const override;

private:
    template <class U> struct IsOptional : std::false_type {};
    template <class U> struct IsOptional<std::optional<U>> : std::true_type {};
    static QJsonValue toJson(const T& value);
    T m_default;
};

class SettingsStore : public QObject {
    Q_OBJECT
public:
    // Loads the file (missing: every key reads its default) and watches it for
    // changes by other writers. `scheduler` (default: Scheduler::main() when
    // needed) times the second look at a file that did not parse.
    explicit SettingsStore(const QString& filePath, Scheduler* scheduler = nullptr, QObject* parent = nullptr);
    ~SettingsStore() override;

    // The process's store: the one a test installed, else the application's file
    // under Paths::configDir(). setShared(nullptr) goes back to the default.
    static SettingsStore& shared();
    static void setShared(SettingsStore* store);
    static QString defaultFilePath();
    static constexpr const char* domain = "com.pruvelkaston.Orvane";
    // Bounds beyond which a file is damaged and a value is refused. One rule holds
    // for reading and writing alike: the entries as compact JSON take at most
    // maxFileSize bytes, so whatever loads can be saved and whatever is saved loads.
    static constexpr qint64 maxFileSize = 1024 * 1024;
    // Another writer may save the same entries indented: a file is read up to this
    // many bytes on disk, then judged by its compact size. What this store writes
    // stays within maxFileSize bytes on disk.
    static constexpr qint64 maxReadSize = 8 * maxFileSize;
    static constexpr int maxNestingDepth = 32;
    // Preferences up to this compact size are written indented, for people who
    // read the file; larger ones compact, since indenting deep nesting multiplies them.
    static constexpr qint64 indentedUpTo = 64 * 1024;
    // The depth of a value: 0 for a scalar, one more than its deepest element
    // for an array or object. Stops counting past `limit`.
    static int nestingDepth(const QJsonValue& value, int limit = maxNestingDepth);
    // Whether entries are within the size rule.
    static bool fitsSizeRule(const QJsonObject& values);
    // The bytes a write puts in the file.
    static QByteArray fileBytes(const QJsonObject& values);

    QString filePath() const { return m_filePath; }

    template <class T>
    T get(const Key<T>& key) const
    {
        registerDefault(key);
        return key.decode(storedValue(key.name()));
    }

    template <class T>
    void set(const Key<T>& key, const std::type_identity_t<T>& value)
    {
        registerDefault(key);
        QString error;
        const auto encoded = key.encode(value, &error);
        if (!encoded) {
            // A value that cannot be stored must not cost the one stored before.
            reportEncodeFailure(key.name(), error);
            return;
        }
        setStoredValue(key.name(), *encoded);
    }

    // Calls `callback(newValue, oldValue)` for every later change of the key's
    // stored entry, on `context`'s thread, until `context` is destroyed.
    template <class T, class F>
    QMetaObject::Connection subscribe(const Key<T>& key, const QObject* context, F&& callback)
    {
        registerDefault(key);
        return connect(this, &SettingsStore::storedValueChanged, context,
                       [&key, cb = std::forward<F>(callback)](const QString& name, const QJsonValue& now,
                                                              const QJsonValue& before) {
                           if (name == key.name()) cb(key.decode(now), key.decode(before));
                       });
    }

    // The entry the domain holds, in its stored form; undefined when there is none.
    QJsonValue storedValue(const QString& name) const;
    // Sets an entry in any stored form (undefined or null removes it) and tells
    // subscribers when the entry changed. This is also how another writer's
    // change arrives. A value nested too deeply, or one that would make the
    // file too large, is refused (false, the reason in *error) and the
    // previous entry kept. A change the file cannot take (it cannot be read or
    // written) holds for this run only: false, the reason in *error. While
    // another writer holds the file's lock the change waits, seen by every read,
    // and is written by a worker once the lock is free. Anything at the lock's
    // path but a lock file (a folder, a pipe, a link, a socket) is never opened:
    // the change is not saved (false) until it is gone.
    bool setStoredValue(const QString& name, const QJsonValue& value, QString* error = nullptr);
    QJsonObject storedValues() const;

    // The registration layer: the encoded defaults of the keys touched so far.
    void registerDefault(const AnyKey& key) const;
    QJsonObject registeredDefaults() const;

    // Re-reads the file, telling subscribers of the entries that differ.
    void reload();

    // Writes the changes still waiting, for another writer's lock or a second
    // look at the file, waiting at most `lockWaitMs` for the lock. False, with
    // a log line naming the entries lost, when they could not be written. Runs
    // when the application is about to quit, and (without waiting) when the
    // store is destroyed; a change made after it is written at once or not at all.
    bool saveBeforeQuit(int lockWaitMs = quitLockWaitMs);
    // Long enough for another writer's read-modify-write, short enough not to hold up a quit.
    static constexpr int quitLockWaitMs = 2000;

signals:
    // An entry changed; values in stored form, undefined for "no entry".
    void storedValueChanged(const QString& name, const QJsonValue& newValue, const QJsonValue& oldValue);

private:
    struct Loaded {
        enum class State { missing, ok, damaged, unreadable };
        State state = State::missing;
        bool retryable = false;   // a parse failure: perhaps a write caught halfway
        QString reason;
        QString stamp;            // of what was read
        QJsonObject values;
    };
    struct Change {
        QString name;
        QJsonValue now;
        QJsonValue old;
    };
    // What became of our changes: on disk, waiting (for the lock or a second
    // look), or not savable (the reason in m_saveError).
    enum class Flush { done, waiting, failed };
    static Loaded load(const QString& path);
    Loaded readFile();
    Flush flushLocked(QList<Change>& changes);
    Flush writeUnderLock(QList<Change>& changes);
    Flush cannotSave(const QString& reason);
    void retryLater();
    void retry();
    bool finishWrites(int lockWaitMs, QList<Change>& changes);
    bool write(const QJsonObject& values);
    QString keepDamagedFileAside();
    void watchCopyAside();
    void takeCompletedCopy();
    void takeLoadedLocked(const QJsonObject& values, QList<Change>& changes);
    void announce(QList<Change> changes);
    void noteDamaged(const Loaded& loaded, bool secondLook);
    void lookAgain();
    void watch();
    QString fileStamp() const;
    QString lockPath() const { return m_filePath + QStringLiteral(".lock"); }
    Scheduler& scheduler() const;
    void reportEncodeFailure(const QString& name, const QString& error) const;

    QString m_filePath;
    Scheduler* m_scheduler = nullptr;
    mutable std::recursive_mutex m_mutex;
    // What the file held when last read or written, our changes not yet on
    // disk (undefined: removed), and the values the application sees: the
    // first with the second on top.
    QJsonObject m_onDisk;
    QHash<QString, QJsonValue> m_pending;
    QJsonObject m_values;
    mutable QJsonObject m_registered;
    // Stamp of a file found damaged twice: it is set aside before the next write.
    QString m_damagedStamp;
    TaskHandle m_lookAgain;
    bool m_unreadableLogged = false;
    QFileSystemWatcher* m_watcher = nullptr;
    QString m_lastSeen;
    // Waiting for another writer's lock, off the interface thread.
    std::unique_ptr<SerialQueue> m_retryQueue;
    bool m_retrying = false;
    bool m_lockWaitLogged = false;
    std::atomic<bool> m_closing{false};
    // Why our changes cannot be written, until a write succeeds.
    QString m_saveError;
    // The damaged file last set aside and what the file held before it: an
    // editor still writing it finishes there, and its changes are then taken in.
    QString m_copyAside;
    QJsonObject m_copyAsideBase;
};

template <class T>
QJsonValue Key<T>::toJson(const T& value)
{
    if constexpr (std::is_same_v<T, std::optional<WeatherManager::CachedWeather>>) {
        if (!value) return QJsonValue(QJsonValue::Null);
        auto json = SettingsCodec<WeatherManager::CachedWeather>::toJson(*value);
        return json ? *json : QJsonValue(QJsonValue::Null);
    } else if constexpr (IsOptional<T>::value) {
        if (!value) return QJsonValue(QJsonValue::Null);
        auto json = SettingsCodec<T>::encode(value);
        return json ? *json : QJsonValue(QJsonValue::Null);
    } else {
        auto json = SettingsCodec<T>::encode(value);
        return json ? *json : QJsonValue(QJsonValue::Null);
    }
}

template <class T>
std::optional<QJsonValue> Key<T>::storedFromJson(const QJsonValue& json, QString* error) const
{
    if constexpr (IsOptional<T>::value) {
        if (json.isNull() || json.isUndefined()) return QJsonValue(QJsonValue::Undefined);
    }
    if constexpr (std::is_same_v<T, std::optional<WeatherManager::CachedWeather>>) {
        auto record = SettingsCodec<WeatherManager::CachedWeather>::fromJson(json);
        if (!record) {
            if (error) *error = QStringLiteral("not a cached weather record");
            return std::nullopt;
        }
        return encode(T(*record), error);
    } else {
        auto value = SettingsCodec<T>::decode(json);
        if (!value) {
            if (error) *error = QStringLiteral("not a value of this setting's type");
            return std::nullopt;
        }
        return encode(*value, error);
    }
}

// One-line access to the process's store.
namespace Defaults {
template <class T>
T get(const Key<T>& key)
{
    return SettingsStore::shared().get(key);
}

template <class T>
void set(const Key<T>& key, const std::type_identity_t<T>& value)
{
    SettingsStore::shared().set(key, value);
}

template <class T, class F>
QMetaObject::Connection subscribe(const Key<T>& key, const QObject* context, F&& callback)
{
    return SettingsStore::shared().subscribe(key, context, std::forward<F>(callback));
}
}
