#include "Platform/SystemEvents/SystemEvents.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSystemEvents, "com.pruvelkaston.Orvane.SystemEvents")

namespace {
const QString timedate1 = QStringLiteral("org.freedesktop.timedate1");
const QString timedatePath = QStringLiteral("/org/freedesktop/timedate1");
// The zone files are at most a few kilobytes; a larger file is not read whole.
constexpr qint64 largestZoneFile = 1 << 20;
}

NativeSystemEvents::NativeSystemEvents(QDBusConnection systemBus, const QString& localtime)
    : m_system(std::move(systemBus)), m_localtime(localtime)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) emit didBecomeActive();
        });
    }

    // A real-time timer that never expires: the kernel cancels it, waking us,
    // exactly when someone sets the clock.
    m_clockFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockFd < 0) {
        qCWarning(lcSystemEvents) << "clock changes are not followed:" << std::strerror(errno);
    } else {
        armClockWatch();
        m_clockNotifier = new QSocketNotifier(m_clockFd, QSocketNotifier::Read, this);
        connect(m_clockNotifier, &QSocketNotifier::activated, this, &NativeSystemEvents::clockFired);
    }

    // The zone: timedated announces a change it makes; the file catches one made
    // by hand. Both report the same zone, so a change is told once.
    m_zone = zoneOf(m_localtime);
    m_zoneWatcher = new QFileSystemWatcher(this);
    // The file is replaced rather than written, so its folder is what changes.
    const QString folder = QFileInfo(m_localtime).absolutePath();
    if (!m_zoneWatcher->addPath(folder)) qCWarning(lcSystemEvents) << "cannot watch" << folder << "for zone changes";
    connect(m_zoneWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { zoneMayHaveChanged(zoneOf(m_localtime)); });
    if (m_system.isConnected()) {
        m_system.connect(timedate1, timedatePath, QStringLiteral("org.freedesktop.DBus.Properties"),
                         QStringLiteral("PropertiesChanged"), this,
                         SLOT(timedatePropertiesChanged(QString, QVariantMap, QStringList)));
    } else {
        qCInfo(lcSystemEvents) << "no system bus; zone changes are read from" << m_localtime << "only";
    }
}

NativeSystemEvents::~NativeSystemEvents()
{
    if (m_clockFd >= 0) ::close(m_clockFd);
}

void NativeSystemEvents::armClockWatch()
{
    itimerspec spec{};
    spec.it_value.tv_sec = std::numeric_limits<time_t>::max();
    if (::timerfd_settime(m_clockFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) < 0)
        qCWarning(lcSystemEvents) << "clock changes are not followed:" << std::strerror(errno);
}

void NativeSystemEvents::clockFired()
{
    quint64 expirations = 0;
    const ssize_t n = ::read(m_clockFd, &expirations, sizeof expirations);
    if (n < 0 && errno == EAGAIN) return;
    // ECANCELED: the clock was set. The watch is spent until it is armed again.
    armClockWatch();
    if (n < 0 && errno == ECANCELED) emit clockDidChange();
}

QString NativeSystemEvents::zoneOf(const QString& localtime)
{
    const QFileInfo info(localtime);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        const int at = target.indexOf(QLatin1String("zoneinfo/"));
        return at >= 0 ? target.mid(at + 9) : target;
    }
    QFile file(localtime);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestZoneFile) return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

void NativeSystemEvents::timedatePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                   const QStringList& invalidated)
{
    if (interface != timedate1) return;
    const QString zone = changed.value(QStringLiteral("Timezone")).toString();
    if (!zone.isEmpty()) zoneMayHaveChanged(zone);
    else if (invalidated.contains(QStringLiteral("Timezone"))) zoneMayHaveChanged(zoneOf(m_localtime));
}

void NativeSystemEvents::zoneMayHaveChanged(const QString& zone)
{
    // Other files of the folder change too, and timedated's announcement follows
    // the file it wrote: only a zone other than the last one is news.
    if (zone.isEmpty() || zone == m_zone) return;
    m_zone = zone;
    emit timeZoneDidChange();
}
