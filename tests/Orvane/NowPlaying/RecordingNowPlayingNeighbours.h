/*
 * Stands in for the displays that the now-playing model talks to: a test sets the public fields,
 * the model queries and commands through the interface, and the commands come back as text in
 * calls. Controllers are made lazily, when targets are asked for or an activity is shown, while
 * existingControllers just reports what is there. Show and end also change the stored states, so
 * later queries see their effect; a peek leaves nothing but its log entry.
 */
#pragma once

#include "Orvane/NowPlaying/NowPlayingNeighbours.h"

#include <QStringList>

// A notch of named controllers that records the now-playing model's calls and
// applies them the way the coordinator would (show sets the activity, end clears it).
class RecordingNowPlayingNeighbours final : public NowPlayingNeighbours {
public:
    QList<ControllerState> controllers;   // every existing one, in target order
    QStringList targets{QStringLiteral("A")};   // target displays, in order
    bool allDisplays = false;
    bool locked = false, screensaver = false, fullscreen = false, gaming = false, outputChanged = false;
    QStringList calls;

    ControllerState* find(const QString& uuid)
    {
        for (auto& c : controllers)
            if (c.displayUUID == uuid) return &c;
        return nullptr;
    }
    // Looking first keeps one entry per display. The reference points into the list, so a later
    // append may invalidate it.
    ControllerState& make(const QString& uuid)
    {
        if (auto* c = find(uuid)) return *c;
        controllers.append({uuid});
        return controllers.last();
    }
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }

    LiveActivity liveActivity() override
    {
        // The first flagged controller in list order decides; a leftover liveActivity value
        // without its flag is ignored.
        for (const auto& c : controllers)
            if (c.hasLiveActivity) return c.liveActivity;
        return LiveActivity::none;
    }
    QList<ControllerState> existingControllers() override { return controllers; }
    QStringList targetControllers() override
    {
        for (const auto& t : targets) make(t);
        return targets;
    }
    std::optional<QString> firstTargetController() override
    {
        if (targets.isEmpty()) return std::nullopt;
        // Makes the first target alone, so a test can tell this query from targetControllers by
        // the controllers it leaves behind.
        make(targets.first());
        return targets.first();
    }
    bool showsOnAllDisplays() override { return allDisplays; }
    void showPlayingActivity(const QString& uuid) override
    {
        calls.append(QStringLiteral("show(%1)").arg(uuid));
        auto& c = make(uuid);
        c.hasLiveActivity = true;
        c.liveActivity = LiveActivity::isPlaying;
    }
    void endLiveActivity() override
    {
        calls.append(QStringLiteral("end"));
        for (auto& c : controllers) {
            c.hasLiveActivity = false;
            c.liveActivity = LiveActivity::none;
        }
    }
    void showTrackPeek(const QString& uuid, double duration) override
    {
        // The number takes its shortest form: 3.0 on display A is logged as peek(A,3).
        calls.append(QStringLiteral("peek(%1,%2)").arg(uuid).arg(duration));
    }
    bool isLocked() override { return locked; }
    bool hasScreensaver() override { return screensaver; }
    bool isFullscreen() override { return fullscreen; }
    bool isGaming() override { return gaming; }
    bool hasRecentlyChangedOutputDevice() override { return outputChanged; }
};
