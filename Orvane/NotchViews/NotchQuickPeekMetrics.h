#pragma once

#include <QString>

// The numbers and texts of the quick peek under the closed notch, as pure
// functions of what the view observes.
namespace NotchQuickPeekMetrics {

// The user's width correction counts only on a screen with a camera housing,
// held to its range like everywhere else the notch reads it.
double adjustedNotchWidth(bool hasCameraHousing, double notchAdjustedWidth);
// P: the width of a track or calendar peek, never below 0.
double peekWidth(double notchWidth, double adjustedNotchWidth, double quickPeekExtraWidth);
// The frame: the notch's own width while adjusting, else P.
double frameWidth(bool isAdjusting, double notchWidth, double adjustedNotchWidth, double peekWidth);

// Pressing the elevated notch lifts the peek and shrinks it about its top centre.
struct Press {
    double offsetY = 0;
    double scale = 1;
    bool operator==(const Press&) const = default;
};
Press press(bool isElevated, bool isPressed);

// "Title ∙ Artist": the title (without bracketed extras when asked), then the
// artist without any " - Topic" (also after an empty title); "media.noTitle"
// when both are empty.
QString trackText(const QString& title, const QString& titleWithoutExtras, const QString& artist,
                  bool hideSongTitleExtras);
QString trackSymbol(bool isPodcast, bool isLive);
double trackSymbolPadding(bool isPodcast, bool isLive);

}
