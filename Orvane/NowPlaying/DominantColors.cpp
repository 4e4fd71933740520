#include "Orvane/NowPlaying/DominantColors.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
using Lab = std::array<double, 3>;

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double gamma(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// sRGB to CIE Lab under D65.
Lab toLab(double r, double g, double b)
{
    r = linear(r), g = linear(g), b = linear(b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 1.0;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

QColor fromLab(const Lab& lab)
{
    const double fy = (lab[0] + 16) / 116, fx = fy + lab[1] / 500, fz = fy - lab[2] / 200;
    auto inv = [](double t) { return t * t * t > 216.0 / 24389 ? t * t * t : (116 * t - 16) / (24389.0 / 27); };
    const double x = inv(fx) * 0.95047, y = inv(fy), z = inv(fz) * 1.08883;
    const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double b = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    auto clamp = [](double c) { return std::clamp(gamma(std::clamp(c, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(clamp(r)), float(clamp(g)), float(clamp(b)));
}

struct Group {
    Lab lab;
    double count;
};
}

namespace DominantColors {
double cie94(const double a[3], const double b[3])
{
    const double dL = a[0] - b[0];
    const double c1 = std::hypot(a[1], a[2]), c2 = std::hypot(b[1], b[2]);
    const double dC = c1 - c2;
    const double da = a[1] - b[1], db = a[2] - b[2];
    const double dH2 = std::max(0.0, da * da + db * db - dC * dC);
    const double sC = 1 + 0.045 * c1, sH = 1 + 0.015 * c1;
    return std::sqrt(dL * dL + (dC / sC) * (dC / sC) + dH2 / (sH * sH));
}

QList<QColor> extract(const QImage& image, int maxColors, double threshold)
{
    if (image.isNull() || maxColors <= 0) return {};
    // A modest sample is plenty for three colours.
    const QImage small = image.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    // Pixels are binned at 5 bits per channel first, so merging works on bins.
    QHash<quint32, int> bins;
    for (int y = 0; y < small.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            if (qAlpha(line[x]) < 128) continue;
            const quint32 key = (quint32(qRed(line[x]) >> 3) << 10) | (quint32(qGreen(line[x]) >> 3) << 5)
                              | quint32(qBlue(line[x]) >> 3);
            ++bins[key];
        }
    }
    if (bins.isEmpty()) return {};
    std::vector<Group> sorted;
    sorted.reserve(bins.size());
    for (auto it = bins.begin(); it != bins.end(); ++it) {
        const double r = ((it.key() >> 10) & 31) * 8 + 4, g = ((it.key() >> 5) & 31) * 8 + 4, b = (it.key() & 31) * 8 + 4;
        sorted.push_back({toLab(r / 255, g / 255, b / 255), double(it.value())});
    }
    std::sort(sorted.begin(), sorted.end(), [](const Group& a, const Group& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.lab < b.lab;
    });
    std::vector<Group> groups;
    for (const Group& bin : sorted) {
        auto near = std::find_if(groups.begin(), groups.end(),
                                 [&](const Group& g) { return cie94(g.lab.data(), bin.lab.data()) < threshold; });
        if (near == groups.end()) {
            groups.push_back(bin);
            continue;
        }
        const double total = near->count + bin.count;
        for (int i = 0; i < 3; ++i) near->lab[i] = (near->lab[i] * near->count + bin.lab[i] * bin.count) / total;
        near->count = total;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.count > b.count; });
    QList<QColor> colors;
    for (const Group& g : groups) {
        if (colors.size() >= maxColors) break;
        colors.append(fromLab(g.lab));
    }
    return colors;
}
}
