#include "Platform/DisplayBrightness/BacklightBrightness.h"

#include "Platform/Screens/Screens.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <libudev.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcBacklight, "com.pruvelkaston.Orvane.DisplayBrightness")

namespace {
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).trimmed();
}
}

BacklightBrightness::BacklightBrightness(Screens& screens, const QString& root, const QDBusConnection& systemBus,
                                         bool watchUdev)
    : m_screens(screens), m_root(root), m_bus(systemBus)
{
    m_device = pickDevice();
    if (m_device.isEmpty()) {
        qCInfo(lcBacklight) << "no backlight device: display brightness is not controllable";
        return;
    }
    if (watchUdev) {
        m_udev = udev_new();
        m_monitor = m_udev ? udev_monitor_new_from_netlink(m_udev, "udev") : nullptr;
        if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "backlight", nullptr) >= 0
            && udev_monitor_enable_receiving(m_monitor) >= 0) {
            m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, [this] {
                while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
                    const bool ours = QString::fromUtf8(udev_device_get_sysname(device)) == m_device;
                    udev_device_unref(device);
                    if (ours) handleDeviceChange();
                }
            });
        } else {
            qCWarning(lcBacklight) << "cannot watch backlight changes; levels are read at each use";
        }
        // Changes made by the firmware's own keys are announced on this attribute.
        const QByteArray hw = QDir(m_root).filePath(m_device + QStringLiteral("/brightness_hw_changed")).toLocal8Bit();
        m_hwFd = ::open(hw.constData(), O_RDONLY | O_CLOEXEC);
        if (m_hwFd >= 0) {
            m_hwNotifier = new QSocketNotifier(m_hwFd, QSocketNotifier::Exception, this);
            connect(m_hwNotifier, &QSocketNotifier::activated, this, [this] {
                char buffer[32];
                ::lseek(m_hwFd, 0, SEEK_SET);
                [[maybe_unused]] const auto n = ::read(m_hwFd, buffer, sizeof buffer);
                handleDeviceChange();
            });
        }
    }
}

BacklightBrightness::~BacklightBrightness()
{
    delete m_notifier;
    delete m_hwNotifier;
    if (m_hwFd >= 0) ::close(m_hwFd);
    if (m_monitor) udev_monitor_unref(m_monitor);
    if (m_udev) udev_unref(m_udev);
}

QString BacklightBrightness::pickDevice() const
{
    const QDir dir(m_root);
    QString best;
    int bestRank = 99;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString type = readText(dir.filePath(name + QStringLiteral("/type")));
        const int rank = type == QLatin1String("firmware") ? 0 : type == QLatin1String("platform") ? 1
                       : type == QLatin1String("raw")      ? 2 : 99;
        if (rank < bestRank) {
            best = name;
            bestRank = rank;
        }
    }
    return best;
}

std::optional<quint32> BacklightBrightness::builtInDisplayID() const
{
    for (const auto& s : m_screens.screens())
        if (s.builtIn) return s.displayID;
    return std::nullopt;
}

int BacklightBrightness::maxBrightness() const
{
    return readText(QDir(m_root).filePath(m_device + QStringLiteral("/max_brightness"))).toInt();
}

std::optional<int> BacklightBrightness::readRaw() const
{
    if (m_device.isEmpty()) return std::nullopt;
    const QDir dir(m_root);
    bool ok = false;
    int value = readText(dir.filePath(m_device + QStringLiteral("/actual_brightness"))).toInt(&ok);
    if (!ok) value = readText(dir.filePath(m_device + QStringLiteral("/brightness"))).toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

bool BacklightBrightness::canChangeBrightness(quint32 displayID) const
{
    const auto builtIn = builtInDisplayID();
    return !m_device.isEmpty() && builtIn && *builtIn == displayID && maxBrightness() > 0;
}

float BacklightBrightness::brightness(quint32 displayID) const
{
    if (!canChangeBrightness(displayID)) return 0;
    const auto raw = readRaw();
    const int max = maxBrightness();
    if (!raw || max <= 0) return 0;
    return std::clamp(float(*raw) / float(max), 0.0f, 1.0f);
}

void BacklightBrightness::writeRaw(int value, std::function<void(bool ok)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
    call << QStringLiteral("backlight") << m_device << quint32(std::max(0, value));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<> reply = *w;
        w->deleteLater();
        if (reply.isError()) qCWarning(lcBacklight) << "the session manager refused the brightness:" << reply.error().name();
        done(!reply.isError());
    });
}

void BacklightBrightness::setBrightness(quint32 displayID, float level, Done done)
{
    if (!canChangeBrightness(displayID)) {
        if (done) done(-1);
        return;
    }
    ++m_generation;
    const int value = int(std::lround(std::clamp(double(level), 0.0, 1.0) * maxBrightness()));
    writeRaw(value, [done](bool ok) {
        if (done) done(ok ? 0 : 1);
    });
}

void BacklightBrightness::setBrightnessSmooth(quint32 displayID, float delta, Done done)
{
    if (!canChangeBrightness(displayID)) {
        if (done) done(-1);
        return;
    }
    const int max = maxBrightness();
    const int from = readRaw().value_or(0);
    const double current = double(from) / max;
    const int to = int(std::lround(std::clamp(current + double(delta), 0.0, 1.0) * max));
    rampStep(++m_generation, from, to, 1, std::move(done));
}

// One step of the ramp: a newer write ends an older ramp where it stands.
void BacklightBrightness::rampStep(quint64 generation, int from, int to, int step, Done done)
{
    if (generation != m_generation) return;
    const int value = from + int(std::lround(double(to - from) * step / rampSteps));
    writeRaw(value, [this, self = QPointer(this), generation, from, to, step, done](bool ok) {
        if (!self) return;
        if (!ok) {
            if (done) done(1);
            return;
        }
        if (step >= rampSteps) {
            if (done) done(0);
            return;
        }
        QTimer::singleShot(rampStepMs, this, [this, generation, from, to, step, done] {
            rampStep(generation, from, to, step + 1, done);
        });
    });
}

void BacklightBrightness::handleDeviceChange()
{
    if (const auto id = builtInDisplayID()) emit brightnessChanged(*id, false, 0);
}
