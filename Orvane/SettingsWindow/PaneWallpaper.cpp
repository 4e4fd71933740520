#include "Orvane/SettingsWindow/PaneWallpaper.h"

#include "Orvane/Status/WallpaperChangeMonitor.h"
#include "Platform/Wallpaper/Wallpaper.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

PaneWallpaper::PaneWallpaper(QObject* parent)
    : PaneWallpaper(Platform::current().get<Wallpaper>(), &WallpaperChangeMonitor::shared(), parent)
{
}

PaneWallpaper::PaneWallpaper(Wallpaper& wallpaper, QObject* changes, QObject* parent)
    : QObject(parent), m_wallpaper(wallpaper)
{
    if (auto* monitor = qobject_cast<WallpaperChangeMonitor*>(changes))
        connect(monitor, &WallpaperChangeMonitor::didChange, this, &PaneWallpaper::capture);
    capture();
}

QUrl PaneWallpaper::encoded(const QImage& picture)
{
    if (picture.isNull()) return {};
    QImage scaled = picture;
    if (picture.width() > longestSide || picture.height() > longestSide)
        scaled = picture.scaled(longestSide, longestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG")) return {};
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()));
}

void PaneWallpaper::capture()
{
    ++m_captures;
    const quint64 generation = ++m_generation;
    const QPointer<PaneWallpaper> weak(this);
    // The simulated picture lives in memory and is taken here; a desktop's file is read on the worker.
    auto* simulated = dynamic_cast<SimulatedWallpaper*>(&m_wallpaper);
    const QImage inMemory = simulated ? simulated->picture() : QImage();
    Wallpaper* wallpaper = simulated ? nullptr : &m_wallpaper;
    QThreadPool::globalInstance()->start([weak, generation, inMemory, wallpaper] {
        const QUrl source = encoded(wallpaper ? wallpaper->picture() : inMemory);
        // Back on the main thread, where the pane may be gone by now.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, generation, source] {
                if (!weak || generation != weak->m_generation || source == weak->m_source) return;
                weak->m_source = source;
                emit weak->sourceChanged();
            },
            Qt::QueuedConnection);
    });
}
