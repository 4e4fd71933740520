#pragma once

#include <QImage>
#include <QSizeF>

#include <functional>

// Draws the expanded view's calendar or control strip into an image, off screen.
// The answer always comes later, never inside `render`; a null image means the
// drawing failed.
class SnapshotRenderer {
public:
    enum class Content { calendar, controlStrip };
    virtual ~SnapshotRenderer() = default;
    virtual void render(Content content, QSizeF size, double scale, bool isDuo, std::function<void(QImage)> done) = 0;
};
