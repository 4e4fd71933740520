#pragma once

#include "Orvane/Effects/PaintedItem.h"

#include <QImage>
#include <QtQml/qqmlregistration.h>

// The desktop's wallpaper picture (the file the desktop names), drawn to fill
// the item and renewed when the desktop shows another picture. It never
// captures the screen, which would take other windows with it.
class PreviewWallpaperImage : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // An explicit picture in place of the desktop's (a preview's own image).
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY pictureChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)
    // Height over width of the picture; 0 without one.
    Q_PROPERTY(double aspect READ aspect NOTIFY pictureChanged)
public:
    explicit PreviewWallpaperImage(QQuickItem* parent = nullptr);

    QImage image() const { return m_explicit; }
    void setImage(const QImage& image);
    bool hasPicture() const { return !shown().isNull(); }
    double aspect() const { return shown().isNull() ? 0.0 : double(shown().height()) / shown().width(); }
    void paint(QPainter* painter) override;

    // Where a picture of `size` is drawn to fill `bounds`, centred and cropped.
    static QRectF fillRect(const QSizeF& size, const QRectF& bounds);

signals:
    void pictureChanged();

private:
    void reload();
    const QImage& shown() const { return m_explicit.isNull() ? m_desktop : m_explicit; }

    QImage m_desktop;
    QImage m_explicit;
};
