#pragma once

class ManualScheduler;
class SettableClock;
class VirtualAnimationDriver;

// The application's part of the simulator control: the base methods and State
// keys. Subsystems add their own through SimulatorControl::shared().
namespace SimulatorHooks {
struct VirtualTime {
    ManualScheduler* scheduler = nullptr;
    SettableClock* clock = nullptr;
    VirtualAnimationDriver* driver = nullptr;
};

void install(const VirtualTime& virtualTime);
// The launch sequence has finished: Ping answers from now on.
void markLaunched();
bool isLaunched();
}
