/*
 * Builds the predicates that filter log entries and implements an in-memory log. append() stores
 * an entry, then hands it to matching live streams and active stored queries on the caller's
 * thread. A live stream shares a record with the source, while stored queries are listed as raw
 * pointers and take themselves off through forget(). One lock guards the history and the stored
 * list; the live list has none, so calls that touch it belong on one thread.
 */
#include "Platform/Log/LogSource.h"

#include <algorithm>
#include <mutex>

std::unique_ptr<LogSource> LogSource::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedLogSource>();
    return std::make_unique<JournalLogSource>();
}

LogPredicate LogPredicate::processID(qint32 pid)
{
    return {QStringLiteral("processID == %d"), {pid}, [pid](const LogEntry& e) { return e.processID == pid; }};
}

LogPredicate LogPredicate::processIDIn(const QList<qint32>& pids)
{
    QVariantList numbers;
    for (auto pid : pids) numbers.append(pid);
    // The whole list is one argument, matching the single placeholder: pids 3 and 7 give one list
    // of two numbers. An empty list matches no entry.
    return {QStringLiteral("processID IN %@"), {QVariant(numbers)},
            [pids](const LogEntry& e) { return pids.contains(e.processID); }};
}

LogPredicate LogPredicate::andPredicate(const QList<LogPredicate>& subpredicates)
{
    QStringList parts;
    QVariantList arguments;
    for (const auto& p : subpredicates) {
        // Texts and arguments are joined in the same order, so each placeholder keeps its value:
        // "(processID == %d) AND (processID IN %@)" takes the number first, then the list. With no
        // subpredicates the text is empty and every entry matches.
        parts.append(QStringLiteral("(%1)").arg(p.format));
        arguments += p.arguments;
    }
    return {parts.join(QStringLiteral(" AND ")), arguments, [subpredicates](const LogEntry& e) {
                return std::all_of(subpredicates.begin(), subpredicates.end(),
                                   [&e](const LogPredicate& p) { return p.matches(e); });
            }};
}

// simulated

struct SimulatedLogSource::Live {
    // Null once the source is destroyed; the stream may live longer.
    SimulatedLogSource* source = nullptr;
    qint32 pid = 0;
    LiveLogStream::Block block;
    bool resumed = false;
    bool stopped = false;
};

namespace {
class SimulatedLive final : public LiveLogStream {
public:
    explicit SimulatedLive(std::shared_ptr<SimulatedLogSource::Live> live) : m_live(std::move(live)) {}
    void resume() override
    {
        m_live->resumed = true;
        if (m_live->source) m_live->source->resumed.append(m_live->pid);
    }
    void cancel() override
    {
        // Only marks the record. The next append() or failStreams() removes it, so a block may
        // cancel its own stream while the list is being walked.
        m_live->stopped = true;
        if (m_live->source) m_live->source->cancelled.append(m_live->pid);
    }

private:
    std::shared_ptr<SimulatedLogSource::Live> m_live;
};
}

struct SimulatedLogSource::Stored final : StoredLogStream {
    SimulatedLogSource* source = nullptr;
    quint64 m_flags = 0;
    std::optional<LogPredicate> m_predicate;
    std::function<void(const LogEntry&)> m_handler;
    std::function<void()> m_invalidation;
    bool active = false;
    bool ended = false;

    ~Stored() override
    {
        // The source went first, so there is no count to raise and no list to leave.
        if (!source) return;
        if (active && !ended) ++source->storedLeftRunning;
        source->forget(this);
    }

    void setFlags(quint64 flags) override { m_flags = flags; }
    quint64 flags() const override { return m_flags; }
    void setFilterPredicate(std::optional<LogPredicate> predicate) override { m_predicate = std::move(predicate); }
    std::optional<LogPredicate> filterPredicate() const override { return m_predicate; }
    void setEventHandler(std::function<void(const LogEntry&)> handler) override { m_handler = std::move(handler); }
    void setInvalidationHandler(std::function<void()> handler) override { m_invalidation = std::move(handler); }
    void deliver(const LogEntry& e)
    {
        // Checked for each entry, so when a handler calls invalidate() midway through run(), the
        // remaining entries are dropped.
        if (active && !ended && m_handler && (!m_predicate || m_predicate->matches(e))) m_handler(e);
    }
    void run(const QDateTime& from, const std::optional<QDateTime>& to)
    {
        QList<LogEntry> found;
        {
            // Activation and the copy share one lock: an entry too late for the copy finds an
            // open-ended query active and reaches it through append().
            std::lock_guard lock(source->m_storedLock);
            active = true;
            for (const auto& e : source->m_history)
                if (e.date >= from && (!to || e.date <= *to)) found.append(e);
        }
        if (m_flags & 0x8) std::reverse(found.begin(), found.end());
        // Works on the copy with the lock released, so handlers do not hold up other threads.
        for (const auto& e : found) deliver(e);
        if (to) end();   // an open-ended query goes on with what is written from now on
    }
    void activateFrom(const QDateTime& from) override { run(from, std::nullopt); }
    void activateFrom(const QDateTime& from, const QDateTime& to) override { run(from, to); }
    void invalidate() override { end(); }
    void end()
    {
        if (ended) return;
        // Set before the handler runs, so a handler that calls invalidate() returns at once
        // instead of ending twice.
        ended = true;
        if (auto handler = std::move(m_invalidation)) handler();
    }
};

std::unique_ptr<LiveLogStream> SimulatedLogSource::streamForPID(qint32 pid, quint32, LiveLogStream::Block block)
{
    auto live = std::make_shared<Live>();
    live->source = this;
    live->pid = pid;
    live->block = std::move(block);
    m_live.append(live);
    opened.append(pid);
    return std::make_unique<SimulatedLive>(live);
}

std::unique_ptr<StoredLogStream> SimulatedLogSource::prepareStoredStream()
{
    std::lock_guard lock(m_storedLock);
    if (!m_storeAvailable) return nullptr;
    auto stored = std::make_unique<Stored>();
    stored->source = this;
    // The caller owns the query; this pointer stays valid because the query's destructor calls
    // forget().
    m_stored.append(stored.get());
    return stored;
}

void SimulatedLogSource::forget(Stored* stored)
{
    std::lock_guard lock(m_storedLock);
    m_stored.removeAll(stored);
}

void SimulatedLogSource::setStoreAvailable(bool available)
{
    std::lock_guard lock(m_storedLock);
    m_storeAvailable = available;
}

QList<LogEntry> SimulatedLogSource::history() const
{
    std::lock_guard lock(m_storedLock);
    return m_history;
}

void SimulatedLogSource::append(const LogEntry& entry)
{
    {
        std::lock_guard lock(m_storedLock);
        m_history.append(entry);
    }
    // A block may open another stream and so change m_live; the copy keeps this loop valid. A
    // stream opened that way does not get this entry.
    const auto live = m_live;
    for (const auto& l : live) {
        if (!l->resumed || l->stopped || (l->pid != -1 && l->pid != entry.processID)) continue;
        if (!l->block(&entry, 0)) l->stopped = true;
    }
    {
        std::lock_guard lock(m_storedLock);
        // The lock is held while handlers run, so a query being destroyed on another thread waits
        // in forget(). As the lock is recursive, a handler may still call history().
        for (auto* s : m_stored) s->deliver(entry);
    }
    m_live.erase(std::remove_if(m_live.begin(), m_live.end(), [](const auto& l) { return l->stopped; }), m_live.end());
}

void SimulatedLogSource::failStreams(qint32 pid, int error)
{
    const auto live = m_live;
    for (const auto& l : live) {
        // The pid must be equal, so failing 42 leaves a stream of -1 alone. Streams not yet
        // resumed get the error too.
        if (l->pid != pid || l->stopped) continue;
        l->block(nullptr, error);
        l->stopped = true;
    }
    m_live.erase(std::remove_if(m_live.begin(), m_live.end(), [](const auto& l) { return l->stopped; }), m_live.end());
}

int SimulatedLogSource::openStreamCount() const
{
    // Streams that were opened but not resumed count as well.
    return int(std::count_if(m_live.begin(), m_live.end(), [](const auto& l) { return !l->stopped; }));
}

SimulatedLogSource::~SimulatedLogSource()
{
    // Streams may outlive the source; with a null pointer, resume(), cancel() and the destructor
    // of a stored query leave it alone.
    for (const auto& l : m_live) l->source = nullptr;
    std::lock_guard lock(m_storedLock);
    for (auto* s : m_stored) s->source = nullptr;
}
