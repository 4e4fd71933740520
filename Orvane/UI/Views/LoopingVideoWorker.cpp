#include "Orvane/UI/Views/LoopingVideoWorker.h"

#include "Orvane/UI/Views/LoopingVideoPipeline.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcLoopingVideo, "com.pruvelkaston.Orvane.LoopingVideo")

namespace {
// How long the end of the application waits for the players let go to stop.
constexpr int stopTimeoutMs = 10000;

void stopAtExit() { LoopingVideoWorker::shared().stop(); }
}

LoopingVideoWorker& LoopingVideoWorker::shared()
{
    // Never freed: its threads end with the application object, and a thread
    // object must outlive its thread.
    static auto* worker = new LoopingVideoWorker;
    return *worker;
}

LoopingVideoWorker::LoopingVideoWorker()
{
    m_pipelines.setObjectName(QStringLiteral("LoopingVideo pipelines"));
    m_frames.setObjectName(QStringLiteral("LoopingVideo frames"));
}

void LoopingVideoWorker::start()
{
    if (m_started) return;
    m_started = true;
    m_pipelineContext = new QObject;
    m_pipelineContext->moveToThread(&m_pipelines);
    m_frameContext = new QObject;
    m_frameContext->moveToThread(&m_frames);
    m_frames.start();
    m_pipelines.start();
    // Qt drops a routine once it ran: a later application object registers it again.
    qAddPostRoutine(stopAtExit);
}

void LoopingVideoWorker::post(std::function<void()> task)
{
    // After the end, commands to players go nowhere: no view is shown any more.
    if (!m_started) return;
    QMetaObject::invokeMethod(m_pipelineContext, std::move(task), Qt::QueuedConnection);
}

void LoopingVideoWorker::opened()
{
    start();
    ++m_pipelineCount;
}

void LoopingVideoWorker::release(LoopingVideoPipeline* pipeline)
{
    if (!m_started) {
        // The threads have ended (a view outlived the application object): there
        // is nothing left to wait for, so it goes here.
        pipeline->close();
        delete pipeline;
        --m_pipelineCount;
        return;
    }
    post([this, pipeline] {
        if (m_held) m_waiting.append(pipeline);
        else free(pipeline);
    });
}

void LoopingVideoWorker::freeOnFrameThread(QObject* object)
{
    if (!m_started) {
        delete object;
        return;
    }
    QMetaObject::invokeMethod(m_frameContext, [object] { delete object; }, Qt::QueuedConnection);
}

void LoopingVideoWorker::drainFrameThread()
{
    // The frame thread only takes frames and never waits on this one.
    if (m_started) QMetaObject::invokeMethod(m_frameContext, [] {}, Qt::BlockingQueuedConnection);
}

void LoopingVideoWorker::free(LoopingVideoPipeline* pipeline)
{
    pipeline->close();
    delete pipeline;
    // Counted off once its sink, queued just before, is gone too.
    QMetaObject::invokeMethod(m_frameContext, [this] { --m_pipelineCount; }, Qt::QueuedConnection);
}

void LoopingVideoWorker::setReleaseHeld(bool held)
{
    // Set here, so that it holds the first release even before a player exists;
    // the ones waiting go after every release queued before.
    m_held = held;
    if (held) return;
    post([this] {
        for (LoopingVideoPipeline* pipeline : std::exchange(m_waiting, {})) free(pipeline);
    });
}

void LoopingVideoWorker::stop()
{
    if (!m_started) return;
    QMetaObject::invokeMethod(m_pipelineContext, [this] {
        m_held = false;
        for (LoopingVideoPipeline* pipeline : std::exchange(m_waiting, {})) free(pipeline);
        m_pipelines.quit();
    }, Qt::QueuedConnection);
    if (!m_pipelines.wait(QDeadlineTimer(stopTimeoutMs))) {
        // Left running rather than ended midway: the process is ending anyway.
        qCWarning(lcLoopingVideo) << "the video players did not stop within" << stopTimeoutMs << "ms of the end";
        return;
    }
    // The frame thread ends after what the pipeline thread handed it.
    QMetaObject::invokeMethod(m_frameContext, [this] { m_frames.quit(); }, Qt::QueuedConnection);
    if (!m_frames.wait(QDeadlineTimer(stopTimeoutMs))) {
        qCWarning(lcLoopingVideo) << "the video frame thread did not end within" << stopTimeoutMs << "ms of the end";
        return;
    }
    delete std::exchange(m_pipelineContext, nullptr);
    delete std::exchange(m_frameContext, nullptr);
    m_started = false;
}
