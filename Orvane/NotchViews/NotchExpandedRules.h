#pragma once

#include "Orvane/Settings/SettingsEnums.h"

#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <optional>

// The numbers of the expanded view: its duo columns and divider, the sizes of the
// images it renders ahead of an expansion, and the motion of a change of activity.
namespace NotchExpandedRules {

// Pixels per point of the images: the larger of the screen's and the view's
// scale; 2 when neither is known.
double snapshotScale(std::optional<double> screenScale, double displayScale);
// The value on the pixel grid of `scale` (halves away from zero); whole points without a scale.
double pixelAligned(double value, double scale);
// One of the duo layout's two columns: half the expanded width less the divider.
QSizeF duoColumnSize(double expandedWidth, double expandedHeight, double scale);
QSizeF calendarSnapshotSize(double expandedWidth, double expandedHeight, double scale, bool isDuo);
QSizeF controlStripSnapshotSize(double expandedWidth, double expandedHeight, double scale, bool isDuo);

// The divider between the duo columns: clear of the camera housing at the top.
inline constexpr double dividerWidth = 1;
inline constexpr double dividerOpacity = 0.075;
inline constexpr double dividerBottomPadding = 18;
double dividerTopPadding(bool screenHasNotch, double notchHeight);

// Which layout of an image the activity asks for: false single, true duo, none for no image.
std::optional<bool> calendarLayout(ExpandedActivity activity);
std::optional<bool> controlStripLayout(ExpandedActivity activity);
QString calendarConfigurationKey(bool isDuo);
QString controlStripConfigurationKey(bool isDuo);

// The activity that the images are made for: the shown one while the notch is
// open or moving, otherwise the one the next expansion will show.
ExpandedActivity snapshotTargetActivity(bool isPresented, ExpandedActivity expandedActivity, bool isDuoForced,
                                        std::optional<ExpandedActivity> available, ExpandedActivity effectiveIdle);

// The change of activity: content comes in from below out of a blur once the
// notch is fully open (at once otherwise) and leaves upwards, blurring, sooner.
// A transition map for KeyedTransition, with the motion of each side under
// "insertionMotion" and "removalMotion".
QVariantMap activityTransition(bool isFullyExpanded);

}   // namespace NotchExpandedRules
