// Quick peeks below the notch. Not built yet: the request does nothing
// (the inline end step lives with enablement, endQuickPeek).
#include "Orvane/Notch/NotchController.h"

void NotchController::showQuickPeek(bool, QuickPeek, bool, double, double, double) {}
