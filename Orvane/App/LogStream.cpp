#include "Orvane/App/LogStream.h"

#include <QThreadPool>

#include <algorithm>

size_t qHash(const LogMessage& m, size_t seed)
{
    return qHashMulti(seed, m.message, m.date, m.subsystem.value_or(QString()), m.subsystem.has_value(),
                      m.category.value_or(QString()), m.category.has_value(), m.type, m.process, m.processID);
}

const ActivityStreamOptions ActivityStreamOptions::processOnly{quint32(0x1)};
const ActivityStreamOptions ActivityStreamOptions::skipDecode{quint32(0x2)};
const ActivityStreamOptions ActivityStreamOptions::payload{quint32(0x4)};
const ActivityStreamOptions ActivityStreamOptions::historical{quint32(0x8)};
const ActivityStreamOptions ActivityStreamOptions::callStack{quint32(0x10)};
const ActivityStreamOptions ActivityStreamOptions::debug{quint32(0x20)};
const ActivityStreamOptions ActivityStreamOptions::buffered{quint32(0x40)};
const ActivityStreamOptions ActivityStreamOptions::noSensitive{quint32(0x80)};
const ActivityStreamOptions ActivityStreamOptions::info{quint32(0x100)};
const ActivityStreamOptions ActivityStreamOptions::promiscuous{quint32(0x200)};
const ActivityStreamOptions ActivityStreamOptions::preciseTimestamps{quint32(0x200)};
const ActivityStreamOptions ActivityStreamOptions::defaultOptions{quint32(0x9)};

const LogEventStreamOptions LogEventStreamOptions::includeInfo{quint64(0x1)};
const LogEventStreamOptions LogEventStreamOptions::includeDebug{quint64(0x2)};
const LogEventStreamOptions LogEventStreamOptions::includePrivate{quint64(0x4)};
const LogEventStreamOptions LogEventStreamOptions::enumerateBackwards{quint64(0x8)};
const LogEventStreamOptions LogEventStreamOptions::doNotTrackActivities{quint64(0x10)};
const LogEventStreamOptions LogEventStreamOptions::includeSignposts{quint64(0x20)};
const LogEventStreamOptions LogEventStreamOptions::includeLoss{quint64(0x40)};
const LogEventStreamOptions LogEventStreamOptions::excludeActivities{quint64(0x80)};
const LogEventStreamOptions LogEventStreamOptions::excludeTraceMessages{quint64(0x100)};
const LogEventStreamOptions LogEventStreamOptions::excludeLogMessages{quint64(0x200)};
const LogEventStreamOptions LogEventStreamOptions::includeMetrics{quint64(0x400)};
const LogEventStreamOptions LogEventStreamOptions::defaultOptions{quint64(0xB)};

namespace LogStream {

StreamPtr makeStream()
{
    auto stream = std::shared_ptr<Stream>(new Stream);
    stream->m_self = stream;
    return stream;
}

void Stream::yield(const LogMessage& message)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finished || m_cancelled) return;
        m_buffer.push_back(message);
    }
    scheduleDrain();
}

void Stream::finish()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finished) return;
        m_finished = true;
    }
    terminate();
    scheduleDrain();
}

void Stream::consume(QObject* context, std::function<void(const LogMessage&)> onMessage,
                     std::function<void()> onFinished)
{
    {
        std::lock_guard lock(m_mutex);
        m_context = context;
        m_onMessage = std::move(onMessage);
        m_onFinished = std::move(onFinished);
    }
    scheduleDrain();
}

void Stream::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled) return;
        m_cancelled = true;
        m_buffer.clear();
    }
    terminate();
}

bool Stream::isTerminated() const
{
    std::lock_guard lock(m_mutex);
    return m_terminated;
}

void Stream::setOnTermination(std::function<void()> hook)
{
    bool runNow = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_terminated) runNow = true;
        else m_onTermination = std::move(hook);
    }
    if (runNow && hook) hook();
}

void Stream::terminate()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        if (m_terminated) return;
        m_terminated = true;
        hook = std::move(m_onTermination);
    }
    // Outside the lock: the hook may stop system streams that call back in.
    if (hook) hook();
}

void Stream::scheduleDrain()
{
    QPointer<QObject> context;
    {
        std::lock_guard lock(m_mutex);
        if (!m_context || m_drainScheduled || m_cancelled) return;
        if (m_buffer.empty() && !(m_finished && !m_finishDelivered)) return;
        m_drainScheduled = true;
        context = m_context;
    }
    // Delivery always happens later on the consumer's thread, never inside yield().
    QMetaObject::invokeMethod(context, [weak = m_self] {
        if (auto self = weak.lock()) self->drain();
    }, Qt::QueuedConnection);
}

void Stream::drain()
{
    for (;;) {
        LogMessage message;
        std::function<void(const LogMessage&)> onMessage;
        std::function<void()> onFinished;
        {
            std::lock_guard lock(m_mutex);
            if (m_cancelled) {
                m_drainScheduled = false;
                return;
            }
            if (m_buffer.empty()) {
                m_drainScheduled = false;
                if (!m_finished || m_finishDelivered) return;
                m_finishDelivered = true;
                onFinished = m_onFinished;
            } else {
                message = std::move(m_buffer.front());
                m_buffer.pop_front();
                onMessage = m_onMessage;
            }
        }
        if (onFinished) {
            onFinished();
            return;
        }
        if (onMessage) onMessage(message);
    }
}

LogMessage fromLiveEntry(const LogEntry& e)
{
    return {e.message, e.date, e.subsystem, e.category, quint8(e.logType), e.process, e.processID};
}

LogMessage fromStoredEntry(const LogEntry& e)
{
    return {e.message, e.date, e.subsystem, e.category, quint8(std::min<quint64>(e.logType, 255)), e.process,
            e.processID};
}

namespace {
bool isLogMessageEntry(quint32 type) { return (type | 0x80) == 0x0480; }

// Counts the per-process sources still running; the last one to stop ends the
// stream, so its consumer learns that nothing more can come.
struct LiveSources {
    std::mutex mutex;
    int running = 0;
};
}

StreamPtr logs(const QList<qint32>& processIDs, ActivityStreamOptions flags, LogSource& source)
{
    auto stream = makeStream();
    auto sources = std::make_shared<LiveSources>();
    sources->running = int(processIDs.size());
    auto handles = std::make_shared<std::vector<std::unique_ptr<LiveLogStream>>>();
    for (qint32 pid : processIDs) {
        auto stopped = std::make_shared<bool>(false);
        std::weak_ptr<Stream> weak = stream;
        auto block = [weak, sources, stopped](const LogEntry* entry, int error) -> bool {
            auto out = weak.lock();
            if (error != 0 || !entry) {
                bool last = false;
                {
                    std::lock_guard lock(sources->mutex);
                    if (!*stopped) {
                        *stopped = true;
                        last = --sources->running == 0;
                    }
                }
                if (last && out) out->finish();
                return false;
            }
            if (!isLogMessageEntry(entry->entryType)) return true;
            if (out) out->yield(fromLiveEntry(*entry));
            return true;
        };
        handles->push_back(source.streamForPID(pid, flags.rawValue, std::move(block)));
    }
    stream->setOnTermination([handles] {
        for (auto& h : *handles)
            if (h) h->cancel();
    });
    for (auto& h : *handles)
        if (h) h->resume();
    return stream;
}

StreamPtr logs(qint32 processID, ActivityStreamOptions flags, LogSource& source)
{
    return logs(QList<qint32>{processID}, flags, source);
}

StreamPtr logs(ActivityStreamOptions flags, LogSource& source) { return logs(qint32(-1), flags, source); }

LogPredicate processPredicate(const QList<qint32>& processIDs, const std::optional<LogPredicate>& predicate)
{
    const LogPredicate process = processIDs.size() == 1 ? LogPredicate::processID(processIDs.first())
                                                        : LogPredicate::processIDIn(processIDs);
    if (!predicate) return process;
    return LogPredicate::andPredicate({process, *predicate});
}

namespace {
struct EventStreamState {
    std::mutex lock;
    std::shared_ptr<StoredLogStream> eventStream;
    bool isCancelled = false;
    std::atomic<bool> workerCancelled{false};
};
}

StreamPtr logs(const QDateTime& from, const std::optional<QDateTime>& to, const std::optional<LogPredicate>& predicate,
               LogEventStreamOptions flags, LogSource& source)
{
    auto stream = makeStream();
    auto state = std::make_shared<EventStreamState>();
    std::weak_ptr<Stream> weak = stream;
    LogSource* src = &source;
    QThreadPool::globalInstance()->start([=] {
        auto finishOutput = [weak] {
            if (auto out = weak.lock()) out->finish();
        };
        std::shared_ptr<StoredLogStream> events(src->prepareStoredStream());
        if (!events) {
            finishOutput();
            return;
        }
        events->setFlags(flags.rawValue);
        events->setFilterPredicate(predicate);
        events->setEventHandler([weak](const LogEntry& entry) {
            if (auto out = weak.lock()) out->yield(fromStoredEntry(entry));
        });
        events->setInvalidationHandler(finishOutput);
        if (to) events->activateFrom(from, *to);
        else events->activateFrom(from);
        if (state->workerCancelled) {
            // Nobody reads any more: a running query must not be left behind.
            events->invalidate();
            finishOutput();
            return;
        }
        bool cancelled;
        {
            std::lock_guard lock(state->lock);
            cancelled = state->isCancelled;
            if (!cancelled) state->eventStream = events;
        }
        if (cancelled) events->invalidate();
    });
    stream->setOnTermination([state] {
        state->workerCancelled = true;
        std::shared_ptr<StoredLogStream> attached;
        {
            std::lock_guard lock(state->lock);
            state->isCancelled = true;
            attached = std::move(state->eventStream);
        }
        if (attached) attached->invalidate();
    });
    return stream;
}

StreamPtr logs(const QList<qint32>& processIDs, const QDateTime& from, const std::optional<QDateTime>& to,
               const std::optional<LogPredicate>& predicate, LogEventStreamOptions flags, LogSource& source)
{
    return logs(from, to, processPredicate(processIDs, predicate), flags, source);
}

StreamPtr logs(qint32 processID, const QDateTime& from, const std::optional<QDateTime>& to,
               const std::optional<LogPredicate>& predicate, LogEventStreamOptions flags, LogSource& source)
{
    return logs(QList<qint32>{processID}, from, to, predicate, flags, source);
}
}
