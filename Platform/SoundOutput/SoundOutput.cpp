#include "Platform/SoundOutput/SoundOutput.h"

#include "Platform/SoundOutput/QtSoundOutput.h"
#include "Runtime/Scheduler.h"

#include <QFile>

std::unique_ptr<SoundOutput> SoundOutput::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<RecordingSoundOutput>();
    return std::make_unique<QtSoundOutput>();
}

namespace {
bool exists(const QUrl& url)
{
    if (url.scheme() == QLatin1String("qrc")) return QFile::exists(QLatin1Char(':') + url.path());
    return url.isLocalFile() && QFile::exists(url.toLocalFile());
}
}

SoundOutput::PlayerId RecordingSoundOutput::createPlayer(const QString& name, const QUrl& url, bool, QString* error)
{
    if (!exists(url)) {
        if (error) *error = QStringLiteral("The file could not be opened.");
        return 0;
    }
    std::lock_guard lock(m_lock);
    const PlayerId id = m_next++;
    m_players.insert(id, Player{name});
    return id;
}

void RecordingSoundOutput::setVolume(PlayerId player, float volume)
{
    std::lock_guard lock(m_lock);
    if (auto it = m_players.find(player); it != m_players.end()) it->volume = volume;
}

void RecordingSoundOutput::fadeVolume(PlayerId player, float volume, double seconds)
{
    std::lock_guard lock(m_lock);
    if (auto it = m_players.find(player); it != m_players.end()) {
        it->volume = volume;
        it->fadeSeconds = seconds;
    }
}

void RecordingSoundOutput::play(PlayerId player, double)
{
    std::lock_guard lock(m_lock);
    auto it = m_players.find(player);
    if (it == m_players.end()) return;
    it->playing = true;
    it->plays += 1;
    // A start at volume 0 (a reusable player's priming) is not heard.
    if (it->volume > 0) m_played.append({it->name, it->volume});
    if (m_played.size() > 50) m_played.removeFirst();
}

void RecordingSoundOutput::stop(PlayerId player)
{
    std::lock_guard lock(m_lock);
    if (auto it = m_players.find(player); it != m_players.end()) it->playing = false;
}

void RecordingSoundOutput::rewind(PlayerId) {}

void RecordingSoundOutput::release(PlayerId player)
{
    std::lock_guard lock(m_lock);
    if (auto it = m_players.find(player); it != m_players.end()) {
        it->playing = false;
        it->released = true;
    }
}

double RecordingSoundOutput::currentTime() const
{
    // The stand-in device keeps the application's time, which is virtual under the
    // simulator: a start delay then reads the same however slowly the machine runs.
    return Scheduler::main().now();
}

quint32 RecordingSoundOutput::createAlert(const QString& name, const QUrl& url, int* status)
{
    if (!exists(url)) {
        if (status) *status = -43;
        return 0;
    }
    std::lock_guard lock(m_lock);
    const auto id = quint32(m_next++);
    m_alerts.insert(id, name);
    if (status) *status = 0;
    return id;
}

void RecordingSoundOutput::playAlert(quint32 alert)
{
    std::lock_guard lock(m_lock);
    if (m_alerts.contains(alert)) m_played.append({m_alerts.value(alert), 1.0f});
    if (m_played.size() > 50) m_played.removeFirst();
}

QList<RecordingSoundOutput::Played> RecordingSoundOutput::played() const
{
    std::lock_guard lock(m_lock);
    return m_played;
}

std::optional<RecordingSoundOutput::Player> RecordingSoundOutput::player(PlayerId id) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_players.constFind(id);
    if (it == m_players.constEnd()) return std::nullopt;
    return *it;
}

int RecordingSoundOutput::alertCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_alerts.size());
}

void RecordingSoundOutput::finish(PlayerId player, bool successfully)
{
    {
        std::lock_guard lock(m_lock);
        if (auto it = m_players.find(player); it != m_players.end()) it->playing = false;
    }
    emit finished(player, successfully);
}
