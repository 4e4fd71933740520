// Expanded and idle activities. The idle-activity rules the initialiser needs are
// built; availability, cycling and the reaction to setting changes are not yet.
#include "Orvane/Notch/NotchController.h"

bool NotchController::isDuoIdleActivityForced() const
{
    return !mostRecentActivity() && forceEnableActivity() && idleActivity() == ExpandedActivity::duo
        && ::isEnabled(ExpandedActivity::duo);
}

ExpandedActivity NotchController::effectiveIdleActivity() const
{
    const ExpandedActivity idle = idleActivity();
    if (idle == ExpandedActivity::none) return ExpandedActivity::none;
    if (isDuoIdleActivityForced()) return ExpandedActivity::duo;
    if (::isEnabled(idle)) return idle;
    return ExpandedActivity::none;
}

QList<ExpandedActivity> NotchController::availableExpandedActivities() const { return {}; }

std::optional<ExpandedActivity> NotchController::availableExpandedActivity() const { return std::nullopt; }

std::optional<ExpandedActivity> NotchController::expandedActivityForLiveActivity(LiveActivity) const
{
    return std::nullopt;
}

QList<ExpandedActivity> NotchController::cyclableExpandedActivities() const { return {}; }

std::optional<ExpandedActivity> NotchController::nextExpandedActivity(ExpandedActivity) const { return std::nullopt; }

void NotchController::switchExpandedActivity(ExpandedActivity) {}

bool NotchController::cycleExpandedActivity() { return false; }

void NotchController::idleActivityDidChange() {}
