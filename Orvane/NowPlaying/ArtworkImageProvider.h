#pragma once

#include <QQuickImageProvider>

// image://artwork/<digest>/<thumbnail|large|brightened>: the current track's
// images, found by the digest of their encoded bytes. A digest that is no
// longer current gives an empty image.
class ArtworkImageProvider final : public QQuickImageProvider {
public:
    ArtworkImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
