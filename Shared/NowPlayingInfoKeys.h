#pragma once

#include <QString>

// Keys of the helper's now-playing dictionary. The Linux helper never sends the
// two store identifiers nor the format keys; the application reads them when present.
namespace NowPlayingInfoKeys {
// Text.
inline const QString title = QStringLiteral("title");
inline const QString artist = QStringLiteral("artist");
inline const QString album = QStringLiteral("album");
inline const QString artworkMIMEType = QStringLiteral("artworkMIMEType");
inline const QString artworkURL = QStringLiteral("artworkURL");   // https only
inline const QString mediaType = QStringLiteral("mediaType");
inline const QString audioTier = QStringLiteral("audioTier");
inline const QString audioRenderingMode = QStringLiteral("audioRenderingMode");
inline const QString albumStoreIdentifier = QStringLiteral("albumStoreIdentifier");
inline const QString itemStoreIdentifier = QStringLiteral("itemStoreIdentifier");
// Numbers (seconds, rates).
inline const QString duration = QStringLiteral("duration");
inline const QString elapsedTime = QStringLiteral("elapsedTime");
inline const QString playbackRate = QStringLiteral("playbackRate");   // 0 unless playing
inline const QString playbackSpeed = QStringLiteral("playbackSpeed"); // the chosen rate
inline const QString defaultPlaybackRate = QStringLiteral("defaultPlaybackRate");
// Bytes.
inline const QString artworkData = QStringLiteral("artworkData");
// Flags.
inline const QString isExplicit = QStringLiteral("isExplicit");
inline const QString isLossless = QStringLiteral("isLossless");
inline const QString isDolbyAtmos = QStringLiteral("isDolbyAtmos");

// The media type of a podcast.
inline const QString podcastMediaType = QStringLiteral("podcast");
}
