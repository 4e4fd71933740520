/*
 * Keeps the filled fraction of the progress track and works out how the fill gets to a new one.
 * update compares the new value with the stored one through decide, stores it, and returns the
 * flags and motion to the view.
 */
#include "Orvane/NowPlayingViews/MediaProgressLayerTrackModel.h"

#include "Orvane/Effects/Motion.h"

#include <algorithm>
#include <cmath>

double MediaProgressLayerTrackModel::storedProgress(double value)
{
    if (!std::isfinite(value)) return 0;
    return std::max(0.0, std::min(value, 1.0));
}

MediaProgressLayerTrackModel::Move MediaProgressLayerTrackModel::decide(double oldProgress, double newProgress,
                                                                        double duration, double width)
{
    Move move;
    move.progress = storedProgress(newProgress);
    const bool changed = std::abs(move.progress - oldProgress) > 0.0001;
    move.animates = changed && duration > 0 && width > 0;
    // From 0.5 to 0.6 with a duration of 0 this is a jump; from 0.5 to 0.50005 neither flag is
    // set.
    move.stopsRunning = changed && !move.animates;
    return move;
}

QVariantMap MediaProgressLayerTrackModel::motion(Animation animation, double duration)
{
    if (animation == Animation::spring)
        return Motion::physicalSpring(1, 1754.5963379714412, 83.77580409572782, 0, duration);
    return Motion::linear(duration);
}

QVariantMap MediaProgressLayerTrackModel::update(double progress, double duration, int animation, double width)
{
    const Move move = decide(m_progress, progress, duration, width);
    if (move.progress != m_progress) {
        m_progress = move.progress;
        emit progressChanged();
    }
    return {{QStringLiteral("progress"), move.progress},
            {QStringLiteral("animates"), move.animates},
            {QStringLiteral("stopsRunning"), move.stopsRunning},
            {QStringLiteral("motion"), motion(Animation(animation), duration)}};
}
