#pragma once

#include "Platform/Platform.h"

#include <QList>

#include <memory>

// The trackpad's haptic actuator: one short tap of a pattern, performed now.
class HapticPerformer {
public:
    enum class Pattern { generic, alignment, levelChange };

    virtual ~HapticPerformer() = default;
    virtual void perform(Pattern pattern) = 0;
    // Whether taps are felt at all; settings that only steer haptics are unavailable otherwise.
    virtual bool isSupported() const = 0;

    static std::unique_ptr<HapticPerformer> create(Platform::Mode mode);
};

// Records every tap with the scheduler time it was given, so tests can check
// what was felt and when.
class RecordingHapticPerformer final : public HapticPerformer {
public:
    struct Performance {
        Pattern pattern;
        double time;   // Scheduler::main().now() at the tap
    };
    void perform(Pattern pattern) override;
    bool isSupported() const override { return true; }
    QList<Performance> performances;
};

// Linux has no trackpad haptics: taps are felt nowhere.
class NativeHapticPerformer final : public HapticPerformer {
public:
    void perform(Pattern) override {}
    bool isSupported() const override { return false; }
};
