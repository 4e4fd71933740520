#include "Platform/CalendarStore/EdsCalendarStore.h"

#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <dlfcn.h>

Q_DECLARE_LOGGING_CATEGORY(lcCalendarStore)

namespace {
// The backend module, loaded once and kept for the process: GLib may still call
// into it after the last store has gone.
struct Module {
    MakeEdsCalendarBackend make = nullptr;
    QString error;
};

const Module& module()
{
    static const Module loaded = [] {
        Module m;
        // Installed beside the program (lib/ next to bin/); a program of the build
        // tree that is not in bin/ (a test) takes the module where the build made it.
        QStringList candidates;
        if (QCoreApplication::instance())
            candidates << QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("../lib/") + QLatin1String(edsCalendarModuleName));
#ifdef ORVANE_EDS_MODULE_BUILT
        candidates << QStringLiteral(ORVANE_EDS_MODULE_BUILT);
#endif
        for (const QString& path : std::as_const(candidates)) {
            if (!QFileInfo::exists(path)) continue;
            void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                m.error = QString::fromLocal8Bit(::dlerror());
                return m;
            }
            m.make = reinterpret_cast<MakeEdsCalendarBackend>(::dlsym(handle, makeEdsCalendarBackendName));
            if (!m.make) m.error = QString::fromLocal8Bit(::dlerror());
            return m;
        }
        m.error = QStringLiteral("%1 is not installed").arg(QLatin1String(edsCalendarModuleName));
        return m;
    }();
    return loaded;
}

std::unique_ptr<EdsCalendarBackend> makeBackend()
{
    const Module& m = module();
    return std::unique_ptr<EdsCalendarBackend>(m.make ? m.make() : nullptr);
}

// What a store without its backend answers a query with.
class NoEvents final : public CalendarQuery {
public:
    QList<StoredCalendar> calendars() override { return {}; }
    QList<StoredEvent> events(const QDateTime&, const QDateTime&, const QSet<QString>&) override { return {}; }
};
}   // namespace

struct EdsCalendarStore::Private {
    enum class Connection { connecting, connected, absent };
    QString consentPath;
    Connection connection = Connection::connecting;
    bool consented = false;
    QList<std::function<void(bool, bool)>> pendingRequests;
    std::unique_ptr<EdsCalendarBackend> backend;
};

EdsCalendarStore::EdsCalendarStore(const QString& consentPath) : d(std::make_unique<Private>())
{
    d->consentPath = consentPath;
    d->consented = QFileInfo::exists(consentPath);
    d->backend = makeBackend();
    if (!d->backend) {
        d->connection = Private::Connection::absent;
        qCInfo(lcCalendarStore) << "No calendar service (Evolution Data Server):" << module().error
                                << "- calendars stay empty";
        return;
    }
    // The backend goes with the store, and reports nothing after it.
    d->backend->connectRegistry({[this](bool reached, const QString& error) { registryReady(reached, error); },
                                 [this] { emit storeChanged(); }});
}

EdsCalendarStore::~EdsCalendarStore() = default;

void EdsCalendarStore::registryReady(bool reached, const QString& error)
{
    d->connection = reached ? Private::Connection::connected : Private::Connection::absent;
    if (!reached)
        qCInfo(lcCalendarStore) << "No calendar service (Evolution Data Server):" << error << "- calendars stay empty";
    if (reached && d->consented) d->backend->watch();
    for (auto& done : std::exchange(d->pendingRequests, {})) answerRequest(std::move(done));
    if (!reached) emit authorizationStatusChanged();
    // Queries made while connecting found nothing yet.
    if (d->consented) emit storeChanged();
}

bool EdsCalendarStore::isConnecting() const { return d->connection == Private::Connection::connecting; }

int EdsCalendarStore::authorizationStatus() const
{
    if (d->connection == Private::Connection::absent) return restricted;
    return d->consented ? fullAccess : notDetermined;
}

void EdsCalendarStore::requestFullAccess(std::function<void(bool, bool)> done)
{
    if (isConnecting()) {
        d->pendingRequests.append(std::move(done));
        return;
    }
    answerRequest(std::move(done));
}

void EdsCalendarStore::answerRequest(std::function<void(bool, bool)> done)
{
    const bool connected = d->connection == Private::Connection::connected;
    if (connected && !d->consented) {
        QDir().mkpath(QFileInfo(d->consentPath).absolutePath());
        QFile record(d->consentPath);
        if (record.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            record.write("granted\n");
            record.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            d->consented = true;
            d->backend->watch();
        } else {
            qCWarning(lcCalendarStore) << "Cannot record calendar consent at" << d->consentPath;
        }
    }
    const bool granted = connected && d->consented;
    Scheduler::main().post([done = std::move(done), granted] { done(granted, false); });
}

QList<StoredCalendar> EdsCalendarStore::calendars() const
{
    // Nothing is read before the user's consent.
    if (d->connection != Private::Connection::connected || !d->consented) return {};
    return d->backend->calendars();
}

std::unique_ptr<CalendarQuery> EdsCalendarStore::makeQuery() const
{
    if (!d->backend) return std::make_unique<NoEvents>();
    // A query made while the registry is still being reached finds nothing; the
    // change posted when it is reached asks again.
    return d->backend->makeQuery(d->connection == Private::Connection::connected && d->consented);
}

std::optional<StoredEvent> EdsCalendarStore::eventFromICalendar(const QByteArray& text, const QString& sourceUid,
                                                                const QString& ownAddress, const QTimeZone& zone)
{
    const std::unique_ptr<EdsCalendarBackend> backend = makeBackend();
    if (!backend) return std::nullopt;
    return backend->eventFromICalendar(text, sourceUid, ownAddress, zone);
}
