// Live activities beside the notch: priorities, show and hide, dismissal and restore.
// Only the after-hide step is built; the other operations do nothing yet.
#include "Orvane/Notch/NotchController.h"
#include "Runtime/Scheduler.h"

#include <QPointer>

void NotchController::setLiveActivity(bool, LiveActivity, bool, std::optional<bool>, std::optional<ExpandedActivity>,
                                      std::function<void()>, double)
{
}

bool NotchController::canPresentLiveActivity(LiveActivity, bool) const { return false; }

NotchController::LiveActivity NotchController::currentLiveActivityContext() const { return liveActivity(); }

NotchController::LiveActivity NotchController::preferredLiveActivity() const { return LiveActivity::none; }

bool NotchController::hasPresentableContent() const { return false; }

void NotchController::updateExpandedActivity(LiveActivity) {}

void NotchController::pushDismissedLiveActivity(LiveActivity) {}

bool NotchController::restoreLiveActivity() { return false; }

void NotchController::liveActivityDidHide(std::function<void()> completion)
{
    const bool hadCompletion = bool(completion);
    if (!hadCompletion) setIsWidening(false);
    else completion();
    m_env.scheduler.post([self = QPointer(this), hadCompletion] {
        if (!self) return;
        if (!self->isExpanded()) self->updateExpandedActivity(LiveActivity::none);
        if (hadCompletion && !self->hasNotification() && !self->hasLiveActivity() && self->isWidening())
            self->setIsWidening(false);
    });
}
