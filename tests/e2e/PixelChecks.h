#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

// What a user judges in a picture of the display: how well a text stands out
// (the relative luminance of its strongest pixel against the colour around it),
// how light a surface is, and whether one drawing keeps clear of another.
namespace PixelChecks {

inline double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Reading {
    QColor background;   // the commonest colour along the box's edge
    QColor text;         // the pixel inside that differs from it the most
    double ratio = 1;
    QString describe() const
    {
        return QStringLiteral("text %1 on %2: %3:1").arg(text.name(), background.name()).arg(ratio, 0, 'f', 2);
    }
};

// `box` in picture pixels, a little larger than the text, so that its edge lies on
// what surrounds the text.
inline Reading read(const QImage& picture, const QRect& box)
{
    Reading reading;
    const QRect area = box.intersected(picture.rect());
    if (area.isEmpty()) return reading;
    QHash<QRgb, int> counts;
    for (int x = area.left(); x <= area.right(); ++x) {
        ++counts[picture.pixel(x, area.top())];
        ++counts[picture.pixel(x, area.bottom())];
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        ++counts[picture.pixel(area.left(), y)];
        ++counts[picture.pixel(area.right(), y)];
    }
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), common = it.key();
    reading.background = QColor::fromRgb(common);
    reading.text = reading.background;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = QColor::fromRgb(picture.pixel(x, y));
            const double r = ratio(c, reading.background);
            if (r > reading.ratio) reading.ratio = r, reading.text = c;
        }
    return reading;
}

// The median lightness (0..255) of the pixels in `box`.
inline int medianLightness(const QImage& picture, const QRect& box)
{
    QList<int> values;
    const QRect area = box.intersected(picture.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) values.append(QColor::fromRgb(picture.pixel(x, y)).lightness());
    if (values.isEmpty()) return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values.at(values.size() / 2);
}

// A bright shape whose bottom edge is the row `edge`, over a dark ground: in every
// column from `left` to `right`, walking down from `from`, the shape must end at
// its edge and the next `gap` rows must be ground, so that nothing bright drawn
// below (a word) runs into it. Returns the first column where it does not, or -1.
inline int firstColumnRunInto(const QImage& picture, int left, int right, int from, int edge, int gap,
                              int darkBelow = 100)
{
    for (int x = left; x <= right; ++x) {
        int y = from;
        while (y < picture.height() && QColor::fromRgb(picture.pixel(x, y)).lightness() >= darkBelow) ++y;
        if (y > edge + 1) return x;
        for (int g = 0; g < gap; ++g)
            if (y + g >= picture.height() || QColor::fromRgb(picture.pixel(x, y + g)).lightness() >= darkBelow) return x;
    }
    return -1;
}

}   // namespace PixelChecks
