#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"
#include "Shared/NowPlayingInfoKeys.h"
#include "Shared/OutsideText.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QPointer>

#include <cmath>
#include <limits>

namespace {
// The helper's texts come from players: cut again here, and readied for the screen.
QString textValue(const QVariantMap& info, const QString& key)
{
    const QVariant v = info.value(key);
    return v.metaType() == QMetaType::fromType<QString>() ? OutsideText::shown(v.toString()) : QString();
}

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}
}

QString MediaManager::sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

bool MediaManager::boolValue(const QString& key, const QVariantMap& info)
{
    const QVariant v = info.value(key);
    if (v.metaType() == QMetaType::fromType<bool>()) return v.toBool();
    if (isNumber(v)) return v.toDouble() != 0;
    if (v.metaType() == QMetaType::fromType<QString>()) {
        // As a text's boolean reading: leading blanks and zeros skipped, then
        // Y, y, T, t or a digit 1-9 counts as true.
        const QString t = v.toString();
        int i = 0;
        while (i < t.size() && t[i].isSpace()) ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
        while (i < t.size() && t[i] == u'0') ++i;
        if (i >= t.size()) return false;
        const QChar c = t[i];
        return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
    }
    return false;
}

std::optional<double> MediaManager::doubleValue(const QString& key, const QVariantMap& info)
{
    const QVariant v = info.value(key);
    if (isNumber(v)) return v.toDouble();
    if (v.metaType() == QMetaType::fromType<QString>()) {
        bool ok = false;
        const double d = QLocale::c().toDouble(v.toString(), &ok);
        if (ok) return d;
    }
    return std::nullopt;
}

bool MediaManager::isTransientNowPlaying() const
{
    if (m_settings.get(SettingsKeys::musicApp) != MusicApp::system) return false;
    const auto d = doubleValue(NowPlayingInfoKeys::duration, nowPlaying());
    return d && *d > 0 && *d <= transientMediaDurationThreshold;
}

std::optional<QString> MediaManager::artworkIdentity(const QString& bundleIdentifier, const QString& title,
                                                     const QString& artist, const QString& album,
                                                     const std::optional<QString>& extra)
{
    const QString b = bundleIdentifier.trimmed(), t = title.trimmed(), a = artist.trimmed(), al = album.trimmed();
    const QString e = extra.value_or(QString()).trimmed();
    if (b.isEmpty() && t.isEmpty() && a.isEmpty() && al.isEmpty() && e.isEmpty()) return std::nullopt;
    return b + u'|' + t.toLower() + u'|' + a.toLower() + u'|' + al.toLower() + u'|' + e.toLower();
}

std::optional<int> MediaManager::beginArtworkFetch(const QString& identity)
{
    if (artworkFetchIdentity == identity && isArtworkFetchRunning()) return std::nullopt;
    cancelArtworkFetch();
    artworkFetchIdentity = identity;
    return ++artworkFetchGeneration;
}

bool MediaManager::nowPlayingInfoMatches(const QVariantMap& info, const QString& title, const QString& artist,
                                         const QString& album)
{
    if (textValue(info, NowPlayingInfoKeys::title) != title) return false;
    if (textValue(info, NowPlayingInfoKeys::artist) != artist) return false;
    const QString theirs = textValue(info, NowPlayingInfoKeys::album);
    return album.isEmpty() || theirs.isEmpty() || theirs == album;
}

void MediaManager::applyNowPlayingInfo(bool suppressQuickPeek)
{
    if (isMessagingSource()) return;
    if (isTransientNowPlaying()) return;

    const QVariantMap info = nowPlaying();
    const QString title = textValue(info, NowPlayingInfoKeys::title);
    const QString artist = textValue(info, NowPlayingInfoKeys::artist);
    const QString album = textValue(info, NowPlayingInfoKeys::album);
    const QVariant rawArtwork = info.value(NowPlayingInfoKeys::artworkData);
    std::optional<QByteArray> artwork;
    if (rawArtwork.metaType() == QMetaType::fromType<QByteArray>() && !rawArtwork.toByteArray().isEmpty())
        artwork = rawArtwork.toByteArray();
    const bool isExplicit = boolValue(NowPlayingInfoKeys::isExplicit, info);
    const bool isLossless = boolValue(NowPlayingInfoKeys::isLossless, info);
    const bool isDolbyAtmos = boolValue(NowPlayingInfoKeys::isDolbyAtmos, info);
    const QVariant speed = info.value(NowPlayingInfoKeys::playbackSpeed);
    const QVariant rate = info.value(NowPlayingInfoKeys::playbackRate);
    const QVariant duration = info.value(NowPlayingInfoKeys::duration);

    if (isNumber(duration)) {
        const double d = duration.toDouble();
        const bool live = d == std::numeric_limits<double>::infinity() || d == 0 || d > 999999999.0;
        if (live != isLive()) withAnimation(Animation::spring(0.2, 1.0), [&] { setIsLive(live); });
        setTrackDuration(live ? 0 : d);
    }

    const Track& current = currentTrack();
    const bool changed = title != current.title || artist != current.artist || album != current.album;
    const QString sourceBundle = appBundleId() && !appBundleId()->isEmpty() ? *appBundleId() : QStringLiteral("system");

    if (!changed) {
        if (current.isExplicit != isExplicit || current.isLossless != isLossless || current.isDolbyAtmos != isDolbyAtmos) {
            Track t = current;
            t.isExplicit = isExplicit;
            t.isLossless = isLossless;
            t.isDolbyAtmos = isDolbyAtmos;
            setCurrentTrack(t);
        }
    } else {
        setSongChangeToken(songChangeToken() + 1);
        withAnimation(Animation::spring(0.4, 1.0), [&] {
            Track t = currentTrack();
            t.title = title;
            t.artist = artist;
            t.album = album;
            t.isExplicit = isExplicit;
            t.isLossless = isLossless;
            t.isDolbyAtmos = isDolbyAtmos;
            setCurrentTrack(t);
        });
        setShareUrl(std::nullopt);
        setTrackUri(std::nullopt);
        if (sourceBundle == QLatin1String("com.apple.Music")) updateShareUrl(info);
        if (isNumber(speed) && (!playbackSpeed() || *playbackSpeed() != speed.toDouble()))
            setPlaybackSpeed(speed.toDouble());
        if (isNumber(rate) && rate.toDouble() != 0) updatePlayingState(true, false);
        showTrackChangePeek(suppressQuickPeek);
        const bool podcast = textValue(info, NowPlayingInfoKeys::mediaType) == NowPlayingInfoKeys::podcastMediaType;
        withAnimation(Animation::spring(0.2, 1.0), [&] {
            setIsPodcast(podcast);
            setHasRewind(podcast);
            setHasFastForward(podcast);
        });
    }

    // Artwork hand-over.
    if (artwork && placeholderArtworkDigests.contains(sha256Hex(*artwork))) artwork.reset();
    const auto identity = artworkIdentity(sourceBundle, title, artist, album, std::nullopt);
    if (artwork) {
        if (currentTrack().albumArtDataDigest == sha256Hex(*artwork) && currentArtworkIdentity == identity) return;
    } else if (!changed && (!currentTrack().albumArt.isNull() || !currentTrack().albumArtBrightened.isNull())) {
        return;
    }
    if (!identity) return;
    const auto generation = beginArtworkFetch(*identity);
    if (!generation) return;
    fetchArtwork(*generation, artwork, sourceBundle, title, artist, album, *identity);
}

void MediaManager::refreshShareLink()
{
    const MusicApp app = m_settings.get(SettingsKeys::musicApp);
    if (app == MusicApp::music || appBundleId() == QStringLiteral("com.apple.Music")) {
        QPointer<MediaManager> self(this);
        m_scheduler.post([self] {
            if (!self) return;
            self->nowPlayingInfo(QStringLiteral("com.apple.Music"), [self](const QVariantMap& info) {
                if (self) self->updateShareUrl(info);
            });
        });
        return;
    }
    lastMusicURLKey.reset();
    if (app == MusicApp::system) {
        setShareUrl(std::nullopt);
        setTrackUri(std::nullopt);
    }
}
