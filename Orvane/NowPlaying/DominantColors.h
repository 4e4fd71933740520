#pragma once

#include <QColor>
#include <QImage>
#include <QList>

// The main colours of an image: pixels are counted in Lab, colours closer than
// a CIE94 difference of `threshold` are merged (weighted by their counts), and
// the largest groups come back by frequency.
namespace DominantColors {
QList<QColor> extract(const QImage& image, int maxColors = 3, double threshold = 10.0);
// CIE94 colour difference (graphic-arts weights) between two Lab colours.
double cie94(const double lab1[3], const double lab2[3]);
}
