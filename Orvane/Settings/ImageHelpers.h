#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

// Image operations for artwork and symbols. Each returns a new image, or its
// input unchanged when a step cannot be done; none modifies its input.
namespace ImageHelpers {

// Pixels whose Rec. 709 luminance is below `threshold` are raised by `boost`
// in each channel (capped at 1); the others stay as they are.
QImage brightenedDarkPixels(const QImage& image, double boost, double threshold = 0.075);

// Perceived brightness 0...1, measured on a 20-pixel-wide thumbnail;
// transparent pixels count as black; 0.5 for an image without pixels.
double averageLuminance(const QImage& image);

// Lightens and saturates dark artwork, darkens bright artwork, and blurs by a
// radius in proportion to the image's size (a quarter of the longer side at 24).
QImage adjustedForLuminance(const QImage& image, double divisor);

// White at opacity `lighten`, then black at opacity `darken`, over the image.
QImage overlaid(const QImage& image, double lighten, double darken);
// Saturation around the pixel's luminance (1 = unchanged) and an added brightness.
QImage colorControlled(const QImage& image, double saturation, double brightness);
// Gaussian blur with the edge pixels extended, so edges do not fade; a radius
// of 0 or less returns the input itself.
QImage blurred(const QImage& image, double radius);

// Fills `rect` with `color` where `mask` is opaque (a symbol or mask painted in
// one colour). The painter's composition mode is used for the fill.
bool drawImage(QPainter& painter, const QRectF& rect, const QColor& color, const QImage& mask);
// The same as a new image of the mask's size.
QImage tinted(const QImage& mask, const QColor& color);

}
