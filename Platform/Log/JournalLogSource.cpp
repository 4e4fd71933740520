/*
 * Reads the systemd journal on background threads and hands each entry on as a LogEntry. Both
 * stream classes own a JournalReader, which runs their loop on a thread and sleeps in poll() until
 * the journal changes or stop() wakes it. The live stream begins after the newest entry and passes
 * what follows to a block that can end it. The stored stream walks a time range, filters by
 * predicate and reports its end at most once through the invalidation handler. The reader thread
 * uses the stored stream's flags, predicate and handlers without a lock, so set them before
 * activateFrom().
 */
#include "Platform/Log/LogSource.h"

#include <QLoggingCategory>

#include <systemd/sd-journal.h>

#include <atomic>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcJournal, "com.pruvelkaston.Orvane.LogSource")

namespace {
// The user's own journal; only fields the journal itself vouches for identify
// the writer (_PID, _COMM), never what the writer claims.
sd_journal* openJournal()
{
    sd_journal* journal = nullptr;
    const int r = sd_journal_open(&journal, SD_JOURNAL_LOCAL_ONLY | SD_JOURNAL_CURRENT_USER);
    if (r < 0) {
        qCWarning(lcJournal) << "Cannot open the user's journal:" << -r;
        return nullptr;
    }
    return journal;
}

QString field(sd_journal* journal, const char* name)
{
    const void* data = nullptr;
    size_t length = 0;
    if (sd_journal_get_data(journal, name, &data, &length) < 0) return {};
    // The journal returns the whole pair in memory it may reuse at the next call, so the bytes are
    // copied. "_PID=42" has its first '=' at index 4 and yields "42"; later '=' signs stay in the
    // value.
    const QByteArray raw(static_cast<const char*>(data), qsizetype(length));
    const int equals = raw.indexOf('=');
    return equals < 0 ? QString() : QString::fromUtf8(raw.mid(equals + 1));
}

quint64 logTypeOfPriority(const QString& priority)
{
    bool ok = false;
    // Lower numbers are graver. A missing or unreadable priority counts as default, and so do 4
    // and 5, which no test below catches.
    const int p = priority.toInt(&ok);
    if (!ok) return 0x00;
    if (p <= 2) return 0x11;   // fault
    if (p == 3) return 0x10;   // error
    if (p == 6) return 0x01;   // info
    if (p == 7) return 0x02;   // debug
    return 0x00;               // default
}

LogEntry readEntry(sd_journal* journal)
{
    LogEntry entry;
    entry.message = field(journal, "MESSAGE");
    uint64_t usec = 0;
    // The journal counts microseconds and QDateTime milliseconds, so 1500400 becomes 1500. If the
    // time cannot be read, the date stays invalid.
    if (sd_journal_get_realtime_usec(journal, &usec) >= 0)
        entry.date = QDateTime::fromMSecsSinceEpoch(qint64(usec / 1000), Qt::UTC);
    entry.logType = logTypeOfPriority(field(journal, "PRIORITY"));
    entry.process = field(journal, "_COMM");
    entry.processID = field(journal, "_PID").toInt();
    return entry;
}

// A reader thread over one journal, woken by the journal or by stop().
class JournalReader {
public:
    ~JournalReader() { stop(); }

    template <class Body>
    void start(Body body)
    {
        // The eventfd exists before the thread does, so the body can wait on it from its first
        // turn. Start a reader only once: assigning over a joinable std::thread ends the program,
        // and m_stopping is not reset after a stop.
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_thread = std::thread([this, body = std::move(body)]() mutable { body(*this); });
    }

    void stop()
    {
        // The flag is set before the write, so a thread woken by the eventfd already sees it.
        // Nothing reads the eventfd back, so a wait that begins after the write returns at once
        // too.
        m_stopping = true;
        if (m_wake >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(m_wake, &one, sizeof(one));
        }
        // A thread cannot join itself, so a stop() called from a callback on the reader thread
        // detaches instead.
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
        else if (m_thread.joinable()) m_thread.detach();
        if (m_wake >= 0) {
            ::close(m_wake);
            // A second stop() then neither writes nor closes again; cancel() and the destructors
            // both lead here.
            m_wake = -1;
        }
    }

    bool stopping() const { return m_stopping; }

    // Waits for new entries; false when stopped or the journal failed.
    bool wait(sd_journal* journal)
    {
        const int fd = sd_journal_get_fd(journal);
        if (fd < 0) return false;
        pollfd fds[2] = {{fd, short(sd_journal_get_events(journal)), 0}, {m_wake, POLLIN, 0}};
        // There is no timeout, so only the journal, the eventfd or a signal ends the wait. A
        // signal counts as a wakeup: the caller just looks for entries again and finds none.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
        if (m_stopping) return false;
        // Processing also resets the journal's descriptor; without it the next poll() would return
        // at once.
        return sd_journal_process(journal) >= 0;
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_wake = -1;
};

class JournalLive final : public LiveLogStream {
public:
    JournalLive(qint32 pid, Block block) : m_pid(pid), m_block(std::move(block)) {}
    ~JournalLive() override { cancel(); }

    void resume() override
    {
        if (m_started) return;
        m_started = true;
        // The pid and the block are copied into the thread's body, so it does not touch this
        // object's members.
        m_reader.start([pid = m_pid, block = m_block](JournalReader& reader) {
            sd_journal* journal = openJournal();
            if (!journal) {
                block(nullptr, 1);
                return;
            }
            // A length of 0 makes the journal measure the string itself. With pid -1 no match is
            // added and entries of every process come through.
            if (pid != -1) sd_journal_add_match(journal, QByteArray("_PID=" + QByteArray::number(pid)).constData(), 0);
            // From now on: step to the last entry, then read what follows.
            sd_journal_seek_tail(journal);
            sd_journal_previous(journal);
            bool goOn = true;
            while (goOn && !reader.stopping()) {
                int r;
                // goOn is true whenever the outer loop enters here, so r is always set: positive
                // for an entry, 0 at the end of the journal, a negative errno on failure.
                while (goOn && (r = sd_journal_next(journal)) > 0) {
                    const LogEntry entry = readEntry(journal);
                    goOn = block(&entry, 0);
                }
                if (!goOn || reader.stopping()) break;
                if (r < 0 || !reader.wait(journal)) {
                    // A read failure of -5 is reported as 5, a failed wait as 1. A wait that
                    // stop() ended is no error and stays silent.
                    if (!reader.stopping()) block(nullptr, r < 0 ? -r : 1);
                    break;
                }
            }
            sd_journal_close(journal);
        });
    }

    void cancel() override { m_reader.stop(); }

private:
    qint32 m_pid;
    Block m_block;
    bool m_started = false;
    JournalReader m_reader;
};

class JournalStored final : public StoredLogStream {
public:
    // The reader's body uses this object's members, so it is stopped before they go. The
    // destructor itself does not call the invalidation handler.
    ~JournalStored() override { m_reader.stop(); }
    void setFlags(quint64 flags) override { m_flags = flags; }
    quint64 flags() const override { return m_flags; }
    void setFilterPredicate(std::optional<LogPredicate> predicate) override { m_predicate = std::move(predicate); }
    std::optional<LogPredicate> filterPredicate() const override { return m_predicate; }
    void setEventHandler(std::function<void(const LogEntry&)> handler) override { m_handler = std::move(handler); }
    void setInvalidationHandler(std::function<void()> handler) override { m_invalidation = std::move(handler); }
    void activateFrom(const QDateTime& from) override { run(from, std::nullopt); }
    void activateFrom(const QDateTime& from, const QDateTime& to) override { run(from, to); }

    void invalidate() override
    {
        // Called from another thread, stop() waits for the reader, so no event can follow the
        // invalidation handler.
        m_reader.stop();
        end();
    }

private:
    void end()
    {
        std::function<void()> handler;
        {
            std::lock_guard lock(m_endMutex);
            if (m_ended) return;
            m_ended = true;
            // The reader and invalidate() may both get here; the first takes the handler. It runs
            // after the lock is released, because m_endMutex is not recursive and the handler may
            // call invalidate().
            handler = std::move(m_invalidation);
        }
        if (handler) handler();
    }

    void run(const QDateTime& from, const std::optional<QDateTime>& to)
    {
        m_reader.start([this, from, to](JournalReader& reader) {
            sd_journal* journal = openJournal();
            if (!journal) {
                end();
                return;
            }
            // Newest first takes effect only with an end date; an open-ended query runs forwards
            // so that it can follow new entries.
            const bool backwards = m_flags & 0x8;
            const uint64_t fromUsec = uint64_t(from.toMSecsSinceEpoch()) * 1000;
            const uint64_t toUsec = to ? uint64_t(to->toMSecsSinceEpoch()) * 1000 : 0;
            // Gives -1 before the range, 0 inside and 1 after it, with both ends included. With an
            // end of 1500 ms, toUsec is 1500000 and an entry at 1500400 lies after it. An entry
            // whose time cannot be read counts as inside.
            auto inRange = [&](sd_journal* j) {
                uint64_t usec = 0;
                if (sd_journal_get_realtime_usec(j, &usec) < 0) return 0;
                if (usec < fromUsec) return -1;
                if (to && usec > toUsec) return 1;
                return 0;
            };
            auto deliver = [&] {
                const LogEntry entry = readEntry(journal);
                if (m_handler && (!m_predicate || m_predicate->matches(entry))) m_handler(entry);
            };
            if (to && backwards) {
                sd_journal_seek_realtime_usec(journal, toUsec);
                while (!reader.stopping() && sd_journal_previous(journal) > 0) {
                    const int where = inRange(journal);
                    // Going backwards, the first entry before the start ends the query; one after
                    // the end is merely skipped.
                    if (where < 0) break;
                    if (where == 0) deliver();
                }
            } else {
                sd_journal_seek_realtime_usec(journal, fromUsec);
                while (!reader.stopping()) {
                    int r;
                    while ((r = sd_journal_next(journal)) > 0 && !reader.stopping()) {
                        const int where = inRange(journal);
                        if (where > 0) break;
                        if (where == 0) deliver();
                    }
                    // With an end date the query is over; without one it follows what is written.
                    if (to || r < 0 || !reader.wait(journal)) break;
                }
            }
            sd_journal_close(journal);
            // After a stop, invalidate() does the ending itself; only a query that ran out or
            // failed ends here.
            if (!reader.stopping()) end();
        });
    }

    quint64 m_flags = 0;
    std::optional<LogPredicate> m_predicate;
    std::function<void(const LogEntry&)> m_handler;
    std::function<void()> m_invalidation;
    std::mutex m_endMutex;
    bool m_ended = false;
    JournalReader m_reader;
};
}

std::unique_ptr<LiveLogStream> JournalLogSource::streamForPID(qint32 pid, quint32, LiveLogStream::Block block)
{
    return std::make_unique<JournalLive>(pid, std::move(block));
}

std::unique_ptr<StoredLogStream> JournalLogSource::prepareStoredStream()
{
    // Opened only to learn whether the journal can be read, since activateFrom() has no way to
    // return an error. The query opens its own journal on its thread.
    sd_journal* probe = openJournal();
    if (!probe) return nullptr;
    sd_journal_close(probe);
    return std::make_unique<JournalStored>();
}
