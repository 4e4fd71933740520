#include "Orvane/Status/WallpaperChangeMonitor.h"

#include "Orvane/App/PermissionHelper.h"
#include "Orvane/Effects/ImageLuminance.h"
#include "Orvane/Settings/DisplayIdentification.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Wallpaper/Wallpaper.h"
#include "Platform/WindowList/WindowList.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

#include <cmath>
#include <limits>

namespace {
// The layer the Dock draws desktop pictures on.
constexpr qint64 wallpaperLayer = -2147483624;

std::optional<qint64> integer(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number != std::floor(number)) return std::nullopt;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool) return std::nullopt;
    if (number < double(std::numeric_limits<qint64>::min()) || number > double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(number);
}

std::optional<QRectF> rectangle(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = value.toMap();
    double parts[4];
    const char* keys[] = {"X", "Y", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const QVariant part = map.value(QLatin1String(keys[i]));
        if (part.typeId() == QMetaType::QString) return std::nullopt;
        parts[i] = part.toDouble(&ok);
        if (!ok || !std::isfinite(parts[i])) return std::nullopt;
    }
    return QRectF(parts[0], parts[1], parts[2], parts[3]).normalized();
}

double area(const QRectF& a, const QRectF& b)
{
    const QRectF both = a.intersected(b);
    if (both.isEmpty()) return 0;
    return both.width() * both.height();
}

// The frame of a screen in window-server coordinates.
QRectF serverFrame(const ScreenInfo& screen, const Screens& screens) { return QRectF(screens.toQt(screen.frame)); }

bool nearlyWhite(const QImage& image) { return averageImageLuminance(image, 20, 0.88, 0.92, 0.85); }

// The part of a picture that fills the screen (scaled to cover it, centred) under `rect`.
std::optional<bool> samplePicture(const QImage& picture, const ScreenInfo& screen, const QRectF& rect)
{
    const QRectF frame = screen.frame;
    if (picture.isNull() || frame.isEmpty()) return std::nullopt;
    const QRectF local(rect.x() - frame.x(), frame.bottom() - rect.bottom(), rect.width(), rect.height());
    const double scale = std::max(picture.width() / frame.width(), picture.height() / frame.height());
    const QPointF offset((picture.width() - frame.width() * scale) / 2, (picture.height() - frame.height() * scale) / 2);
    const QRectF source(local.topLeft() * scale + offset, local.size() * scale);
    const QRect part = source.intersected(QRectF(picture.rect())).toAlignedRect();
    if (part.width() <= 0 || part.height() <= 0) return std::nullopt;
    return nearlyWhite(picture.copy(part));
}
}

// Wallpaper windows

std::optional<WallpaperWindow> WallpaperWindow::fromEntry(const QVariantMap& entry)
{
    const QVariant owner = entry.value(QLatin1String(WindowList::ownerNameKey));
    if (owner.typeId() != QMetaType::QString
        || (owner.toString() != QLatin1String("Dock") && owner.toString() != QLatin1String("WindowManager")))
        return std::nullopt;
    const QVariant name = entry.value(QLatin1String(WindowList::nameKey));
    if (name.typeId() != QMetaType::QString || !name.toString().startsWith(QLatin1String("Wallpaper"))) return std::nullopt;
    const auto layer = integer(entry.value(QLatin1String(WindowList::layerKey)));
    if (!layer || *layer >= 0) return std::nullopt;
    const auto number = integer(entry.value(QLatin1String(WindowList::numberKey)));
    if (!number || *number < 0 || *number > qint64(std::numeric_limits<quint32>::max())) return std::nullopt;
    const auto bounds = rectangle(entry.value(QLatin1String(WindowList::boundsKey)));
    if (!bounds || bounds->isEmpty()) return std::nullopt;
    return WallpaperWindow{quint32(*number), *bounds, name.toString(), *layer};
}

double WallpaperWindow::matchScore(const QRectF& f) const
{
    const double sizeDifference = std::abs(bounds.width() - f.width()) + std::abs(bounds.height() - f.height());
    const double layerDistance = double(std::abs(layer - wallpaperLayer));
    const double namePenalty = name == QLatin1String("Wallpaper-") ? 0 : 1;
    return area(bounds, f) - sizeDifference - layerDistance - namePenalty;
}

std::optional<WallpaperWindow> bestWallpaperWindow(const std::optional<ScreenInfo>& screen,
                                                   const QList<WallpaperWindow>& candidates, const Screens& screens)
{
    if (candidates.isEmpty()) return std::nullopt;
    std::optional<ScreenInfo> reference = screen;
    if (!reference) reference = DisplayIdentification::mainDisplay(screens);
    if (!reference) reference = screens.mainScreen();
    if (!reference) return candidates.first();
    // Screens are kept with y up; the windows' bounds are the window server's, y down.
    const QRectF frame = serverFrame(*reference, screens);
    WallpaperWindow best = candidates.first();
    double bestScore = best.matchScore(frame);
    for (qsizetype i = 1; i < candidates.size(); ++i) {
        const double score = candidates.at(i).matchScore(frame);
        if (bestScore < score) {
            best = candidates.at(i);
            bestScore = score;
        }
    }
    return best;
}

std::optional<WallpaperWindow> findWallpaperWindow(const std::optional<ScreenInfo>& screen, const WindowList& windows,
                                                   const Screens& screens)
{
    QList<WallpaperWindow> candidates;
    for (const QVariantMap& entry : windows.onScreenWindows())
        if (const auto window = WallpaperWindow::fromEntry(entry)) candidates.append(*window);
    return bestWallpaperWindow(screen, candidates, screens);
}

std::optional<WallpaperWindow> findWallpaperWindow(const std::optional<ScreenInfo>& screen)
{
    auto& platform = Platform::current();
    return findWallpaperWindow(screen, platform.get<WindowList>(), platform.get<Screens>());
}

std::optional<bool> sampleWallpaperIsNearlyWhite(const ScreenInfo& screen, const QRectF& rect, const WindowList& windows,
                                                 const Screens& screens, const Wallpaper& wallpaper)
{
    const auto window = findWallpaperWindow(screen, windows, screens);
    if (!window) return samplePicture(wallpaper.picture(), screen, rect);
    const QRectF frame = screen.frame;
    const QRectF inWindow(window->bounds.x() + rect.x() - frame.x(), window->bounds.y() + frame.bottom() - rect.bottom(),
                          rect.width(), rect.height());
    const QRectF clipped = inWindow.intersected(window->bounds);
    if (clipped.isEmpty()) return std::nullopt;
    const QRect whole = clipped.toAlignedRect();
    if (whole.width() <= 0 || whole.height() <= 0) return std::nullopt;
    const QImage image = windows.capture(window->id, QRectF(whole));
    if (image.isNull()) return std::nullopt;
    return nearlyWhite(image);
}

std::optional<bool> sampleWallpaperIsNearlyWhite(const ScreenInfo& screen, const QRectF& rect)
{
    auto& platform = Platform::current();
    return sampleWallpaperIsNearlyWhite(screen, rect, platform.get<WindowList>(), platform.get<Screens>(),
                                        platform.get<Wallpaper>());
}

// The monitor

WallpaperChangeMonitor::WallpaperChangeMonitor(Workspace& workspace, Processes& processes, LogSource& logs,
                                               Wallpaper& wallpaper, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_processes(processes), m_logs(logs)
{
    connect(&wallpaper, &Wallpaper::changed, this, [this] {
        if (isMonitoring) post();
    });
}

WallpaperChangeMonitor& WallpaperChangeMonitor::shared()
{
    auto& platform = Platform::current();
    static WallpaperChangeMonitor* instance = new WallpaperChangeMonitor(
        platform.get<Workspace>(), platform.get<Processes>(), platform.get<LogSource>(), platform.get<Wallpaper>());
    return *instance;
}

void WallpaperChangeMonitor::post()
{
    ++m_changes;
    emit didChange();
}

void WallpaperChangeMonitor::startObserving()
{
    if (!m_observers.isEmpty()) return;
    auto restart = [this](const RunningApplication& app) {
        if (app.localizedName != QLatin1String(processName)) return;
        if (m_logTask) m_logTask->cancel();
        m_logTask = nullptr;
        startLogStream();
    };
    m_observers.append(connect(&m_workspace, &Workspace::didLaunchApplication, this, restart));
    m_observers.append(connect(&m_workspace, &Workspace::didTerminateApplication, this, restart));
}

void WallpaperChangeMonitor::startLogStream()
{
    if (!isMonitoring || m_logTask) return;
    const QList<qint32> pids = PermissionHelper::processIDs({QStringLiteral("-x"), QLatin1String(processName)}, m_processes);
    if (pids.isEmpty()) return;
    m_logTask = LogStream::logs(pids, ActivityStreamOptions::processOnly, m_logs);
    const QPointer<WallpaperChangeMonitor> weak(this);
    // An ended stream keeps its place until the agent launches or ends again.
    m_logTask->consume(this, [weak](const LogMessage& message) {
        if (!weak || message.process != QLatin1String(processName)) return;
        if (!message.message.contains(QLatin1String(exportMessage))) return;
        weak->post();
    });
}
