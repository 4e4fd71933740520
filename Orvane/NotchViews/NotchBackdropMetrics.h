#pragma once

#include "Orvane/Notch/NotchSwipeDirection.h"

// The numbers of the backdrop panel: the height of the blur behind the open
// notch and where the two luminance readers sit under the notch.
namespace NotchBackdropMetrics {

// How far the blur reaches beyond the feathered margin, and the margin itself.
inline constexpr double progressiveBlurOutset = 60;
inline constexpr double progressiveBlurEdgeClearance = 96;

// The expanded height (32 more for the output row of now playing), stretched by
// up to 4 % by a downward pull and shrunk by up to 15 % by an upward push; at least 1.
double blurHeight(double expandedHeight, bool hasOutput, bool isNowPlaying, double verticalScroll,
                  NotchSwipeDirection verticalDirection);

struct LumaInputs {
    bool isAtLeast26 = false;
    bool contrastOutline = true;
    bool isExpanded = false;
    bool isExpanding = false;
    bool isCollapsing = false;
    bool hasNotification = false;
    bool hasLiveActivity = false;
    bool isVisible = false;
    bool hasScreen = true;
    bool hasNotch = false;             // the hardware camera housing
    bool forceSimulatedNotch = false;
    bool hasExpandedBackdropLuma = false;
    double expandedWidth = 0;
    double expandedHeight = 0;
    bool hasOutput = false;
    bool isNowPlaying = false;
    double currentWidth = 0;
    double currentHeight = 0;
};

struct LumaGeometry {
    bool isSampling = false;
    double width = 1;         // W: the strip and the frame
    double lumaHeight = 1;    // L
    double stripHeight = 1;   // S
    double stripOffset = 0;   // Y, from the frame's top
    double frameHeight = 1;   // H
    double edgeInset = 0;     // E
    bool operator==(const LumaGeometry&) const = default;
};

LumaGeometry lumaGeometry(const LumaInputs& in);

}
