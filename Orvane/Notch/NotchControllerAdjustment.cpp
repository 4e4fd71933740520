// The adjustment preview and the media-key edge stretch. Not built yet: these do nothing.
#include "Orvane/Notch/NotchController.h"

void NotchController::showAdjustmentPreview(bool, bool) {}

void NotchController::stretchForMediaKeyEdge(NotchSwipeDirection) {}

void NotchController::restoreMediaKeyEdge() {}
