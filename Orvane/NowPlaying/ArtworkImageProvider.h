#pragma once

#include <QQuickImageProvider>

class Track;

// image://artwork/<digest>/<thumbnail|large|brightened>: the current track's
// images, found by the digest of their encoded bytes. A digest that is no
// longer current gives an empty image. QML may ask from a loader thread, so the
// model publishes its images here and the provider never reaches into the model.
class ArtworkImageProvider final : public QQuickImageProvider {
public:
    ArtworkImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The model's current track, taken at every change.
    static void publish(const Track& track);
};
