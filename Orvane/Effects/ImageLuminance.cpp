#include "Orvane/Effects/ImageLuminance.h"

#include <QPainter>

#include <cmath>

bool averageImageLuminance(const QImage& image, int side, double leastMean, double brightThreshold,
                           double leastFraction)
{
    side = std::max(1, side);
    QImage sample(side, side, QImage::Format_RGBA8888_Premultiplied);
    if (sample.isNull()) return false;
    sample.fill(Qt::transparent);
    {
        QPainter painter(&sample);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(0, 0, side, side), image);
    }
    const long n = long(side) * side;
    const long requiredBright = long(std::ceil(leastFraction * double(n)));
    const double requiredSum = leastMean * double(n);
    long bright = 0;
    double sum = 0;
    long index = 0;
    for (int y = 0; y < side; ++y) {
        const uchar* row = sample.constScanLine(y);
        for (int x = 0; x < side; ++x, ++index) {
            const uchar* px = row + 4 * x;   // red, green, blue, alpha in memory
            const double luminance = 0.2126 * px[0] / 255.0 + 0.7152 * px[1] / 255.0 + 0.0722 * px[2] / 255.0;
            if (luminance >= brightThreshold) ++bright;
            const long remaining = n - index - 1;
            if (bright + remaining < requiredBright) return false;
            sum += luminance;
            if (sum + double(remaining) < requiredSum) return false;   // a pixel adds at most 1
            if (sum >= requiredSum && bright >= requiredBright) return true;
        }
    }
    return sum >= requiredSum && bright >= requiredBright;
}
