// Expand and collapse, and the now-playing output pane. Not built yet: these do nothing.
#include "Orvane/Notch/NotchController.h"

void NotchController::setExpanded(bool, bool, bool) {}

void NotchController::setOutputVisible(bool, bool) {}
