#include "Runtime/SerialQueue.h"

#include "Runtime/Scheduler.h"

#include <QCoreApplication>

SerialQueue::SerialQueue(const QString& label, Scheduler* resultsTo)
    : m_label(label), m_resultsTo(resultsTo)
{
    m_thread.setObjectName(label);
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

SerialQueue::~SerialQueue()
{
    m_thread.quit();
    m_thread.wait();
}

void SerialQueue::async(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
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
