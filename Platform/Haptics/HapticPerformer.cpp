#include "Platform/Haptics/HapticPerformer.h"

#include "Runtime/Scheduler.h"

void RecordingHapticPerformer::perform(Pattern pattern)
{
    performances.append({pattern, Scheduler::main().now()});
}

std::unique_ptr<HapticPerformer> HapticPerformer::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<RecordingHapticPerformer>();
    return std::make_unique<NativeHapticPerformer>();
}
