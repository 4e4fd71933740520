#pragma once

#include "Platform/Log/LogSource.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>

// One message of the system log.
struct LogMessage {
    QString message;
    QDateTime date;
    std::optional<QString> subsystem;
    std::optional<QString> category;
    quint8 type = 0;
    QString process;
    qint32 processID = 0;

    bool operator==(const LogMessage& other) const = default;
};
size_t qHash(const LogMessage& message, size_t seed = 0);

// A set of flag bits with the usual set algebra.
template <class Tag, class Raw>
struct LogOptionSet {
    Raw rawValue = 0;

    constexpr LogOptionSet() = default;
    constexpr explicit LogOptionSet(Raw raw) : rawValue(raw) {}
    constexpr LogOptionSet(std::initializer_list<LogOptionSet> members)
    {
        for (auto m : members) rawValue |= m.rawValue;
    }

    constexpr bool operator==(const LogOptionSet&) const = default;
    constexpr LogOptionSet unite(LogOptionSet o) const { return LogOptionSet(rawValue | o.rawValue); }
    constexpr LogOptionSet intersection(LogOptionSet o) const { return LogOptionSet(rawValue & o.rawValue); }
    constexpr LogOptionSet symmetricDifference(LogOptionSet o) const { return LogOptionSet(rawValue ^ o.rawValue); }
    constexpr LogOptionSet subtracting(LogOptionSet o) const { return LogOptionSet(rawValue & ~o.rawValue); }
    constexpr bool contains(LogOptionSet o) const { return (rawValue & o.rawValue) == o.rawValue; }
    constexpr bool isSubset(LogOptionSet o) const { return (rawValue & ~o.rawValue) == 0; }
    constexpr bool isDisjoint(LogOptionSet o) const { return (rawValue & o.rawValue) == 0; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr void insert(LogOptionSet o) { rawValue |= o.rawValue; }
    constexpr void remove(LogOptionSet o) { rawValue &= ~o.rawValue; }
    constexpr void update(LogOptionSet o) { rawValue |= o.rawValue; }
};

struct ActivityStreamTag;
struct ActivityStreamOptions : LogOptionSet<ActivityStreamTag, quint32> {
    using LogOptionSet::LogOptionSet;
    constexpr ActivityStreamOptions(LogOptionSet s) : LogOptionSet(s) {}
    static const ActivityStreamOptions processOnly, skipDecode, payload, historical, callStack, debug, buffered,
        noSensitive, info, promiscuous, preciseTimestamps, defaultOptions;
};

struct LogEventStreamTag;
struct LogEventStreamOptions : LogOptionSet<LogEventStreamTag, quint64> {
    using LogOptionSet::LogOptionSet;
    constexpr LogEventStreamOptions(LogOptionSet s) : LogOptionSet(s) {}
    static const LogEventStreamOptions includeInfo, includeDebug, includePrivate, enumerateBackwards,
        doNotTrackActivities, includeSignposts, includeLoss, excludeActivities, excludeTraceMessages,
        excludeLogMessages, includeMetrics, defaultOptions;
};

// Readers of the system log. Every operation returns a new, independent stream
// at once; the work goes on in the background until the stream ends.
namespace LogStream {

// An unbounded, ordered stream of messages. The producer side may be used from
// any thread; a record put into an ended stream is dropped. The consumer reads
// on its context's thread and stops with cancel(). The termination hook runs
// once, when the consumer stops or the producer finishes.
class Stream {
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Producer side.
    void yield(const LogMessage& message);
    void finish();

    // Consumer side. `onMessage` gets every record in order; `onFinished` runs
    // once after the last record when the producer finished the stream.
    void consume(QObject* context, std::function<void(const LogMessage&)> onMessage,
                 std::function<void()> onFinished = {});
    void cancel();
    bool isTerminated() const;

    void setOnTermination(std::function<void()> hook);

private:
    void scheduleDrain();
    void drain();
    void terminate();

    mutable std::mutex m_mutex;
    std::deque<LogMessage> m_buffer;
    bool m_finished = false;     // no more records will come
    bool m_terminated = false;   // the hook has run (or is running)
    bool m_cancelled = false;
    bool m_drainScheduled = false;
    bool m_finishDelivered = false;
    std::function<void()> m_onTermination;
    QPointer<QObject> m_context;
    std::function<void(const LogMessage&)> m_onMessage;
    std::function<void()> m_onFinished;
    std::weak_ptr<Stream> m_self;
    friend std::shared_ptr<Stream> makeStream();
};
using StreamPtr = std::shared_ptr<Stream>;
StreamPtr makeStream();

// Live messages that the processes write from now on.
StreamPtr logs(qint32 processID, ActivityStreamOptions flags, LogSource& source);
StreamPtr logs(const QList<qint32>& processIDs, ActivityStreamOptions flags, LogSource& source);
StreamPtr logs(ActivityStreamOptions flags, LogSource& source);   // every process (-1)

// Messages already kept, from a date, optionally up to a date and filtered.
StreamPtr logs(const QDateTime& from, const std::optional<QDateTime>& to, const std::optional<LogPredicate>& predicate,
               LogEventStreamOptions flags, LogSource& source);
StreamPtr logs(qint32 processID, const QDateTime& from, const std::optional<QDateTime>& to,
               const std::optional<LogPredicate>& predicate, LogEventStreamOptions flags, LogSource& source);
StreamPtr logs(const QList<qint32>& processIDs, const QDateTime& from, const std::optional<QDateTime>& to,
               const std::optional<LogPredicate>& predicate, LogEventStreamOptions flags, LogSource& source);

// The predicate that limits a stored query to the processes, joined with the caller's.
LogPredicate processPredicate(const QList<qint32>& processIDs, const std::optional<LogPredicate>& predicate);

LogMessage fromLiveEntry(const LogEntry& entry);
LogMessage fromStoredEntry(const LogEntry& entry);
}
