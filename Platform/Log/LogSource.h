#pragma once

#include "Platform/Platform.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

// One entry as a log source hands it over.
struct LogEntry {
    // 0x0400 and 0x0480 are log messages; any other type is some other activity.
    quint32 entryType = 0x0400;
    QString message;
    QDateTime date;
    std::optional<QString> subsystem;
    std::optional<QString> category;
    quint64 logType = 0;
    QString process;
    qint32 processID = 0;
};

// A filter of stored entries, with the text it was written as (kept for logs
// and tests: "processID == %d", "processID IN %@").
struct LogPredicate {
    QString format;
    QVariantList arguments;
    std::function<bool(const LogEntry&)> evaluate;

    static LogPredicate processID(qint32 pid);
    static LogPredicate processIDIn(const QList<qint32>& pids);
    static LogPredicate andPredicate(const QList<LogPredicate>& subpredicates);
    bool matches(const LogEntry& entry) const { return !evaluate || evaluate(entry); }
};

// A live stream of one process's entries. The block runs on a thread of the
// source's choosing, with an entry or none and an error (0 for none); it
// answers whether the stream shall go on.
class LiveLogStream {
public:
    using Block = std::function<bool(const LogEntry* entry, int error)>;
    virtual ~LiveLogStream() = default;
    virtual void resume() = 0;
    virtual void cancel() = 0;
};

// A query over entries already kept.
class StoredLogStream {
public:
    virtual ~StoredLogStream() = default;
    virtual void setFlags(quint64 flags) = 0;
    virtual quint64 flags() const = 0;
    virtual void setFilterPredicate(std::optional<LogPredicate> predicate) = 0;
    virtual std::optional<LogPredicate> filterPredicate() const = 0;
    virtual void setEventHandler(std::function<void(const LogEntry&)> handler) = 0;
    virtual void setInvalidationHandler(std::function<void()> handler) = 0;
    virtual void activateFrom(const QDateTime& from) = 0;
    virtual void activateFrom(const QDateTime& from, const QDateTime& to) = 0;
    virtual void invalidate() = 0;
};

// The system log: natively the user's journal, simulated an in-memory log that
// the simulator's AppendLog writes to.
class LogSource {
public:
    virtual ~LogSource() = default;
    // pid -1: every process.
    virtual std::unique_ptr<LiveLogStream> streamForPID(qint32 pid, quint32 flags, LiveLogStream::Block block) = 0;
    // Blocks until the store is ready; nullptr when there is none. Called off the main thread.
    virtual std::unique_ptr<StoredLogStream> prepareStoredStream() = 0;

    static std::unique_ptr<LogSource> create(Platform::Mode mode);
};

class SimulatedLogSource final : public LogSource {
public:
    SimulatedLogSource() = default;
    ~SimulatedLogSource() override;
    std::unique_ptr<LiveLogStream> streamForPID(qint32 pid, quint32 flags, LiveLogStream::Block block) override;
    std::unique_ptr<StoredLogStream> prepareStoredStream() override;

    // Writes an entry as the process would; live streams of its pid (and of -1) see it.
    void append(const LogEntry& entry);
    // The source stops the live streams of this pid as with an error.
    void failStreams(qint32 pid, int error = 1);
    void setStoreAvailable(bool available);

    // For tests: the pids of the streams opened, resumed and cancelled, in order.
    QList<qint32> opened, resumed, cancelled;
    int openStreamCount() const;
    // Stored queries that were activated and then dropped without being invalidated.
    std::atomic<int> storedLeftRunning{0};
    QList<LogEntry> history() const;

    struct Live;
    struct Stored;

    void forget(Stored* stored);

private:
    QList<std::shared_ptr<Live>> m_live;
    // Stored queries are prepared and run on pool threads, as the journal's are,
    // so what they share with the writer is kept under one lock.
    mutable std::recursive_mutex m_storedLock;
    QList<Stored*> m_stored;
    QList<LogEntry> m_history;
    bool m_storeAvailable = true;
    friend struct Live;
};

class JournalLogSource final : public LogSource {
public:
    std::unique_ptr<LiveLogStream> streamForPID(qint32 pid, quint32 flags, LiveLogStream::Block block) override;
    std::unique_ptr<StoredLogStream> prepareStoredStream() override;
};
