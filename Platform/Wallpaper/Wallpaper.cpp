#include "Platform/Wallpaper/Wallpaper.h"

#include "Platform/BackdropLuminance/NativeBackdropLuminance.h"
#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"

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

namespace {
// Decoding stays off the interface thread; one picture at a time. The results go to
// the scheduler of the thread that first asks (the interface thread), named here
// so that the worker never makes it.
SerialQueue& decodeQueue()
{
    static SerialQueue queue(QStringLiteral("com.pruvelkaston.Orvane.Wallpaper"), &Scheduler::main());
    return queue;
}

const QString backgroundSchema = QStringLiteral("org.gnome.desktop.background");
const QString interfaceSchema = QStringLiteral("org.gnome.desktop.interface");
const QString lightKey = QStringLiteral("picture-uri");
const QString darkKey = QStringLiteral("picture-uri-dark");
const QString styleKey = QStringLiteral("color-scheme");
}

NativeWallpaper::NativeWallpaper(const QString& gsettings)
    : m_gsettings(gsettings.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gsettings")) : gsettings)
{
    if (isPlasma()) watchPlasma();
    else watchGnome();
}

NativeWallpaper::~NativeWallpaper()
{
    for (QProcess* monitor : std::as_const(m_monitors)) {
        monitor->disconnect(this);
        monitor->kill();
        monitor->waitForFinished(1000);
    }
}

QImage NativeWallpaper::picture() const
{
    std::lock_guard lock(m_pictureLock);
    return m_picture;
}

void NativeWallpaper::show(const QString& file)
{
    if (file == m_shown) return;
    m_shown = file;
    const quint64 generation = ++m_generation;
    decodeQueue().async<QImage>([file] { return readPicture(file); },
                                [self = QPointer(this), generation](QImage picture) {
                                    // A newer file may have been chosen while this one was read.
                                    if (!self || generation != self->m_generation) return;
                                    {
                                        std::lock_guard lock(self->m_pictureLock);
                                        self->m_picture = std::move(picture);
                                    }
                                    emit self->changed();
                                });
}

void NativeWallpaper::apply(const QString& key, const QString& value)
{
    if (key == lightKey) m_lightPath = NativeBackdropLuminance::wallpaperFromSettingValue(value);
    else if (key == darkKey) m_darkPath = NativeBackdropLuminance::wallpaperFromSettingValue(value);
    else if (key == styleKey) m_darkStyle = value.trimmed() == QLatin1String("'prefer-dark'");
    else return;
    if (m_unanswered > 0) return;   // the first picture waits for all three answers
    // The dark style shows its own picture where the desktop names one.
    show(m_darkStyle && !m_darkPath.isEmpty() ? m_darkPath : m_lightPath);
}

void NativeWallpaper::ask(const QString& schema, const QString& key)
{
    ++m_unanswered;
    auto* process = new QProcess(this);
    const auto answered = [this, process, key](const QString& value) {
        process->deleteLater();
        --m_unanswered;
        apply(key, value);
    };
    connect(process, &QProcess::finished, this, [process, answered](int code, QProcess::ExitStatus status) {
        answered(status == QProcess::NormalExit && code == 0 ? QString::fromUtf8(process->readAllStandardOutput())
                                                             : QString());
    });
    connect(process, &QProcess::errorOccurred, this, [answered](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) answered(QString());
    });
    process->start(m_gsettings, {QStringLiteral("get"), schema, key});
}

void NativeWallpaper::monitor(const QString& schema, const QStringList& keys)
{
    auto* process = new QProcess(this);
    m_monitors.append(process);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process, keys] {
        // Lines read "key: value".
        while (process->canReadLine()) {
            const QString line = QString::fromUtf8(process->readLine());
            const int colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0 && keys.contains(line.left(colon))) apply(line.left(colon), line.mid(colon + 1));
        }
    });
    connect(process, &QProcess::finished, this, [schema](int code, QProcess::ExitStatus) {
        qCInfo(lcWallpaper) << "The desktop's" << schema << "settings cannot be watched (gsettings ended with" << code
                            << ")";
    });
    QStringList arguments{QStringLiteral("monitor"), schema};
    if (keys.size() == 1) arguments << keys.first();
    process->start(m_gsettings, arguments);
}

void NativeWallpaper::watchGnome()
{
    if (m_gsettings.isEmpty()) {
        qCInfo(lcWallpaper) << "No gsettings; wallpaper changes are not seen";
        return;
    }
    monitor(backgroundSchema, {lightKey, darkKey});
    monitor(interfaceSchema, {styleKey});
    ask(backgroundSchema, lightKey);
    ask(backgroundSchema, darkKey);
    ask(interfaceSchema, styleKey);
}

void NativeWallpaper::watchPlasma()
{
    const QString config = plasmaConfigPath();
    if (config.isEmpty()) {
        qCInfo(lcWallpaper) << "Plasma's desktop configuration is missing; wallpaper changes are not seen";
        return;
    }
    const auto reread = [this, config] {
        QFile file(config);
        if (!file.open(QIODevice::ReadOnly)) return;
        show(NativeBackdropLuminance::wallpaperFromPlasmaConfig(QString::fromUtf8(file.readAll())));
    };
    m_watcher = new QFileSystemWatcher({config}, this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this, reread](const QString& path) {
        // Editors replace the file; watch the new one.
        if (!m_watcher->files().contains(path) && QFileInfo::exists(path)) m_watcher->addPath(path);
        reread();
    });
    reread();
}
