/*
 * Turns levels into bar sizes and positions, and seeds or spectrum magnitudes into levels.
 * frequencyBands says what to measure, shapeSpectrum turns the measured values into levels in the
 * same order, and barSize turns a level, measured or simulated, into a pixel-aligned size. Apart
 * from the seed that launchSeed keeps, results depend on the arguments alone, so a caller can work
 * out an earlier step again.
 */
#include "Orvane/NowPlayingViews/WaveformGeometry.h"

#include "Platform/Platform.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace WaveformGeometry {

// Four bars of width 2 and spacing 2 make a row of C = 2 + 4 * 3 = 14. In a 24 by 24 view with H =
// 12, artwork scales to 14/24 by 12/24; without artwork 0.75 wins over both shares. The offset (w
// - s) / 2 is the same shift barPosition gives the row, so the two must change together.
ArtworkPlacement resolvedArtworkPlacement(QSizeF viewSize, const Bars& bars, bool hasArtwork)
{
    const double W = viewSize.width(), Hs = viewSize.height();
    const double w = bars.width, s = bars.spacing, H = bars.height;
    const double C = w + (w + s) * std::max(bars.count - 1, 0);
    if (hasArtwork)
        return {QSizeF(W > 0 ? C / W : 1, Hs > 0 ? H / Hs : 1), QPointF((w - s) / 2, 0)};
    double f = 0.75;
    if (W > 0) f = std::max(f, C / W);
    if (Hs > 0) f = std::max(f, H / Hs);
    f = std::min(f, 1.0);
    return {QSizeF(f, f), QPointF(0, 0)};
}

double pixelAligned(double value, double pixelScale)
{
    const double k = pixelScale > 0 ? pixelScale : 2.0;
    return std::round(value * k) / k;   // std::round rounds halves away from zero
}

QSizeF barSize(double level, const Bars& bars, double pixelScale)
{
    const double H = bars.height;
    // NaN passes through std::clamp unchanged, so it is turned into the lowest level first. With H
    // = 12, level 0.5 gives 6 and level 0.1 gives 1.2, raised to 2.
    const double l = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.0);
    double h = 0;
    if (H > 0) {
        const double v = l * H;
        h = v > H ? H : v >= 2 ? v : std::min(H, 2.0);
    }
    return QSizeF(bars.width, pixelAligned(h, pixelScale));
}

QPointF barPosition(int index, QSizeF viewSize, const Bars& bars)
{
    const double w = bars.width, s = bars.spacing;
    const double x = viewSize.width() / 2 - (w + s) * std::max(bars.count - 1, 0) / 2 + index * (w + s) - s / 2 + w / 2;
    return QPointF(x, viewSize.height() / 2);
}

double simulatedLevel(quint64 seed, qint64 revision, int index, qint64 tick, double maxHeight)
{
    quint64 z = (quint64(tick) * 0xBF58476D1CE4E5B9ull) ^ (quint64(qint64(index)) * 0x94D049BB133111EBull) ^ seed
        ^ (quint64(revision) * 0x9E3779B97F4A7C15ull);
    // The mixing steps below map zero to zero, so this addition keeps an all-zero input from
    // giving a plain zero.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    // Heights beyond a small whole number of points are not drawn by any caller;
    // a non-finite one counts as the lowest.
    const double bounded = std::isfinite(maxHeight) ? std::clamp(maxHeight, 0.0, 4096.0) : 0.0;
    const quint64 hw = quint64(bounded);
    const quint64 steps = std::max<quint64>(hw, 2);
    const quint64 m = hw >= 3 ? steps - 1 : 1;
    // For a height of 12 the remainder is 0 to 10, giving 2/12 to 12/12. Heights below 3 leave one
    // outcome, 2/2.
    return double((z % m) + 2) / double(steps);
}

QList<std::pair<float, float>> frequencyBands(int count)
{
    static const QList<float> five{20, 170, 527, 1500, 4500, 10000};
    static const QList<float> other{20, 81, 170, 527, 1500, 4500, 10000};
    const QList<float>& edges = count == 5 ? five : other;
    QList<std::pair<float, float>> bands;
    // A count of 4 takes the first four bands, up to 1500 Hz; a count of 8 still gets six.
    const int n = std::min<int>(std::max(count, 0), int(edges.size()) - 1);
    for (int i = 0; i < n; ++i) bands.append({edges.at(i), edges.at(i + 1)});
    return bands;
}

QList<double> shapeSpectrum(const QList<float>& values)
{
    QList<double> levels;
    levels.reserve(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const float v = values.at(i);
        float a = 0;
        if (std::isfinite(v)) {
            if (v > 0) {
                a = 0.65f * std::min(v, 1.0f);
            } else {
                // Zero lands here as 0 dB, which is full scale and not silence; callers must sort
                // out silent linear input beforehand.
                const float lin = std::pow(10.0f, v / 20.0f);
                a = lin <= 0 ? 0.0f : 0.65f * std::min(lin, 1.0f);
            }
        }
        const float p = std::pow(a, 0.65f);
        // The index lowers x but not p, which lifts later bars at moderate loudness: -20 dB gives
        // about 0.45 at bar 0 and 0.56 at bar 4.
        const float x = std::max(1.0f - 0.15f * float(i), 0.0f) * p;
        const float q = (x * -8.182433f + 3.840823f) + x * x * 7.772333f + std::pow(x, 3.0f) * -2.430722f
            + std::pow(x, 4.0f) * 1.25f;
        float level = p * q;
        if (level > 1) level = 1;
        if (level <= 0) level = 0;
        levels.append(double(level));
    }
    return levels;
}

quint64 launchSeed()
{
    static const quint64 seed = Platform::current().isSimulated() ? 0x5EEDF00DCAFEull
                                                                  : QRandomGenerator::system()->generate64();
    return seed;
}
}
