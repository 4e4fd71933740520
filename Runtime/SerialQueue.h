#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

class Scheduler;

// A labelled worker thread that runs jobs one at a time, in order, and hands
// their results back to the main thread through the scheduler.
class SerialQueue {
public:
    explicit SerialQueue(const QString& label, Scheduler* resultsTo = nullptr);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    QString label() const { return m_label; }

    // Runs `job` on the worker thread.
    void async(std::function<void()> job);

    // Runs `work` on the worker thread, then `done` with its result on the main thread.
    template <class Result>
    void async(std::function<Result()> work, std::function<void(Result)> done)
    {
        async([this, work = std::move(work), done = std::move(done)]() mutable {
            auto result = work();
            deliver([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
        });
    }

    // Queues a task on the main thread (through the scheduler given at construction).
    void deliver(std::function<void()> task);

private:
    QString m_label;
    Scheduler* m_resultsTo;
    QThread m_thread;
    QObject* m_worker = nullptr;
};
