#pragma once

#include <functional>
#include <memory>

// A handle on a scheduled task. Cancelling stops the task from running (or a
// repeating task from running again); dropping the handle does not cancel.
class TaskHandle {
public:
    TaskHandle() = default;

    void cancel();
    bool isCancelled() const { return m_state && m_state->cancelled; }
    // True once a one-shot task has run (or been cancelled); false for an empty handle.
    bool isFinished() const { return m_state && (m_state->finished || m_state->cancelled); }
    bool isValid() const { return bool(m_state); }

    struct State {
        bool cancelled = false;
        bool finished = false;
        std::function<void()> onCancel;   // lets the scheduler release its timer early
    };
    explicit TaskHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    const std::shared_ptr<State>& state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

inline void TaskHandle::cancel()
{
    if (!m_state || m_state->cancelled) return;
    m_state->cancelled = true;
    if (auto release = std::move(m_state->onCancel)) release();
}
