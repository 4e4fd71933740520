/*
 * Turns an artwork URL into an image, and the image's average luminance into the washes laid over
 * it. Setting the source loads the pixels and hands them to setArtwork, which decides whether the
 * image is new, asks for a fade, swaps the contents and measures the washes. Signals go out only
 * for what changed, apart from the fade request, which marks each new fade.
 */
#include "Orvane/NowPlayingViews/ArtworkCutout.h"

#include "Orvane/Settings/ImageHelpers.h"

#include <QFile>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickImageProvider>

Q_LOGGING_CATEGORY(lcArtworkCutout, "com.pruvelkaston.Orvane.ArtworkCutout")

namespace ArtworkCutout {

Washes washesFor(std::optional<double> luminance)
{
    Washes w;
    if (!luminance) return w;
    const double l = *luminance;
    // Luminance 0.3 gives lighten 0.1 and saturation 1.65; 0.7 gives dim 0.2. Both washes start
    // from zero at their thresholds, so there is no jump in brightness there.
    if (l < 0.4) {
        w.lighten = 0.4 - l;
        w.saturation = (0.4 - l) * 4 + 1.25;
    } else if (l > 0.5) {
        w.dim = l - 0.5;
    }
    return w;
}

QRectF artworkFrame(QSizeF bounds, QSizeF scale, QPointF offset)
{
    const double W = bounds.width(), H = bounds.height();
    if (scale.width() == 1 && scale.height() == 1) return QRectF(-1, -1, W + 2, H + 2);
    // Bounds of 100 × 50 at scale (2, 2) without offset give a 200 × 100 frame at (-50, -25),
    // which keeps the centre in place.
    const double w = W * scale.width(), h = H * scale.height();
    return QRectF(offset.x() + (W - w) / 2, offset.y() + (H - h) / 2, w, h);
}

QSizeF sizeThatFits(std::optional<double> proposedWidth, std::optional<double> proposedHeight, QSizeF size)
{
    const double w = proposedWidth.value_or(size.width());
    const double h = proposedHeight.value_or(size.height());
    return QSizeF(w > 0 ? w : 0, h > 0 ? h : 0);
}

QImage loadImage(QObject* context, const QUrl& url)
{
    if (url.isEmpty()) return {};
    if (url.scheme() == QLatin1String("image")) {
        QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
        // The cast gives null for a provider of another kind, which is then treated like a missing
        // one.
        auto* provider = engine ? dynamic_cast<QQuickImageProvider*>(engine->imageProvider(url.host())) : nullptr;
        if (!provider) {
            qCInfo(lcArtworkCutout) << "no image provider for the artwork" << url.host();
            return {};
        }
        QSize size;
        const QString id = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        return provider->requestImage(id, &size, QSize());
    }
    if (url.scheme() == QLatin1String("qrc")) return QImage(QLatin1Char(':') + url.path());
    if (url.isLocalFile()) return QImage(url.toLocalFile());
    qCInfo(lcArtworkCutout) << "artwork from an unsupported scheme is not shown:" << url.scheme();
    return {};
}
}

ArtworkCutoutModel::ArtworkCutoutModel(QObject* parent) : QObject(parent) {}

void ArtworkCutoutModel::setSource(const QUrl& source)
{
    // The same URL is loaded again while nothing shows, so an image that was not ready can still
    // appear.
    if (source == m_source && hasContents()) return;
    const bool changed = source != m_source;
    m_source = source;
    if (changed) emit sourceChanged();
    const QImage image = ArtworkCutout::loadImage(this, source);
    // The artwork a view is made with shows at once; later ones may fade.
    setArtwork(image, !source.isEmpty(), m_animated && m_sourceSeen);
    m_sourceSeen = true;
}

void ArtworkCutoutModel::setAnimated(bool animated)
{
    if (animated == m_animated) return;
    m_animated = animated;
    emit animatedChanged();
}

void ArtworkCutoutModel::setArtwork(const QImage& image, bool given, bool animated)
{
    // Identity: the image's cache key; an image that gave no pixels is retried.
    const qint64 identity = given ? image.cacheKey() : 0;
    // With nothing recorded and nothing given, the defaults already hold and no signal is needed.
    if (!m_recorded && !given) return;
    if (m_recorded && given && identity == m_identity && hasContents()) return;
    m_recorded = given;
    m_identity = identity;

    // The fade is requested before the contents are swapped, so during the signal hasContents
    // still describes the old artwork.
    if (animated && (hasContents() || given)) {
        ++m_fadeCount;
        emit fadeRequested();
    }
    const bool hadContents = hasContents();
    m_contents = given ? image : QImage();
    // Going from no image to no image stays silent; replacing one image with another is announced,
    // since its aspect may differ.
    if (hadContents || hasContents()) emit contentsChanged();
    const ArtworkCutout::Washes washes = ArtworkCutout::washesFor(
        given ? std::optional<double>(ImageHelpers::averageLuminance(image)) : std::nullopt);
    if (!(washes == m_washes)) {
        m_washes = washes;
        emit washesChanged();
    }
}
