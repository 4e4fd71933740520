#pragma once

#include "Runtime/VirtualAnimationDriver.h"

#include <QPointer>
#include <QtGlobal>

class ManualScheduler;
class SettableClock;

// The application's part of the simulator control: the base methods and State
// keys. Subsystems add their own through SimulatorControl::shared().
namespace SimulatorHooks {
struct VirtualTime {
    ManualScheduler* scheduler = nullptr;
    SettableClock* clock = nullptr;
    QPointer<VirtualAnimationDriver> driver;
};

void install(const VirtualTime& virtualTime);
// The launch sequence has finished: Ping answers from now on.
void markLaunched();
bool isLaunched();
// The application is ending: an Advance under way stops at its next frame.
void stopAdvancing();
// Moves virtual time on by `seconds`, one frame at a time, with every queued call
// landed before each frame's animation step; false when stopped by stopAdvancing.
bool advance(const VirtualTime& virtualTime, double seconds);

// The longest Advance, one virtual day; longer would keep the control busy for hours.
constexpr double longestAdvance = 86400;
// The largest composed picture, in pixels (half a gigabyte of picture).
constexpr qint64 largestComposedPicture = qint64(1) << 27;
}
