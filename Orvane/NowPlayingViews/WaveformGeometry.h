#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <utility>

// The waveform's numbers: where its bars stand, how tall a level draws, where
// the artwork sits behind them, the simulated levels and the live levels'
// bands and shaping curve.
namespace WaveformGeometry {

struct Bars {
    double width = 2;     // w
    double height = 12;   // tallest bar, H
    int count = 4;        // n
    double spacing = 2;   // s
};

struct ArtworkPlacement {
    QSizeF scale{1, 1};
    QPointF offset{0, 0};
    bool operator==(const ArtworkPlacement&) const = default;
};
// With artwork: exactly as wide as the bar row and as tall as the tallest bar,
// moving with the row; without: scaled by the larger of 0.75 and the row's share
// of the view (at most 1).
ArtworkPlacement resolvedArtworkPlacement(QSizeF viewSize, const Bars& bars, bool hasArtwork);

// Round to device pixels, halves away from zero.
double pixelAligned(double value, double pixelScale);
// The bar's size for a level 0...1: at least 2 pt (unless H is lower), at most H.
QSizeF barSize(double level, const Bars& bars, double pixelScale);
// The centre of bar `index` in a view of the given size.
QPointF barPosition(int index, QSizeF viewSize, const Bars& bars);

// Whole-point levels 2/H ... H/H from SplitMix64 of step, bar, seed and revision.
double simulatedLevel(quint64 seed, qint64 revision, int index, qint64 tick, double maxHeight);

// One frequency band (hertz) per bar, at most six.
QList<std::pair<float, float>> frequencyBands(int count);
// Band magnitudes (linear, or decibels at or below 0) to levels 0...1.
QList<double> shapeSpectrum(const QList<float>& values);

// The seed every waveform without its own shares: one random value per process,
// a fixed one with the simulated platform so that pictures repeat.
quint64 launchSeed();
}
