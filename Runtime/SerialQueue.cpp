#include "Runtime/SerialQueue.h"

#include "Runtime/Scheduler.h"

#include <QCoreApplication>

#include <mutex>
#include <unordered_set>

namespace {
std::mutex g_liveMutex;
std::unordered_set<SerialQueue*>* g_live = nullptr;   // never freed: read until the process ends
bool g_stopRegistered = false;

// Runs when the application object is destroyed, before the statics of main's
// caller: every queue still alive stops there.
void stopLiveQueues()
{
    std::unordered_set<SerialQueue*> live;
    {
        std::lock_guard lock(g_liveMutex);
        if (g_live) live = *g_live;
        // Qt drops a routine once it ran: a later application object needs it again.
        g_stopRegistered = false;
    }
    for (SerialQueue* queue : live) queue->stop();
}
}

SerialQueue::SerialQueue(const QString& label, Scheduler* resultsTo)
    : m_label(label), m_resultsTo(resultsTo)
{
    m_thread.setObjectName(label);
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    std::lock_guard lock(g_liveMutex);
    if (!g_live) g_live = new std::unordered_set<SerialQueue*>;
    if (!g_stopRegistered) {
        g_stopRegistered = true;
        qAddPostRoutine(stopLiveQueues);
    }
    g_live->insert(this);
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(g_liveMutex);
        g_live->erase(this);
    }
    stop();
}

void SerialQueue::stop()
{
    if (!m_worker) return;
    m_stopping = true;
    m_thread.quit();
    m_thread.wait();
    // The thread has ended, so its object can go from here, with the jobs still queued for it.
    delete m_worker;
    m_worker = nullptr;
}

void SerialQueue::async(std::function<void()> job)
{
    // A stopped queue runs nothing more.
    if (!m_worker) return;
    QMetaObject::invokeMethod(m_worker, [this, job = std::move(job)] {
        if (!m_stopping) job();
    }, Qt::QueuedConnection);
}

void SerialQueue::deliver(std::function<void()> task)
{
    Scheduler& target = m_resultsTo ? *m_resultsTo : Scheduler::main();
    if (dynamic_cast<RealScheduler*>(&target)) {
        target.post(std::move(task));   // RealScheduler::post is thread-safe (queued to the main thread)
        return;
    }
    // Virtual schedulers are not thread-safe: hop to the main thread first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&target, task = std::move(task)]() mutable {
        target.post(std::move(task));
    }, Qt::QueuedConnection);
}
