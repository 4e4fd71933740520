#include "Orvane/SettingsWindow/PreviewWallpaperImage.h"

#include "Orvane/Status/WallpaperChangeMonitor.h"
#include "Platform/Platform.h"
#include "Platform/Wallpaper/Wallpaper.h"

#include <QPainter>

PreviewWallpaperImage::PreviewWallpaperImage(QQuickItem* parent) : PaintedItem(parent)
{
    auto& wallpaper = Platform::current().get<Wallpaper>();
    connect(&wallpaper, &Wallpaper::changed, this, &PreviewWallpaperImage::reload);
    // Where the desktop's agent reports the change, the monitor passes it on.
    connect(&WallpaperChangeMonitor::shared(), &WallpaperChangeMonitor::didChange, this,
            &PreviewWallpaperImage::reload);
    reload();
}

void PreviewWallpaperImage::reload()
{
    m_desktop = Platform::current().get<Wallpaper>().picture();
    emit pictureChanged();
    update();
}

void PreviewWallpaperImage::setImage(const QImage& image)
{
    m_explicit = image;
    emit pictureChanged();
    update();
}

QRectF PreviewWallpaperImage::fillRect(const QSizeF& size, const QRectF& bounds)
{
    if (size.isEmpty() || bounds.isEmpty()) return {};
    const double scale = std::max(bounds.width() / size.width(), bounds.height() / size.height());
    const QSizeF drawn = size * scale;
    return QRectF(bounds.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
}

void PreviewWallpaperImage::paint(QPainter* painter)
{
    const QImage& picture = shown();
    if (picture.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(fillRect(picture.size(), boundingRect()), picture);
}
