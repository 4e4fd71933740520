#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The nested boxes of OutlineClip. A convex rounded rectangle is the intersection
// of its bounding boxes at every angle; the boxes at `turns` equal steps through a
// quarter turn (each box serves all four corners) meet every arc of radius r within
// r * (1 / cos(45° / (turns + 1)) - 1) of it.
class OutlineClipMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit OutlineClipMetrics(QObject* parent = nullptr) : QObject(parent) {}

    static constexpr int turns = 7;

    // The rounded rectangle `shape` (in the clip's coordinates), radii clamped to it:
    // the bottom one to half the width and the height, the top one to what is left.
    // Each entry is one level's place in the level above it, {x, y, width, height,
    // rotation} with rotation in degrees about its top-left corner: the upright box,
    // then the boxes turned by 1 .. turns steps, then the content (`size`), turned
    // back so that it lies in the clip's own coordinates. With `active` off, or an
    // empty shape, every level is the content unturned.
    Q_INVOKABLE static QVariantList levels(const QRectF& shape, double bottomRadius, double topRadius,
                                           const QSizeF& size, bool active);
};
