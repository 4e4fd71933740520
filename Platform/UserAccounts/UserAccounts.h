#pragma once

#include "Platform/Platform.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// One account of the user directory, its fields as the directory gives them
// (a missing field is empty).
struct UserRecord {
    QString uid;
    QString name;
    QString shell;
    bool operator==(const UserRecord&) const = default;
};

// The local user directory. records() may be called from any thread.
class UserAccounts : public QObject {
    Q_OBJECT
public:
    // Every account; none when the directory cannot be read.
    virtual std::optional<QList<UserRecord>> records() const = 0;
    // The lowest user id of a person's account (ids below it are the system's).
    virtual qint64 firstUserID() const = 0;
    // Ids that are never a person's account even above the first.
    virtual QList<qint64> excludedIDs() const = 0;

    static std::unique_ptr<UserAccounts> create(Platform::Mode mode);
};

// In memory, set by the simulator; its accounts count from 501 as the system's
// own directory numbers them.
class SimulatedUserAccounts final : public UserAccounts {
    Q_OBJECT
public:
    std::optional<QList<UserRecord>> records() const override;
    qint64 firstUserID() const override { return 501; }
    QList<qint64> excludedIDs() const override { return {}; }

    // None: the directory cannot be read.
    void setRecords(std::optional<QList<UserRecord>> records);

private:
    mutable std::mutex m_mutex;
    std::optional<QList<UserRecord>> m_records = QList<UserRecord>{{QStringLiteral("501"), QStringLiteral("user"),
                                                                    QStringLiteral("/bin/bash")}};
};

// The password database (NSS, so directory services configured there count);
// people's ids start at UID_MIN of the login definitions, and nobody is not one.
class NativeUserAccounts final : public UserAccounts {
    Q_OBJECT
public:
    explicit NativeUserAccounts(const QString& loginDefs = QStringLiteral("/etc/login.defs"));
    std::optional<QList<UserRecord>> records() const override;
    qint64 firstUserID() const override { return m_firstUserID; }
    QList<qint64> excludedIDs() const override { return {nobodyID}; }

    static constexpr qint64 nobodyID = 65534;
    static constexpr qint64 defaultFirstUserID = 1000;
    // UID_MIN of a login definitions text; the default when absent or unreadable.
    static qint64 firstUserIDFrom(const QByteArray& loginDefs);

private:
    qint64 m_firstUserID;
};
