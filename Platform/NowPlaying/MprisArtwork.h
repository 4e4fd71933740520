#pragma once

#include <QByteArray>
#include <QString>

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
}
