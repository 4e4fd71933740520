// Notifications of the notch: showing, the close timer, the repeat guard and the
// restore of the live activity afterwards. Not built yet: these operations do nothing.
#include "Orvane/Notch/NotchController.h"

void NotchController::showNotification(bool, Notification, bool, std::function<void()>, double, double) {}

bool NotchController::isNotificationAllowed(Notification) const { return false; }

void NotchController::scheduleNotificationClose(quint64, double) {}
