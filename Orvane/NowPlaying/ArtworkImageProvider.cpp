#include "Orvane/NowPlaying/ArtworkImageProvider.h"

#include "Orvane/NowPlaying/MediaManager.h"

#include <QMetaObject>
#include <QThread>

ArtworkImageProvider::ArtworkImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ArtworkImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QStringList parts = id.split(u'/');
    QImage image;
    if (parts.size() == 2) {
        // The model lives on the main thread; read it there.
        auto read = [&] {
            const Track& track = MediaManager::shared().currentTrack();
            if (track.albumArtDataDigest != parts[0]) return;
            if (parts[1] == QLatin1String("thumbnail")) image = track.albumArt;
            else if (parts[1] == QLatin1String("large")) image = track.albumArtOriginal;
            else if (parts[1] == QLatin1String("brightened")) image = track.albumArtBrightened;
        };
        if (QThread::currentThread() == MediaManager::shared().thread()) read();
        else QMetaObject::invokeMethod(&MediaManager::shared(), read, Qt::BlockingQueuedConnection);
    }
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size) *size = image.size();
    return image;
}
