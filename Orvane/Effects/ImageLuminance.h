#pragma once

#include <QImage>

// Whether an image is almost white: drawn down to side × side pixels (stretched),
// its mean Rec. 709 luminance reaches `leastMean` and at least the ceiling of
// `leastFraction` of its pixels reach `brightThreshold`. A side below 1 samples
// one pixel. The walk stops as soon as the answer is certain.
bool averageImageLuminance(const QImage& image, int side, double leastMean, double brightThreshold,
                           double leastFraction);
