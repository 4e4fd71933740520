/*
 * Builds the Apple Music link for the current track, and finds, decodes and installs the track's
 * artwork. A fetch is one shared state object passed along a chain of callbacks: handed-in bytes
 * go straight from a first try to the last resort, while a fetch without them reads the player's
 * dictionary, repeats that on a timer and only then reaches the last resort. For the Music bundle
 * a web lookup through the share link can supply the picture; Spotify takes a shorter path of one
 * download and one decode. Late results are held back by the fetch's cancel flag and by comparing
 * its identity with the track now current, and a generation number keeps an ending fetch from
 * releasing a newer one.
 */
#include "Orvane/NowPlaying/MediaManager.h"

#include "Orvane/NowPlaying/DominantColors.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/ImageHelpers.h"
#include "Platform/Network/HttpClient.h"
#include "Runtime/Scheduler.h"
#include "Shared/NowPlayingInfoKeys.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUrlQuery>

#include <array>
#include <limits>

// Artwork bytes whose SHA-256 is listed here count as no artwork, so the search goes on. The
// comparison is case-sensitive, so an entry must be spelled exactly as sha256Hex spells its
// result.
const QStringList MediaManager::placeholderArtworkDigests{
    "8ef4c7a11432dd923b8f855a94b1b80c39e3ac9875fadad35fa8c5ecf4ae7dd6",
    "c8e3072b7fbc6b631139a4ff1834481147e73784d56eda512c7900aeff69556a",
};

const QString MediaManager::musicWebSite = QStringLiteral("https://music.apple.com");

Q_LOGGING_CATEGORY(lcArtworkDecoding, "com.pruvelkaston.Orvane.MediaManager.Artwork")

namespace {
// Waits before each repeated dictionary read, indexed by ArtworkFetch::k. They add up to 0.40, not
// counting the time that the reads and decodes take.
constexpr std::array<double, 4> artworkRetryDelays{0.040, 0.080, 0.120, 0.160};
const QString musicBundle = QStringLiteral("com.apple.Music");

// Images from outside are refused above this many pixels before decoding: a
// picture is decoded whole where its format cannot decode at a smaller size,
// and 25 million pixels (5000 x 5000) stay within 100 MB at four bytes each.
constexpr qint64 maxSourcePixels = 25'000'000;
}

// The state of one running fetch; the steps live on the main thread, only the
// decoding runs on the pool.
struct MediaManager::ArtworkFetch {
    // Compared with artworkFetchGeneration when the fetch ends, so only the newest fetch may
    // release the shared task and identity.
    int generation = 0;
    // Bytes handed in by the caller; when set, the dictionary is not read at all.
    std::optional<QByteArray> data;
    QString bundleIdentifier, title, artist, album, identity;
    // Shared with the decoder and atomic, because the pool thread reads it while the main thread
    // may set it.
    CancelToken cancelled = std::make_shared<std::atomic_bool>(false);
    // Index of the next retry delay. It has to stay below the size of artworkRetryDelays whenever
    // artworkRetry is entered.
    int k = 0;
    // Set once a lookup has been sent, so the last resort waits for that one instead of sending a
    // second.
    bool webStarted = false;
    bool webDone = false;
    std::optional<QByteArray> webResult;
    // Filled only while the last resort waits for an unfinished lookup. It holds a reference to
    // the fetch itself, so it must be emptied for the fetch to be freed.
    std::function<void()> onWebDone;
    TaskHandle wait;
    // Set only by the Spotify download; the Music lookup is followed through webStarted, webDone
    // and onWebDone instead.
    TaskHandle web;
    bool isCancelled() const { return cancelled->load(); }
};

// the track link

std::optional<qint64> MediaManager::integerValue(const QString& key, const QVariantMap& info)
{
    const QVariant v = info.value(key);
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt: return v.toLongLong();
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Converting an out-of-range double to an integer is undefined, so the limits sit just
        // inside 2^63 (about 9.223e18). The negated form also refuses NaN, for which both
        // comparisons are false.
        if (!(d > -9.2e18 && d < 9.2e18)) return std::nullopt;
        return qint64(d);   // a fraction is cut off
    }
    case QMetaType::QString: {
        const QString t = v.toString();
        static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        // Checked first because toLongLong alone would also accept text with surrounding spaces.
        // "+42" gives 42, while "4.2" and "" give no value.
        if (!decimal.match(t).hasMatch()) return std::nullopt;
        bool ok = false;
        const qint64 n = (t.startsWith(u'+') ? t.mid(1) : t).toLongLong(&ok);
        if (!ok) return std::nullopt;   // overflow
        return n;
    }
    default: return std::nullopt;
    }
}

void MediaManager::updateShareUrl(const QVariantMap& info)
{
    const QVariant rawAlbum = info.value(NowPlayingInfoKeys::album);
    const auto albumId = integerValue(NowPlayingInfoKeys::albumStoreIdentifier, info);
    const auto itemId = integerValue(NowPlayingInfoKeys::itemStoreIdentifier, info);
    if (rawAlbum.metaType() != QMetaType::fromType<QString>() || !albumId || !itemId) {
        // Forgetting the key matters: if the same identifiers come back later, the early return
        // below must not leave the link empty.
        lastMusicURLKey.reset();
        setShareUrl(std::nullopt);
        setTrackUri(std::nullopt);
        return;
    }
    const QString key = QString::number(*albumId) + u'-' + QString::number(*itemId);
    // The key holds only the two identifiers, so a changed album text or region alone does not
    // rebuild the link.
    if (lastMusicURLKey == key) return;
    lastMusicURLKey = key;
    // The album is one path segment: a "/" in it is encoded like any other reserved character.
    const QString album = rawAlbum.toString().toLower().replace(u' ', u'-');
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(album, "!$&'()*+,;=:@"));
    QString region = QLocale::territoryToCode(QLocale().territory()).toLower();
    if (region.isEmpty() || QLocale().territory() == QLocale::AnyTerritory) region = QStringLiteral("us");
    QUrl link(musicWebSite + u'/');
    // Strict mode takes the segment as already encoded. The default mode would encode its percent
    // signs again and turn "ac%2Fdc" into "ac%252Fdc".
    link.setPath(QStringLiteral("/%1/album/%2/%3").arg(region, segment, QString::number(*albumId)), QUrl::StrictMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("i"), QString::number(*itemId));
    link.setQuery(query);
    const QString text = link.toString(QUrl::FullyEncoded);
    if (shareUrl() != text) setShareUrl(text);
    setTrackUri(std::nullopt);
}

// dictionaries

void MediaManager::nowPlayingInfo(const QString& bundleIdentifier, std::function<void(QVariantMap)> reply)
{
    // The link answers this one request in every case (an empty dictionary when
    // the helper does not), so no waiting step stays open.
    m_xpc.getNowPlayingInfoForBundleIdentifier(bundleIdentifier, std::move(reply));
}

std::optional<QByteArray> MediaManager::artworkData(const QVariantMap& info, const QString& title,
                                                    const QString& artist, const QString& album)
{
    // The dictionary may already describe another track than the one being fetched, so its picture
    // counts only when title, artist and album match.
    if (!nowPlayingInfoMatches(info, title, artist, album)) return std::nullopt;
    const QVariant raw = info.value(NowPlayingInfoKeys::artworkData);
    if (raw.metaType() != QMetaType::fromType<QByteArray>()) return std::nullopt;
    const QByteArray bytes = raw.toByteArray();
    if (bytes.isEmpty() || placeholderArtworkDigests.contains(sha256Hex(bytes))) return std::nullopt;
    return bytes;
}

// processing

namespace {
// The format the picture's first bytes name, for the usual artwork formats. Told
// nothing, the reader loads every image plugin to ask each whether it reads the
// bytes; told wrong, it still falls back to asking them.
QByteArray formatOf(const QByteArray& data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n")) return "png";
    if (data.startsWith("\xff\xd8\xff")) return "jpeg";
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) return "gif";
    // "RIFF" also opens other containers such as WAV, and bytes 4 to 7 hold a length, so the name
    // at offset 8 decides.
    if (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP") return "webp";
    return {};
}
}

// Decodes to at most maxPixelSize on the longer side, keeping the proportions and never enlarging.
// The size is checked before any pixels are decoded, and a null image stands for each failure.
QImage MediaManager::thumbnail(const QByteArray& data, int maxPixelSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatOf(data));
    // The stored rotation is applied after scaling. A square bounding box makes that harmless:
    // 4000 x 3000 scales to 600 x 450 and then turns into 450 x 600.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion, which would overflow an int
    // and could slip under the limit.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > maxSourcePixels) {
        qCInfo(lcArtworkDecoding) << "artwork refused: its picture is larger than" << maxSourcePixels << "pixels or unreadable";
        return {};
    }
    // Palette and one-bit pictures are scaled in their own format, which dithers
    // them into noise; they are decoded whole and converted first.
    const QImage::Format stored = reader.imageFormat();
    const bool indexed = stored == QImage::Format_Mono || stored == QImage::Format_MonoLSB
        || stored == QImage::Format_Indexed8 || stored == QImage::Format_Invalid;
    if (!indexed && std::max(size.width(), size.height()) > maxPixelSize)
        reader.setScaledSize(size.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        qCInfo(lcArtworkDecoding) << "artwork could not be decoded:" << reader.errorString();
        return {};
    }
    // Callers get just two formats, premultiplied with alpha or opaque 32-bit. Converting before
    // the smooth scaling below also means palette pictures are blended as colours and not as
    // indexes.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Catches what was not reduced while decoding, above all the palette and one-bit pictures that
    // were read whole.
    if (std::max(image.width(), image.height()) > maxPixelSize)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Does the costly work of one picture and touches no manager state, so it can run on a pool
// thread. The cancel flag is read between the heavy steps; a null token means the work cannot be
// cancelled. Cancelled, empty and undecodable input all give no value.
std::optional<ProcessedArtwork> MediaManager::makeArtwork(const QByteArray& data, const CancelToken& cancelled)
{
    auto isCancelled = [&cancelled] { return cancelled && cancelled->load(); };
    if (isCancelled() || data.isEmpty()) return std::nullopt;
    ProcessedArtwork result;
    // Taken over the bytes as received, not the decoded picture, so applyArtwork can tell that the
    // same file has arrived again.
    result.dataDigest = sha256Hex(data);
    // Decoded once; the thumbnail comes from the large image.
    result.large = thumbnail(data, 600);
    if (isCancelled() || result.large.isNull()) return std::nullopt;
    // A 600 x 450 picture becomes 168 x 126; one already within 168 is shared as it is.
    result.thumbnail = std::max(result.large.width(), result.large.height()) > 168
        ? result.large.scaled(168, 168, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : result.large;
    // The adjusted copy serves only the colour extraction; the brightened picture is made from the
    // plain thumbnail.
    const QImage prepared = ImageHelpers::adjustedForLuminance(result.thumbnail, 24.0);
    result.colors = DominantColors::extract(prepared, 3, 10.0);
    // Guarantees at least one colour, even when the extraction finds none.
    if (result.colors.isEmpty()) result.colors = {Track::fallbackColor()};
    if (isCancelled()) return std::nullopt;
    result.brightened = ImageHelpers::brightenedDarkPixels(result.thumbnail, 0.0075);
    return result;
}

// Returns a callable that decodes on the pool and delivers the result through the application's
// event loop. If the context object is gone by then, done is not called at all, so callers must
// not rely on it for cleanup after their own destruction.
MediaManager::ArtworkDecoder MediaManager::poolDecoder(QObject* context)
{
    QPointer<QObject> guard(context);
    return [guard](const QByteArray& data, CancelToken cancelled,
                   std::function<void(std::optional<ProcessedArtwork>)> done) {
        // Artwork gets a pool of its own, so decoding never waits behind other work.
        static QThreadPool* pool = [] {
            auto* p = new QThreadPool;
            p->setMaxThreadCount(2);
            return p;
        }();
        pool->start([guard, data, cancelled, done] {
            std::optional<ProcessedArtwork> result = makeArtwork(data, cancelled);
            // The guard is tested only after the hop to the application object's thread, never on
            // the pool thread, where the context could be destroyed between the test and the call.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, done, result = std::move(result)] {
                    if (guard) done(result);
                },
                Qt::QueuedConnection);
        });
    };
}

// the web lookup

std::optional<QString> MediaManager::thumbnailURL(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue value = doc.object().value(QLatin1String("thumbnail_url"));
    if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
    return value.toString();
}

// Swaps a size segment at the end of the address for a 600 x 600 one and keeps the extension:
// ".../100x100bb.jpg" becomes ".../600x600bf-60.jpg". An address without such an ending, for
// instance one followed by a query, is returned unchanged.
std::optional<QString> MediaManager::highResolutionArtworkURL(const QString& address)
{
    if (address.isEmpty()) return std::nullopt;
    static const QRegularExpression size(QStringLiteral("/\\d+x\\d+[^/]*\\.(jpg|jpeg|png|webp)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = size.match(address);
    if (!match.hasMatch()) return address;
    return address.left(match.capturedStart()) + QStringLiteral("/600x600bf-60.") + match.captured(1);
}

HttpClient::Policy MediaManager::defaultArtworkPolicy()
{
    HttpClient::Policy policy;
    policy.hosts = {{QStringLiteral("music.apple.com")}, {QStringLiteral("mzstatic.com"), true}};
    return policy;
}

// Two requests in a row: the first returns JSON naming a thumbnail, the second loads the enlarged
// address. Failure at either stage reaches done as no value, and for an invalid endpoint done runs
// before this method returns.
void MediaManager::fetchOEmbedArtwork(const QString& link, std::function<void(std::optional<QByteArray>)> done)
{
    QUrl endpoint(m_oEmbedEndpoint.value_or(musicWebSite + QStringLiteral("/api/oembed")));
    // The link goes in whole as one query value: an "&" or "#" in it cannot
    // start another parameter.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("url"), QString::fromLatin1(QUrl::toPercentEncoding(link)));
    endpoint.setQuery(query);
    if (!endpoint.isValid()) {
        done(std::nullopt);
        return;
    }
    HttpClient::Request request;
    request.url = endpoint;
    request.headers = {{"User-Agent", "Mozilla/5.0"}};
    request.timeoutMs = 60000;
    QPointer<MediaManager> self(this);
    // Copied so that both requests obey the same hosts and limits, even if the member changes in
    // between.
    const HttpClient::Policy policy = m_artworkPolicy;
    m_http.get(request, policy, [self, done, policy](std::optional<QByteArray> body) {
        if (!self || !body) {
            done(std::nullopt);
            return;
        }
        const auto thumb = thumbnailURL(*body);
        const auto address = thumb ? highResolutionArtworkURL(*thumb) : std::nullopt;
        const QUrl url(address.value_or(QString()), QUrl::StrictMode);
        if (!address || !url.isValid()) {
            done(std::nullopt);
            return;
        }
        HttpClient::Request image;
        image.url = url;
        self->m_http.get(image, policy, [done](std::optional<QByteArray> bytes) { done(bytes); });
    });
}

// putting artwork in place

std::optional<QString> MediaManager::normalizedAlbum(const QString& album)
{
    const QString trimmed = album.trimmed().toLower();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// Installs the pictures only if the track now current still yields the identity the fetch began
// with; extra must be the same value that went into that identity. Returns false when the track
// has moved on, which the callers treat like a failed try.
bool MediaManager::applyArtwork(const ProcessedArtwork& artwork, const QString& bundleIdentifier,
                                const std::optional<QString>& extra, const QString& identity)
{
    const Track& current = currentTrack();
    const auto now = artworkIdentity(bundleIdentifier, current.title, current.artist, current.album, extra);
    if (!now || *now != identity) return false;
    Track t = current;
    // The same file already in place is neither replaced nor flipped again; only colours and
    // bookkeeping are refreshed.
    if (t.albumArtDataDigest != artwork.dataDigest || t.albumArt.isNull() || t.albumArtBrightened.isNull()) {
        setIsFlipped(!isFlipped());
        t.albumArt = artwork.thumbnail;
        t.albumArtOriginal = artwork.large;
        t.albumArtDataDigest = artwork.dataDigest;
        t.albumArtBrightened = artwork.brightened;
    }
    t.colors = artwork.colors;
    withoutAnimation([&] { setCurrentTrack(t); });
    currentArtworkIdentity = identity;
    currentArtworkAlbum = normalizedAlbum(currentTrack().album);
    return true;
}

// Removes the artwork after a fruitless search, unless the track has changed, this identity was
// already settled, or the picture belongs to the same album.
void MediaManager::clearArtwork(const QString& bundleIdentifier, const std::optional<QString>& extra,
                                const QString& identity)
{
    const Track& current = currentTrack();
    const auto now = artworkIdentity(bundleIdentifier, current.title, current.artist, current.album, extra);
    if (!now || *now != identity) return;
    // Artwork already placed for this identity survives a later search that finds nothing.
    if (currentArtworkIdentity == identity) return;
    const auto album = normalizedAlbum(current.album);
    if ((!current.albumArt.isNull() || !current.albumArtBrightened.isNull()) && album && album == currentArtworkAlbum) {
        currentArtworkIdentity = identity;   // the next track of the same album keeps its artwork
        return;
    }
    currentArtworkIdentity = identity;
    currentArtworkAlbum.reset();
    Track t = current;
    t.albumArt = QImage();
    t.albumArtOriginal = QImage();
    t.albumArtDataDigest.reset();
    t.albumArtBrightened = QImage();
    t.colors = {Track::fallbackColor()};
    withoutAnimation([&] { setCurrentTrack(t); });
}

void MediaManager::finishArtworkFetch(int generation)
{
    // A newer fetch has taken over the task and identity, and a late ending of the old one must
    // not reset them.
    if (artworkFetchGeneration != generation) return;
    m_artworkFetchTask.reset();   // released, not cancelled
    artworkFetchIdentity.reset();
}

void MediaManager::cancelArtworkFetch()
{
    if (!m_artworkFetchTask) return;
    // The flag comes first and does the main work: callbacks and the decoder may hold the fetch
    // long after it leaves m_artworkFetchTask, and they stop when they see it.
    m_artworkFetchTask->cancelled->store(true);
    m_artworkFetchTask->wait.cancel();
    m_artworkFetchTask->web.cancel();
    m_artworkFetchTask.reset();
}

// the fetch

void MediaManager::fetchArtwork(int generation, const std::optional<QByteArray>& data, const QString& bundleIdentifier,
                                const QString& title, const QString& artist, const QString& album,
                                const QString& identity)
{
    auto fetch = std::make_shared<ArtworkFetch>();
    fetch->generation = generation;
    fetch->data = data;
    fetch->bundleIdentifier = bundleIdentifier;
    fetch->title = title;
    fetch->artist = artist;
    fetch->album = album;
    fetch->identity = identity;
    // Replacing the pointer does not set the flag of a fetch still held there; cancelArtworkFetch
    // has to run first if that one is to stop.
    m_artworkFetchTask = fetch;
    artworkFirstTry(fetch);
}

void MediaManager::artworkFinish(const std::shared_ptr<ArtworkFetch>& fetch)
{
    fetch->web.cancel();
    fetch->wait.cancel();
    // Breaks the cycle in which the fetch holds a callback that holds the fetch.
    fetch->onWebDone = nullptr;
    // Only the generation is carried along, so if another fetch has begun by the time this runs,
    // finishArtworkFetch leaves it alone.
    m_scheduler.post([self = QPointer(this), generation = fetch->generation] {
        if (self) self->finishArtworkFetch(generation);
    });
}

// Runs one decode-and-apply step and reports through next whether artwork was placed. Missing
// bytes, a failed decode and a changed track all report false; a cancelled fetch is finished here
// and next is not called.
void MediaManager::artworkTryBytes(const std::shared_ptr<ArtworkFetch>& fetch, const std::optional<QByteArray>& bytes,
                                   std::function<void(bool)> next)
{
    if (!bytes) {
        next(false);
        return;
    }
    QPointer<MediaManager> self(this);
    m_decodeArtwork(*bytes, fetch->cancelled, [self, fetch, next](std::optional<ProcessedArtwork> result) {
        if (!self) return;
        if (fetch->isCancelled()) {
            self->artworkFinish(fetch);
            return;
        }
        next(result && self->applyArtwork(*result, fetch->bundleIdentifier, std::nullopt, fetch->identity));
    });
}

void MediaManager::artworkFirstTry(const std::shared_ptr<ArtworkFetch>& fetch)
{
    QPointer<MediaManager> self(this);
    if (fetch->data) {
        artworkTryBytes(fetch, fetch->data, [self, fetch](bool applied) {
            if (!self) return;
            // Handed-in bytes are not looked for again in the dictionary.
            if (applied) self->artworkFinish(fetch);
            else self->artworkLastResort(fetch);
        });
        return;
    }
    nowPlayingInfo(fetch->bundleIdentifier, [self, fetch](const QVariantMap& info) {
        if (!self) return;
        if (fetch->isCancelled()) {
            self->artworkFinish(fetch);
            return;
        }
        self->artworkTryBytes(fetch, artworkData(info, fetch->title, fetch->artist, fetch->album),
                              [self, fetch](bool applied) {
                                  if (!self) return;
                                  if (applied) self->artworkFinish(fetch);
                                  else self->artworkRetry(fetch);
                              });
    });
}

void MediaManager::startWebLookup(const std::shared_ptr<ArtworkFetch>& fetch)
{
    const auto link = shareUrl();
    // webStarted stays false without a link, so the last resort looks for one again.
    if (!link) return;
    fetch->webStarted = true;
    fetchOEmbedArtwork(*link, [fetch](std::optional<QByteArray> bytes) {
        fetch->webDone = true;
        fetch->webResult = std::move(bytes);
        // Moved into a local before the call, because the callback can reach artworkFinish, which
        // empties onWebDone while the function is still running. The result is stored beforehand
        // since the callback reads it.
        if (auto waiting = std::move(fetch->onWebDone)) waiting();
    });
}

// Waits, reads the dictionary again and tries its picture. k runs 0, 1, 2, 3 with waits of 0.040,
// 0.080, 0.120 and 0.160; the fourth failure makes it 4 and leads to the last resort.
void MediaManager::artworkRetry(const std::shared_ptr<ArtworkFetch>& fetch)
{
    // Needed on re-entry too: when the dictionary brings no bytes, artworkTryBytes reports false
    // without looking at the flag.
    if (fetch->isCancelled()) {
        artworkFinish(fetch);
        return;
    }
    QPointer<MediaManager> self(this);
    fetch->wait = m_scheduler.after(artworkRetryDelays[size_t(fetch->k)], [self, fetch] {
        if (!self) return;
        if (fetch->isCancelled()) {
            self->artworkFinish(fetch);
            return;
        }
        self->nowPlayingInfo(fetch->bundleIdentifier, [self, fetch](const QVariantMap& info) {
            if (!self) return;
            self->artworkTryBytes(fetch, artworkData(info, fetch->title, fetch->artist, fetch->album),
                                  [self, fetch](bool applied) {
                                      if (!self) return;
                                      if (applied) {
                                          self->artworkFinish(fetch);
                                          return;
                                      }
                                      if (fetch->k == 0) {
                                          // The lookup starts after the first failed retry and
                                          // runs alongside the remaining three, so its answer may
                                          // be ready when they are used up.
                                          if (fetch->bundleIdentifier == musicBundle && !fetch->webStarted)
                                              self->startWebLookup(fetch);
                                          fetch->k = 1;
                                          self->artworkRetry(fetch);
                                          return;
                                      }
                                      if (++fetch->k >= int(artworkRetryDelays.size())) self->artworkLastResort(fetch);
                                      else self->artworkRetry(fetch);
                                  });
        });
    });
}

// Uses the web picture if there is one and otherwise clears the artwork. A lookup already under
// way is awaited; for handed-in bytes none has started yet, so it is sent from here.
void MediaManager::artworkLastResort(const std::shared_ptr<ArtworkFetch>& fetch)
{
    QPointer<MediaManager> self(this);
    auto settle = [self, fetch] {
        if (!self) return;
        if (!fetch->isCancelled()) self->clearArtwork(fetch->bundleIdentifier, std::nullopt, fetch->identity);
        self->artworkFinish(fetch);
    };
    auto proceed = [self, fetch, settle](std::optional<QByteArray> candidate) {
        if (!self) return;
        if (fetch->isCancelled()) {
            self->artworkFinish(fetch);
            return;
        }
        self->artworkTryBytes(fetch, candidate, [self, fetch, settle](bool applied) {
            if (!self) return;
            if (applied) self->artworkFinish(fetch);
            else settle();
        });
    };
    if (fetch->webStarted) {
        if (fetch->webDone) proceed(fetch->webResult);
        else fetch->onWebDone = [fetch, proceed] { proceed(fetch->webResult); };
        return;
    }
    if (fetch->bundleIdentifier == musicBundle) {
        if (const auto link = shareUrl()) {
            fetch->webStarted = true;
            fetchOEmbedArtwork(*link, [proceed](std::optional<QByteArray> bytes) { proceed(std::move(bytes)); });
            return;
        }
    }
    // No candidate still passes through artworkTryBytes, so this case ends in settle like any
    // failed picture.
    proceed(std::nullopt);
}

// Spotify's artwork

void MediaManager::downloadSpotifyArtwork(int generation, const QString& artworkUrl, const QString& identity)
{
    auto fetch = std::make_shared<ArtworkFetch>();
    fetch->generation = generation;
    fetch->bundleIdentifier = QStringLiteral("com.spotify.client");
    fetch->identity = identity;
    m_artworkFetchTask = fetch;
    QPointer<MediaManager> self(this);
    const QUrl url(artworkUrl, QUrl::StrictMode);
    if (artworkUrl.isEmpty() || !url.isValid()) {
        if (!fetch->isCancelled()) clearArtwork(fetch->bundleIdentifier, artworkUrl, identity);
        artworkFinish(fetch);
        return;
    }
    // Only Spotify's own image host over https; the limits are the artwork fetch's.
    HttpClient::Policy policy;
    policy.hosts = {{QStringLiteral("i.scdn.co")}};
    policy.maxBodyBytes = m_artworkPolicy.maxBodyBytes;
    HttpClient::Request request;
    request.url = url;
    request.timeoutMs = 60000;
    // The handle is kept so that cancelArtworkFetch can stop the download itself.
    fetch->web = m_http.get(request, policy, [self, fetch, artworkUrl](std::optional<QByteArray> body) {
        if (!self) return;
        // Without a body the fetch ends and the present artwork stays; only bytes that arrive but
        // do not decode lead to clearArtwork below.
        if (!body || fetch->isCancelled()) {
            self->artworkFinish(fetch);
            return;
        }
        self->m_decodeArtwork(*body, fetch->cancelled, [self, fetch, artworkUrl](std::optional<ProcessedArtwork> art) {
            if (!self) return;
            if (fetch->isCancelled()) {
                self->artworkFinish(fetch);
                return;
            }
            if (art) self->applyArtwork(*art, fetch->bundleIdentifier, artworkUrl, fetch->identity);
            else self->clearArtwork(fetch->bundleIdentifier, artworkUrl, fetch->identity);
            self->artworkFinish(fetch);
        });
    });
}
