#pragma once

// Small rules the notch's state machine files share: the springs derived from a
// request's duration and the resolution of the expanded activity.
#include "Orvane/Notch/NotchController.h"
#include "Runtime/Animation.h"

namespace NotchStateMachine {

// Content that comes in: critically damped, a little slower than the duration.
inline Animation showSpring(double duration) { return Animation::spring(duration * 1.25 + 0.05, 1.0); }
// Content that goes away: a quick spring that settles without overshoot.
inline Animation hideSpring(double duration) { return Animation::springWithDuration(duration, -0.2); }

// The live-activity ranking: a lower number wins.
int priority(NotchController::LiveActivity activity);

// What the expanded notch opens with: duo when forced, else the activity that has
// content now, else the effective idle activity. While a notification is shown the
// live activity it displaced is asked first.
ExpandedActivity resolvedExpandedActivity(const NotchController& controller, bool notificationVariant);

// A deferred step queued while the controller was enabled must not bring content
// back onto it once it has been disabled.
inline bool disabledSince(const NotchController& controller, bool wasEnabled)
{
    return wasEnabled && !controller.isEnabled();
}

// Brings back what the services want shown after a collapse: the locked screen, the
// upcoming event, or now playing unless dismissed. False when there is nothing.
bool restorePreferredLiveActivity(NotchController& controller, std::optional<ExpandedActivity> expandedOverride);

}
