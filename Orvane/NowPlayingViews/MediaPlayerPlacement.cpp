/*
 * Answers two yes-or-no questions about a controller handed over as a plain QObject; null or an
 * object of another type gives false for both.
 */
#include "Orvane/NowPlayingViews/MediaPlayerPlacement.h"

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NowPlayingViews/MediaPlayerRules.h"
#include "Platform/Screens/Screens.h"

bool MediaPlayerPlacement::showsPlayer(QObject* controller)
{
    const auto* notch = qobject_cast<NotchController*>(controller);
    if (!notch || notch->expandedActivity() != ExpandedActivity::nowPlaying) return false;
    return notch->isExpanded() || notch->isExpanding() || notch->isCollapsing();
}

bool MediaPlayerPlacement::screenHasNotch(QObject* controller)
{
    const auto* notch = qobject_cast<NotchController*>(controller);
    // Without a controller the && stops before its screen is read.
    return notch && MediaPlayerRules::hasCameraHousing(notch->screen());
}
