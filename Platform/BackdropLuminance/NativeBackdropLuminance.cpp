/*
 * Estimates how bright the desktop wallpaper is beneath a screen region. When the configuration
 * changes, the sampler finds the picture's path, either by reading Plasma's configuration file
 * directly or by waiting for a gsettings process to answer. It then picks the screen and hands
 * decoding and averaging to a queue, and the result comes back as didChangeLuma. A step that finds
 * nothing ends the run without a signal. The path parsers and the averaging are static and touch
 * no sampler state.
 */
#include "Platform/BackdropLuminance/NativeBackdropLuminance.h"

#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>

Q_LOGGING_CATEGORY(lcBackdrop, "com.pruvelkaston.Orvane.BackdropLuminance")

QString NativeBackdropLuminance::wallpaperFromSettingValue(const QString& value)
{
    // Trimming comes first because command output ends in a newline, which would otherwise hide
    // the closing quote. A lone quote character is not treated as a pair.
    QString text = value.trimmed();
    if (text.size() >= 2 && (text.startsWith(u'\'') || text.startsWith(u'"')) && text.endsWith(text.front()))
        text = text.mid(1, text.size() - 2);
    if (text.isEmpty()) return {};
    if (text.startsWith(u'/')) return QDir::cleanPath(text);
    const QUrl url(text);
    if (url.isLocalFile()) return QDir::cleanPath(url.toLocalFile());
    return {};
}

QString NativeBackdropLuminance::wallpaperFromPlasmaConfig(const QString& text)
{
    // The wallpaper plugin's group holds "Image=<url or path>"; the last one wins
    // for a single-screen setup, which is what a rough backdrop reading needs.
    static const QRegularExpression line(QStringLiteral("^Image=(.+)$"), QRegularExpression::MultilineOption);
    // Stays empty when no line matches, and the call at the end then returns an empty path too.
    QString found;
    auto it = line.globalMatch(text);
    while (it.hasNext()) found = it.next().captured(1);
    return wallpaperFromSettingValue(found);
}

std::optional<double> NativeBackdropLuminance::regionLuminance(const QImage& wallpaper, const QSizeF& screenSize,
                                                               const QRectF& region)
{
    // An empty wallpaper or screen would make the divisions below meaningless.
    if (wallpaper.isNull() || screenSize.isEmpty() || region.isEmpty()) return std::nullopt;
    // The larger ratio makes the picture cover the screen, and the offset is half of what sticks
    // out. A 400x200 picture on a 1000x1000 screen has ratios 2.5 and 5, so it is scaled by 5 to
    // 2000x1000 with an offset of (500, 0). A 200x100 region at (100, 50) then maps to a 40x20
    // rectangle at (120, 10) in the picture.
    const double scale = std::max(screenSize.width() / wallpaper.width(), screenSize.height() / wallpaper.height());
    const QPointF offset((wallpaper.width() * scale - screenSize.width()) / 2,
                         (wallpaper.height() * scale - screenSize.height()) / 2);
    const QRectF inImage((region.x() + offset.x()) / scale, (region.y() + offset.y()) / scale,
                         region.width() / scale, region.height() / scale);
    // Rounding goes outwards, so a region smaller than one picture pixel still covers a pixel.
    // Clipping drops what lies outside the picture, and the check below keeps the final division
    // away from zero.
    const QRect pixels = inImage.toAlignedRect().intersected(wallpaper.rect());
    if (pixels.isEmpty()) return std::nullopt;
    // This format stores a pixel as one QRgb, which the row cast below depends on.
    const QImage part = wallpaper.copy(pixels).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < part.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        // The weights add up to 1, so black counts as 0 and white as 1.
        for (int x = 0; x < part.width(); ++x)
            sum += 0.2126 * qRed(row[x]) / 255.0 + 0.7152 * qGreen(row[x]) / 255.0 + 0.0722 * qBlue(row[x]) / 255.0;
    }
    return sum / (double(part.width()) * part.height());
}

namespace {
SerialQueue& imageQueue()
{
    // Built on first use and shared by the samplers.
    static SerialQueue queue(QStringLiteral("com.pruvelkaston.Orvane.BackdropLuminance"));
    return queue;
}

// A small copy is plenty for a mean and keeps decoding cheap.
QImage loadSmall(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked for before decoding so that the reader can scale while it reads. A
    // 3840x2160 picture comes out as 480x270. The aspect ratio is kept, so regionLuminance can
    // work from the small copy as it would from the full one.
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 480) reader.setScaledSize(size.scaled(480, 480, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) qCWarning(lcBackdrop) << "cannot read the wallpaper:" << reader.errorString();
    return image;
}

class WallpaperSampler final : public BackdropSampler {
public:
    ~WallpaperSampler() override
    {
        // The pointer is set only while a run is outstanding, so a finished process is not touched
        // here.
        if (m_process) m_process->kill();
    }

protected:
    void configurationChanged() override
    {
        const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
        // The variable may hold a colon-separated list of desktops, hence a search instead of a
        // comparison.
        if (desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive)) {
            const QString file = QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                                        QStringLiteral("plasma-org.kde.plasma.desktop-appletsrc"));
            QFile config(file);
            if (file.isEmpty() || !config.open(QIODevice::ReadOnly)) return;
            measure(NativeBackdropLuminance::wallpaperFromPlasmaConfig(QString::fromUtf8(config.readAll())));
            return;
        }
        askGSettings();
    }

private:
    void askGSettings()
    {
        if (m_process) return;   // the answer that is coming measures the latest region
        const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        if (gsettings.isEmpty()) return;
        m_process = new QProcess(this);
        QPointer<WallpaperSampler> self(this);
        connect(m_process, &QProcess::finished, this, [self](int code, QProcess::ExitStatus status) {
            if (!self) return;
            QProcess* process = self->m_process;
            // Cleared before measuring so that the next configuration change can start a new run.
            // Deletion waits for the event loop, which is why the output can still be read below.
            self->m_process = nullptr;
            process->deleteLater();
            if (status != QProcess::NormalExit || code != 0) {
                qCInfo(lcBackdrop) << "the desktop names no wallpaper; the backdrop is not sampled";
                return;
            }
            self->measure(NativeBackdropLuminance::wallpaperFromSettingValue(QString::fromUtf8(process->readAllStandardOutput())));
        });
        // A program that fails to start reports an error without finishing, so the pointer has to
        // be released here for a later attempt.
        connect(m_process, &QProcess::errorOccurred, this, [self](QProcess::ProcessError) {
            if (!self || !self->m_process) return;
            self->m_process->deleteLater();
            self->m_process = nullptr;
        });
        m_process->start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"),
                                     QStringLiteral("picture-uri")});
    }

    void measure(const QString& path)
    {
        if (path.isEmpty() || !QFileInfo(path).isFile()) return;
        // Read now and not when gsettings was started, so a region that changed in the meantime is
        // the one measured.
        const QRectF region = configuration().region;
        QScreen* screen = QGuiApplication::screenAt(region.center().toPoint());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRectF screenGeometry = screen->geometry();
        // regionLuminance expects coordinates from the screen's own corner: x 2000 on a screen
        // that starts at 1920 becomes 80.
        const QRectF local = region.translated(-screenGeometry.topLeft());
        QPointer<WallpaperSampler> self(this);
        // The job works on copies of the path, size and region and never touches the sampler,
        // which may be gone before the job ends. The reply checks for that through the QPointer.
        imageQueue().async<std::optional<double>>(
            [path, size = screenGeometry.size(), local] {
                return NativeBackdropLuminance::regionLuminance(loadSmall(path), size, local);
            },
            [self](std::optional<double> luminance) {
                if (self && luminance) emit self->didChangeLuma(*luminance);
            });
    }

    // Doubles as the busy flag: askGSettings starts nothing while it is set.
    QProcess* m_process = nullptr;
};
}

std::unique_ptr<BackdropSampler> NativeBackdropLuminance::makeSampler()
{
    return std::make_unique<WallpaperSampler>();
}
