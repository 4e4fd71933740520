#include "Platform/UserAccounts/UserAccounts.h"

#include <QFile>
#include <QLoggingCategory>

#include <pwd.h>

#include <cerrno>
#include <vector>

Q_LOGGING_CATEGORY(lcUserAccounts, "com.pruvelkaston.Orvane.UserAccounts")

std::unique_ptr<UserAccounts> UserAccounts::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedUserAccounts>();
    return std::make_unique<NativeUserAccounts>();
}

std::optional<QList<UserRecord>> SimulatedUserAccounts::records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

void SimulatedUserAccounts::setRecords(std::optional<QList<UserRecord>> records)
{
    std::lock_guard lock(m_mutex);
    m_records = std::move(records);
}

NativeUserAccounts::NativeUserAccounts(const QString& loginDefs)
{
    QFile file(loginDefs);
    m_firstUserID = file.open(QIODevice::ReadOnly) ? firstUserIDFrom(file.readAll()) : defaultFirstUserID;
}

qint64 NativeUserAccounts::firstUserIDFrom(const QByteArray& loginDefs)
{
    qint64 found = defaultFirstUserID;
    for (const QByteArray& raw : loginDefs.split('\n')) {
        const QByteArray line = raw.simplified();
        if (line.startsWith('#')) continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2 || fields[0] != "UID_MIN") continue;
        bool ok = false;
        const qint64 value = fields[1].toLongLong(&ok, 10);
        if (ok && value > 0) found = value;
    }
    return found;
}

std::optional<QList<UserRecord>> NativeUserAccounts::records() const
{
    // The database's walk keeps its place in the C library: one walker at a time.
    static std::mutex walk;
    std::lock_guard lock(walk);
    QList<UserRecord> list;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    setpwent();
    for (;;) {
        const int error = getpwent_r(&entry, buffer.data(), buffer.size(), &result);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !result) {
            if (error != 0 && error != ENOENT) {
                qCWarning(lcUserAccounts, "Reading the password database failed (%d)", error);
                endpwent();
                return std::nullopt;
            }
            break;
        }
        list.append({QString::number(result->pw_uid), QString::fromLocal8Bit(result->pw_name),
                     QString::fromLocal8Bit(result->pw_shell ? result->pw_shell : "")});
    }
    endpwent();
    return list;
}
