#pragma once

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <optional>

// The record of the current track. Its images reach QML through the artwork
// image provider, keyed by the digest of the encoded bytes.
class Track {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString artist MEMBER artist)
    Q_PROPERTY(QString album MEMBER album)
    Q_PROPERTY(bool isExplicit MEMBER isExplicit)
    Q_PROPERTY(bool isLossless MEMBER isLossless)
    Q_PROPERTY(bool isDolbyAtmos MEMBER isDolbyAtmos)
    Q_PROPERTY(QString albumArtDataDigest READ digestText)
    Q_PROPERTY(QString albumArtSource READ albumArtSource)
    Q_PROPERTY(QString albumArtOriginalSource READ albumArtOriginalSource)
    Q_PROPERTY(QString albumArtBrightenedSource READ albumArtBrightenedSource)
    Q_PROPERTY(QVariantList colors READ colorList)
    Q_PROPERTY(bool isEmpty READ isEmpty)
    Q_PROPERTY(QString titleWithoutExtras READ titleWithoutExtras)
public:
    QString title;
    QString artist;
    QString album;
    bool isExplicit = false;
    bool isLossless = false;
    bool isDolbyAtmos = false;
    QImage albumArt;             // the 168-pixel thumbnail; null without artwork
    QImage albumArtOriginal;     // the 600-pixel image
    QImage albumArtBrightened;   // the thumbnail with its dark pixels lifted
    std::optional<QString> albumArtDataDigest;
    QList<QColor> colors{fallbackColor()};

    // The system grey at opacity 0.8: the palette without artwork.
    static QColor fallbackColor() { return QColor::fromRgbF(0.557f, 0.557f, 0.576f, 0.8f); }

    // The model notifies on every assignment whatever this says; it serves tests.
    bool operator==(const Track& other) const = default;

    bool isEmpty() const
    {
        return title.isEmpty() && artist.isEmpty() && album.isEmpty() && albumArt.isNull() && !albumArtDataDigest;
    }
    QString titleWithoutExtras() const;

    QString digestText() const { return albumArtDataDigest.value_or(QString()); }
    QString albumArtSource() const { return source(albumArt, "thumbnail"); }
    QString albumArtOriginalSource() const { return source(albumArtOriginal, "large"); }
    QString albumArtBrightenedSource() const { return source(albumArtBrightened, "brightened"); }
    QVariantList colorList() const
    {
        QVariantList list;
        for (const QColor& c : colors) list.append(c);
        return list;
    }

private:
    QString source(const QImage& image, const char* variant) const
    {
        if (image.isNull() || !albumArtDataDigest) return {};
        return QStringLiteral("image://artwork/%1/%2").arg(*albumArtDataDigest, QLatin1String(variant));
    }
};
Q_DECLARE_METATYPE(Track)
