// Sideways and vertical swipe handling. Not built yet: the configuration only
// names its controller.
#include "Orvane/Notch/NotchSwipes.h"

#include "Orvane/Notch/NotchController.h"

NotchSwipes NotchController::swipes() { return NotchSwipes{this}; }
