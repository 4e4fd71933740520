#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sys/types.h>

// What a player's art URL may become: the bytes of a small local image, or an
// https link passed on as it is. Anything else is dropped, so a player cannot
// make the helper read or forward an arbitrary file.
namespace MprisArtwork {
struct Artwork {
    QByteArray data;
    QString mimeType;
    QString url;   // https only
    bool operator==(const Artwork&) const = default;
};
inline constexpr qint64 maximumFileSize = 10 * 1024 * 1024;

Artwork fromUrl(const QString& artUrl);
// The image type of the first bytes (PNG, JPEG, GIF or WebP), or empty.
QString imageType(const QByteArray& head);

// The art each player showed last. Its file is read again only once it changed
// (another file at the path, another size, another modification or status-change
// time), so a player that sends its metadata again and again costs a look at the
// file, not a read of up to 10 MiB, and the bytes stay shared.
class ArtworkFiles {
public:
    Artwork fromUrl(const QString& player, const QString& artUrl);
    void forget(const QString& player) { m_last.remove(player); }

    // Which file was read, as the file system describes it.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modified = 0;   // nanoseconds
        qint64 changed = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Read {
        QString path;
        Stamp stamp;
        Artwork art;
    };

private:
    QHash<QString, Read> m_last;
};
}
