#include "Platform/Wallpaper/Wallpaper.h"

#include "Platform/BackdropLuminance/NativeBackdropLuminance.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcWallpaper, "com.pruvelkaston.Orvane.Wallpaper")

namespace {
// Sampling needs no more than this; a smaller picture reads faster and keeps memory low.
constexpr int longestSide = 1024;

QString plasmaConfigPath()
{
    return QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                  QStringLiteral("plasma-org.kde.plasma.desktop-appletsrc"));
}

bool isPlasma() { return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive); }
}

std::unique_ptr<Wallpaper> Wallpaper::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedWallpaper>();
    return std::make_unique<NativeWallpaper>();
}

QImage Wallpaper::readPicture(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    QImageReader::setAllocationLimit(allocationLimitMB);
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > longestSide || size.height() > longestSide))
        reader.setScaledSize(size.scaled(longestSide, longestSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) qCInfo(lcWallpaper) << "The wallpaper picture cannot be read:" << reader.errorString();
    return image;
}

// Native

NativeWallpaper::NativeWallpaper() { watch(); }

NativeWallpaper::~NativeWallpaper()
{
    if (m_monitor) {
        m_monitor->disconnect(this);
        m_monitor->kill();
        m_monitor->waitForFinished(1000);
    }
}

QString NativeWallpaper::currentFile() const
{
    if (isPlasma()) {
        QFile config(plasmaConfigPath());
        if (!config.open(QIODevice::ReadOnly)) return {};
        return NativeBackdropLuminance::wallpaperFromPlasmaConfig(QString::fromUtf8(config.readAll()));
    }
    return m_path;
}

void NativeWallpaper::askPath()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) return;
    // Asked in the background; the answer is kept for the next sample.
    for (const char* key : {"picture-uri", "picture-uri-dark"}) {
        auto* process = new QProcess(this);
        const bool dark = QLatin1String(key) == QLatin1String("picture-uri-dark");
        connect(process, &QProcess::finished, this, [this, process, dark](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status != QProcess::NormalExit || code != 0) return;
            const QString path =
                NativeBackdropLuminance::wallpaperFromSettingValue(QString::fromUtf8(process->readAllStandardOutput()));
            (dark ? m_darkPath : m_lightPath) = path;
            m_path = m_lightPath.isEmpty() ? m_darkPath : m_lightPath;
            // Told once the new file is known, so that a sample taken on the news reads it.
            if (std::exchange(m_announce, false)) emit changed();
        });
        connect(process, &QProcess::errorOccurred, process, &QObject::deleteLater);
        process->start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"), QLatin1String(key)});
    }
}

QImage NativeWallpaper::picture() const { return readPicture(currentFile()); }

void NativeWallpaper::watch()
{
    if (isPlasma()) {
        const QString config = plasmaConfigPath();
        if (config.isEmpty()) {
            qCInfo(lcWallpaper) << "Plasma's desktop configuration is missing; wallpaper changes are not seen";
            return;
        }
        m_watcher = new QFileSystemWatcher({config}, this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
            // Editors replace the file; watch the new one.
            if (!m_watcher->files().contains(path) && QFileInfo::exists(path)) m_watcher->addPath(path);
            emit changed();
        });
        return;
    }
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) {
        qCInfo(lcWallpaper) << "No gsettings; wallpaper changes are not seen";
        return;
    }
    m_monitor = new QProcess(this);
    m_monitor->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
        bool seen = false;
        while (m_monitor->canReadLine()) {
            const QString line = QString::fromUtf8(m_monitor->readLine());
            if (line.startsWith(QLatin1String("picture-uri:")) || line.startsWith(QLatin1String("picture-uri-dark:")))
                seen = true;
        }
        if (!seen) return;
        m_announce = true;
        askPath();
    });
    connect(m_monitor, &QProcess::finished, this, [](int code, QProcess::ExitStatus) {
        qCInfo(lcWallpaper) << "The desktop's background settings cannot be watched (gsettings ended with" << code << ")";
    });
    askPath();
    m_monitor->start(gsettings, {QStringLiteral("monitor"), QStringLiteral("org.gnome.desktop.background")});
}
