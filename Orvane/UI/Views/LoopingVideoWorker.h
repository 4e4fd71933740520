#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <functional>

class LoopingVideoPipeline;

Q_DECLARE_LOGGING_CATEGORY(lcLoopingVideo)

// The two threads behind the looping videos, so that no view waits on a media
// pipeline. The media stack's state changes wait until the pipeline has moved
// (a stop waits for its last frame, up to a second when that frame waits in turn
// for the thread the stop blocks), so the players live on a thread of their own
// and views only post to them. The frames a player hands over are taken on a
// second thread that never waits on a pipeline, so a stop on the first finishes
// at once. A view lets its player go without waiting: the player is stopped and
// freed there, in order.
//
// Both threads start with the first player and end with the application object,
// after every player let go by then has been freed.
class LoopingVideoWorker {
public:
    static LoopingVideoWorker& shared();

    // The thread the players live on, and the one their frames are taken on.
    QThread* pipelineThread() { return &m_pipelines; }
    QThread* frameThread() { return &m_frames; }

    // Runs `task` on the pipeline thread, after every task posted before it.
    void post(std::function<void()> task);

    // A pipeline made for a view (counted until it is freed) and its release:
    // stopped and freed on the pipeline thread, later, in order.
    void opened();
    void release(LoopingVideoPipeline* pipeline);
    // Frees an object of the frame thread there, after what is queued for it.
    void freeOnFrameThread(QObject* object);
    // Returns once the frame thread has handled what was queued for it before;
    // the pipeline thread only.
    void drainFrameThread();
    // Pipelines made and not yet freed: those of views shown and those being let go.
    int pipelines() const { return m_pipelineCount.load(); }

    // While held, released pipelines wait before they stop, as on a media stack
    // that is slow to stop; released again, they stop in order. For tests.
    void setReleaseHeld(bool held);

    // Frees every pipeline let go and ends both threads; the application object's
    // thread only.
    void stop();

private:
    LoopingVideoWorker();
    void start();
    void free(LoopingVideoPipeline* pipeline);

    QThread m_pipelines;
    QThread m_frames;
    QObject* m_pipelineContext = nullptr;   // lives on the pipeline thread
    QObject* m_frameContext = nullptr;      // lives on the frame thread
    std::atomic<bool> m_started{false};
    std::atomic<int> m_pipelineCount{0};
    std::atomic<bool> m_held{false};
    QList<LoopingVideoPipeline*> m_waiting;   // pipeline thread only
};
