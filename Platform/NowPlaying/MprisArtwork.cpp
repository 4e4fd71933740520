/*
 * Turns a player's art URL into an Artwork: an https address is passed on as text, a file URL
 * becomes the file's bytes and MIME type, and anything else gives an empty Artwork. The free
 * fromUrl() reads the file on each call, while ArtworkFiles keeps one read per player and returns
 * it as long as path and stamp match. The type comes from the leading bytes, not from the file
 * name.
 */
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
    // In a RIFF file four bytes of size stand between the two marks, so "WEBP" begins at offset 8
    // and 12 bytes are needed to see it.
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return QStringLiteral("image/webp");
    return {};
}

// Reads the regular file at `path`, unless `last` holds it as it still is; `last`
// then holds what was read.
static Artwork readImageFile(const QString& path, ArtworkFiles::Read* last)
{
    // O_NONBLOCK keeps a named pipe from stalling the open; only a regular file is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (last) *last = {};
        return {};
    }
    Artwork art;
    struct stat info {};
    // Asked of the open descriptor, not of the path, so the checks hold for the very file that is
    // read even if another one takes its place meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= maximumFileSize) {
        const ArtworkFiles::Stamp stamp{info.st_dev, info.st_ino, info.st_size,
                                        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                                        qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
        if (last && last->path == path && last->stamp == stamp) {
            ::close(fd);
            return last->art;
        }
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype total = 0;
        // The signature is checked before the rest is read.
        while (total < bytes.size()) {
            // The first round asks for 12 bytes at most, enough for each signature above. A file
            // of 50000 bytes is read as 12 and then 49988, and a short read just goes round again.
            const qsizetype want = total == 0 ? std::min<qsizetype>(12, bytes.size()) : bytes.size() - total;
            const ssize_t got = ::read(fd, bytes.data() + total, size_t(want));
            if (got <= 0) break;
            total += got;
            if (total >= std::min<qsizetype>(12, bytes.size()) && imageType(bytes.left(total)).isEmpty()) {
                // No size equals -1, so the test after the loop leaves the art empty.
                total = -1;
                break;
            }
        }
        if (total == bytes.size()) {
            art.mimeType = imageType(bytes);
            if (!art.mimeType.isEmpty()) art.data = bytes;
        }
        // A refused file is remembered as well, with empty art, so it is not read again until its
        // stamp changes.
        if (last) *last = {path, stamp, art};
    } else if (last) {
        *last = {};
    }
    ::close(fd);
    if (art.data.isEmpty()) qCDebug(lcArtwork) << "a player's art file is not a small image; dropped";
    return art;
}

// The local path of a file URL the helper may read, or empty.
static QString localPath(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 || !url.isLocalFile()) return {};
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) return {};
    return url.toLocalFile();
}

Artwork fromUrl(const QString& artUrl)
{
    const QUrl url(artUrl, QUrl::StrictMode);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") && !url.host().isEmpty()) return Artwork{{}, {}, url.toString(QUrl::FullyEncoded)};
    if (const QString path = localPath(url); !path.isEmpty()) return readImageFile(path, nullptr);
    return {};
}

Artwork ArtworkFiles::fromUrl(const QString& player, const QString& artUrl)
{
    const QUrl url(artUrl, QUrl::StrictMode);
    const QString path = url.isValid() ? localPath(url) : QString();
    if (path.isEmpty()) {
        // The player no longer shows a local file, so the bytes kept for it are let go.
        m_last.remove(player);
        return MprisArtwork::fromUrl(artUrl);
    }
    return readImageFile(path, &m_last[player]);
}
}
