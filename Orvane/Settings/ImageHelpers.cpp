#include "Orvane/Settings/ImageHelpers.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ImageHelpers {
namespace {

QImage straight(const QImage& image) { return image.convertToFormat(QImage::Format_RGBA8888); }

// Box sizes of three passes whose combination approximates a Gaussian of the
// given standard deviation.
std::array<int, 3> boxesFor(double sigma)
{
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4.0 * lower - 4));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) sizes[i] = i < m ? lower : upper;
    return sizes;
}

// One box pass along rows (step 1) or columns (step = width), clamping at the edges.
void boxPass(const std::vector<float>& in, std::vector<float>& out, int length, int lines, int lineStride, int step,
             int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        const int base = line * lineStride;
        auto at = [&](int i) { return in[size_t(base + std::clamp(i, 0, length - 1) * step)]; };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += at(i);
        for (int i = 0; i < length; ++i) {
            out[size_t(base + i * step)] = sum * scale;
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}

}

QImage brightenedDarkPixels(const QImage& image, double boost, double threshold)
{
    if (image.isNull()) return image;
    QImage result = straight(image);
    for (int y = 0; y < result.height(); ++y) {
        uchar* line = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            uchar* p = line + 4 * x;
            const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
            if (0.2126 * r + 0.7152 * g + 0.0722 * b >= threshold) continue;
            for (int c = 0; c < 3; ++c) p[c] = uchar(std::lround(std::min(p[c] / 255.0 + boost, 1.0) * 255));
        }
    }
    return result.convertToFormat(image.format());
}

double averageLuminance(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return 0.5;
    int rows = int(double(image.height()) / image.width() * 20);
    if (rows < 2) rows = 1;
    // Premultiplied, so a transparent pixel reads as black.
    QImage thumbnail(20, rows, QImage::Format_RGBA8888_Premultiplied);
    if (thumbnail.isNull()) return 0.5;
    thumbnail.fill(Qt::transparent);
    {
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 20, rows), image);
    }
    double sum = 0;
    for (int y = 0; y < rows; ++y) {
        const uchar* line = thumbnail.constScanLine(y);
        for (int x = 0; x < 20; ++x) {
            const double r = line[4 * x] / 255.0, g = line[4 * x + 1] / 255.0, b = line[4 * x + 2] / 255.0;
            sum += std::sqrt(0.2405 * r * r + 0.691 * g * g + 0.068 * b * b);
        }
    }
    return sum / (20.0 * rows);
}

QImage overlaid(const QImage& image, double lighten, double darken)
{
    if (image.isNull() || (lighten <= 0 && darken <= 0)) return image;
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (lighten > 0) {
        painter.setOpacity(std::min(lighten, 1.0));
        painter.fillRect(result.rect(), Qt::white);
    }
    if (darken > 0) {
        painter.setOpacity(std::min(darken, 1.0));
        painter.fillRect(result.rect(), Qt::black);
    }
    return result;
}

QImage colorControlled(const QImage& image, double saturation, double brightness)
{
    if (image.isNull()) return image;
    QImage result = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        uchar* line = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            uchar* p = line + 4 * x;
            const double a = p[3] / 255.0;
            if (a <= 0) continue;
            double c[3] = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
            const double grey = 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2];
            for (int i = 0; i < 3; ++i) {
                const double v = grey + (c[i] - grey) * saturation + brightness * a;
                p[i] = uchar(std::lround(std::clamp(v, 0.0, a) * 255));
            }
        }
    }
    return result;
}

QImage blurred(const QImage& image, double radius)
{
    if (radius <= 0 || image.isNull()) return image;
    const QImage source = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int w = source.width(), h = source.height();
    const auto boxes = boxesFor(radius);
    std::vector<float> channel(size_t(w) * h), scratch(size_t(w) * h);
    QImage result(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int c = 0; c < 4; ++c) {
        for (int y = 0; y < h; ++y) {
            const uchar* line = source.constScanLine(y);
            for (int x = 0; x < w; ++x) channel[size_t(y) * w + x] = line[4 * x + c];
        }
        for (int box : boxes) {
            const int r = (box - 1) / 2;
            boxPass(channel, scratch, w, h, w, 1, r);
            boxPass(scratch, channel, h, w, 1, w, r);
        }
        for (int y = 0; y < h; ++y) {
            uchar* line = result.scanLine(y);
            for (int x = 0; x < w; ++x) line[4 * x + c] = uchar(std::clamp(std::lround(channel[size_t(y) * w + x]), 0L, 255L));
        }
    }
    return result;
}

QImage adjustedForLuminance(const QImage& image, double divisor)
{
    if (image.isNull()) return image;
    const double luminance = averageLuminance(image);
    double lighten = 0, darken = 0, saturation = 1.25;
    if (luminance < 0.4) {
        lighten = 0.4 - luminance;
        saturation = 1.25 + 4 * lighten;
    } else if (luminance > 0.5) {
        darken = luminance - 0.5;
    }
    const QImage a = overlaid(image, lighten, darken);
    const QImage b = colorControlled(a, saturation, 0);
    const double radius = std::max(image.width(), image.height()) / std::max(divisor, 1.0) * 6;
    return blurred(b, radius);
}

bool drawImage(QPainter& painter, const QRectF& rect, const QColor& color, const QImage& mask)
{
    // The colour and the mask are combined on a layer of their own, so the
    // destination-in step keeps only the mask's shape and leaves the rest of
    // the painter's target untouched.
    QImage layer(rect.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.fillRect(layer.rect(), color);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QRectF(layer.rect()), mask, QRectF(mask.rect()));
    }
    painter.drawImage(rect, layer);
    return true;
}

QImage tinted(const QImage& mask, const QColor& color)
{
    if (mask.isNull()) return mask;
    QImage result(mask.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    drawImage(painter, QRectF(result.rect()), color, mask);
    return result;
}

}
