#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The rules of the artwork cut-out: blurred, colour-boosted artwork pulled
// toward middle brightness by a white and a black wash.
namespace ArtworkCutout {

struct Washes {
    double saturation = 1.25;
    double lighten = 0;
    double dim = 0;
    bool operator==(const Washes&) const = default;
};
// Dark artwork (below 0.4) is lightened and saturated, bright artwork (above 0.5)
// dimmed; none (no image) leaves the defaults.
Washes washesFor(std::optional<double> luminance);

// The artwork's frame inside bounds W × H: at scale (1, 1) the bounds grown by
// one point on every side (the offset unused); otherwise scaled about the
// centre and moved by the offset.
QRectF artworkFrame(QSizeF bounds, QSizeF scale, QPointF offset);

// A proposed size wins; without one the given size; non-positive sides become 0.
QSizeF sizeThatFits(std::optional<double> proposedWidth, std::optional<double> proposedHeight, QSizeF size);

// The pixels of an artwork URL: the engine's image providers for image://,
// resources for qrc:, and local files; a null image otherwise.
QImage loadImage(QObject* context, const QUrl& url);
}

// What the cut-out shows for one artwork source: whether there are contents,
// the washes, and when to fade. The same image (by cache key) is not measured
// or faded again; a new one fades in over 0.2 s.
class ArtworkCutoutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
    Q_PROPERTY(bool hasContents READ hasContents NOTIFY contentsChanged)
    Q_PROPERTY(QUrl shownSource READ shownSource NOTIFY contentsChanged)
    // The shown artwork's width over its height (1 without one).
    Q_PROPERTY(double aspect READ aspect NOTIFY contentsChanged)
    Q_PROPERTY(double saturation READ saturation NOTIFY washesChanged)
    Q_PROPERTY(double lightenOpacity READ lightenOpacity NOTIFY washesChanged)
    Q_PROPERTY(double dimOpacity READ dimOpacity NOTIFY washesChanged)
    Q_PROPERTY(int fadeCount READ fadeCount NOTIFY fadeRequested)
public:
    static constexpr double fadeDuration = 0.2;
    explicit ArtworkCutoutModel(QObject* parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    bool hasContents() const { return !m_contents.isNull(); }
    QUrl shownSource() const { return hasContents() ? m_source : QUrl(); }
    double aspect() const
    {
        return m_contents.height() > 0 ? double(m_contents.width()) / m_contents.height() : 1.0;
    }
    double saturation() const { return m_washes.saturation; }
    double lightenOpacity() const { return m_washes.lighten; }
    double dimOpacity() const { return m_washes.dim; }
    int fadeCount() const { return m_fadeCount; }

    // Shows `image` (null: none). A repeated image that already shows costs nothing.
    void setArtwork(const QImage& image, bool given, bool animated);

    Q_INVOKABLE QRectF artworkFrame(double width, double height, QSizeF scale, QPointF offset) const
    {
        return ArtworkCutout::artworkFrame(QSizeF(width, height), scale, offset);
    }

signals:
    void sourceChanged();
    void animatedChanged();
    void contentsChanged();
    void washesChanged();
    void fadeRequested();

private:
    QUrl m_source;
    bool m_animated = true;
    bool m_recorded = false;
    bool m_sourceSeen = false;
    qint64 m_identity = 0;
    QImage m_contents;
    ArtworkCutout::Washes m_washes;
    int m_fadeCount = 0;
};
