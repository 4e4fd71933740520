#include "Platform/NowPlaying/MprisArtwork.h"

#include <QLoggingCategory>
#include <QFile>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcArtwork, "com.pruvelkaston.Orvane.NowPlayingSource.Artwork")

namespace MprisArtwork {
QString imageType(const QByteArray& head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("image/png");
    if (head.startsWith("\xff\xd8\xff")) return QStringLiteral("image/jpeg");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return QStringLiteral("image/gif");
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return QStringLiteral("image/webp");
    return {};
}

static Artwork readImageFile(const QString& path)
{
    // O_NONBLOCK keeps a named pipe from stalling the open; only a regular file is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    Artwork art;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= maximumFileSize) {
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype total = 0;
        // The signature is checked before the rest is read.
        while (total < bytes.size()) {
            const qsizetype want = total == 0 ? std::min<qsizetype>(12, bytes.size()) : bytes.size() - total;
            const ssize_t got = ::read(fd, bytes.data() + total, size_t(want));
            if (got <= 0) break;
            total += got;
            if (total >= std::min<qsizetype>(12, bytes.size()) && imageType(bytes.left(total)).isEmpty()) {
                total = -1;
                break;
            }
        }
        if (total == bytes.size()) {
            art.mimeType = imageType(bytes);
            if (!art.mimeType.isEmpty()) art.data = bytes;
        }
    }
    ::close(fd);
    if (art.data.isEmpty()) qCDebug(lcArtwork) << "a player's art file is not a small image; dropped";
    return art;
}

Artwork fromUrl(const QString& artUrl)
{
    const QUrl url(artUrl, QUrl::StrictMode);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") && !url.host().isEmpty()) return Artwork{{}, {}, url.toString(QUrl::FullyEncoded)};
    if (scheme == QLatin1String("file") && url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return readImageFile(url.toLocalFile());
    return {};
}
}
