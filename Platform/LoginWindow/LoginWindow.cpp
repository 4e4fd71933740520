/*
 * Simulates a preferences reader that ends at most once, either with its output from a task on the
 * main loop or with empty output when terminated. Both ways go through finish(), and whichever
 * comes first wins. The task holds only a weak reference, so a reader dropped by its caller never
 * answers.
 */
#include "Platform/LoginWindow/LoginWindow.h"

#include "Runtime/Scheduler.h"

#include <QPointer>

namespace {
class SimulatedReader final : public LoginWindow::Reader {
public:
    SimulatedReader(LoginWindow::Finished finished, std::function<void()> onTerminate)
        : m_finished(std::move(finished)), m_onTerminate(std::move(onTerminate))
    {
    }
    bool isRunning() const override { return m_running; }
    void terminate() override
    {
        if (!m_running) return;
        if (m_onTerminate) m_onTerminate();
        // A terminated reader still ends, having written nothing more.
        finish(QByteArray());
    }
    void finish(const QByteArray& output)
    {
        if (!m_running) return;
        // Cleared before the callback, so a terminate() called from it does nothing.
        m_running = false;
        if (auto f = std::move(m_finished)) f(output);
    }

private:
    LoginWindow::Finished m_finished;
    std::function<void()> m_onTerminate;
    bool m_running = true;
};
}

std::unique_ptr<LoginWindow> LoginWindow::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedLoginWindow>();
    return std::make_unique<NativeLoginWindow>();
}

std::shared_ptr<LoginWindow::Reader> SimulatedLoginWindow::startPreferencesReader(Finished finished)
{
    if (!m_preferences) return nullptr;
    ++m_started;
    auto reader = std::make_shared<SimulatedReader>(std::move(finished), [self = QPointer(this)] {
        if (self) ++self->m_terminated;
    });
    // A hanging reader gets no task, so only terminate() ends it. Otherwise the text is captured
    // now, and later changes to the preferences do not affect this run.
    if (!m_hangs) {
        Scheduler::main().post([weak = std::weak_ptr<SimulatedReader>(reader), output = m_preferences->toUtf8()] {
            if (auto r = weak.lock()) r->finish(output);
        });
    }
    return reader;
}
