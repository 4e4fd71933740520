#include "Orvane/NowPlaying/ArtworkImageProvider.h"

#include "Orvane/NowPlaying/Track.h"

#include <algorithm>
#include <mutex>

namespace {
struct Published {
    std::mutex mutex;
    QString digest;
    QImage thumbnail, large, brightened;
};
Published& published()
{
    static Published p;
    return p;
}
}

ArtworkImageProvider::ArtworkImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void ArtworkImageProvider::publish(const Track& track)
{
    Published& p = published();
    std::lock_guard lock(p.mutex);
    p.digest = track.albumArtDataDigest.value_or(QString());
    p.thumbnail = track.albumArt;
    p.large = track.albumArtOriginal;
    p.brightened = track.albumArtBrightened;
}

QImage ArtworkImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QStringList parts = id.split(u'/');
    QImage image;
    const bool sized = requestedSize.isValid() && !requestedSize.isEmpty();
    if (parts.size() == 2) {
        Published& p = published();
        std::lock_guard lock(p.mutex);
        if (!p.digest.isEmpty() && p.digest == parts[0]) {
            if (parts[1] == QLatin1String("thumbnail")) image = p.thumbnail;
            else if (parts[1] == QLatin1String("large")) image = p.large;
            else if (parts[1] == QLatin1String("brightened")) image = p.brightened;
            // A size past the thumbnail's is scaled down from the large image, not up.
            if (sized && parts[1] == QLatin1String("thumbnail") && !p.large.isNull()
                && std::max(requestedSize.width(), requestedSize.height()) > std::max(image.width(), image.height()))
                image = p.large;
        }
    }
    // The views fit the artwork whole into their frame, so the scaled image fits the requested size.
    if (!image.isNull() && sized && image.size() != requestedSize)
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size) *size = image.size();
    return image;
}
