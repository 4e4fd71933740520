#include "Orvane/Hardware/SoundManager.h"

#include "Runtime/Scheduler.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcSound, "com.pruvelkaston.Orvane.SoundManager")

namespace {
// Alerts are the desktop sound theme's; the rest are ours.
struct SoundFile {
    const char* name;
    const char* themeSound;   // freedesktop sound-theme name, or null
};
constexpr SoundFile kSounds[] = {
    {"low-power", "dialog-warning"},
    {"low-battery", "dialog-warning"},
    {"lock", "service-logout"},
    {"unlock", "service-login"},
    {"sleep", "complete"},
    {"chime", "bell"},
    {"event", "alarm-clock-elapsed"},
    {"directions", "window-attention"},
    {"volume", nullptr},
    {"haptic", nullptr},
    {"pad", nullptr},
    {"alt-jingle", nullptr},
};

QUrl themeSoundUrl(const char* themeName)
{
    const QString relative = QStringLiteral("sounds/freedesktop/stereo/%1.oga").arg(QLatin1String(themeName));
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    // A theme that is not installed still names a file, which then fails to load.
    return QUrl::fromLocalFile(path.isEmpty() ? QStringLiteral("/usr/share/") + relative : path);
}
}

SoundManager::SoundManager(SoundOutput& output, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_output(output)
    , m_scheduler(scheduler)
    , m_reusableSoundQueue(QStringLiteral("com.pruvelkaston.Orvane.SoundManager"), &scheduler)
{
    connect(&m_output, &SoundOutput::finished, this, [this](SoundOutput::PlayerId player, bool ok) {
        // A reusable player's end may be reported on the queue's thread.
        m_scheduler.post([self = QPointer(this), player, ok] { if (self) self->handleFinished(player, ok); });
    });
}

SoundManager::SoundManager(QObject* parent)
    : SoundManager(Platform::current().get<SoundOutput>(), Scheduler::main(), parent)
{
}

SoundManager::~SoundManager() = default;

SoundManager& SoundManager::shared()
{
    static auto* instance = new SoundManager;
    return *instance;
}

std::optional<QUrl> SoundManager::resourceUrl(const QString& name)
{
    for (const SoundFile& s : kSounds) {
        if (name != QLatin1String(s.name)) continue;
        if (s.themeSound) return themeSoundUrl(s.themeSound);
        return QUrl(QStringLiteral("qrc:/Orvane/Resources/sounds/%1.wav").arg(name));
    }
    return std::nullopt;
}

std::optional<SoundManager::Playback> SoundManager::play(const QString& name, const QString& ext,
                                                         std::optional<float> volume, double delay)
{
    const auto url = resourceUrl(name);
    if (!url) {
        qCCritical(lcSound, "Missing sound: %s.%s", qPrintable(name), qPrintable(ext));
        return std::nullopt;
    }
    QString error;
    const auto player = m_output.createPlayer(name, *url, url->path().endsWith(QLatin1String(".wav")), &error);
    if (!player) {
        qCCritical(lcSound, "Failed to create AVAudioPlayer for %s: %s", qPrintable(name), qPrintable(error));
        return std::nullopt;
    }
    m_output.setVolume(player, volume.value_or(defaultVolume));
    m_output.rewind(player);
    const double t0 = m_output.currentTime();
    m_output.play(player, std::max(0.0, delay));
    registerPlayer(player, name);
    const double t1 = m_output.currentTime();
    return Playback{std::max(0.0, t0 + delay - t1), name, player, this};
}

void SoundManager::playOneShot(const QString& name, const QString& ext, std::optional<float> volume)
{
    const auto url = resourceUrl(name);
    if (!url) {
        qCCritical(lcSound, "Missing sound: %s.%s", qPrintable(name), qPrintable(ext));
        return;
    }
    QString error;
    const auto player = m_output.createPlayer(name, *url, url->path().endsWith(QLatin1String(".wav")), &error);
    if (!player) {
        qCCritical(lcSound, "Failed to create AVAudioPlayer for %s: %s", qPrintable(name), qPrintable(error));
        return;
    }
    m_output.setVolume(player, volume.value_or(defaultVolume));
    m_output.play(player, 0);
    registerPlayer(player, name);
}

void SoundManager::registerPlayer(SoundOutput::PlayerId player, const QString& name)
{
    auto& list = m_audioPlayers[name];
    if (list.size() >= maxInstancesPerSound) {
        const auto oldest = list.takeFirst();
        m_output.stop(oldest);
        m_output.release(oldest);
    }
    list.append(player);
}

void SoundManager::stop(const QString& name, double fadeDuration)
{
    const auto it = m_audioPlayers.constFind(name);
    if (it == m_audioPlayers.constEnd()) return;
    // They keep running silently until they end, which takes them out of the pool.
    for (const auto player : *it) m_output.fadeVolume(player, 0.0f, fadeDuration);
}

void SoundManager::stopPlayer(const QString& name, quint64 playerId)
{
    auto it = m_audioPlayers.find(name);
    if (it == m_audioPlayers.end() || !it->contains(playerId)) return;   // it ended already
    m_output.stop(playerId);
    it->removeAll(playerId);
    m_output.release(playerId);
}

void SoundManager::handleFinished(SoundOutput::PlayerId player, bool successfully)
{
    if (!successfully) return;
    bool pooled = false;
    for (auto& list : m_audioPlayers) pooled = list.removeAll(player) > 0 || pooled;
    if (pooled) m_output.release(player);
}

SoundOutput::PlayerId SoundManager::makeReusablePlayer(const QString& name, const QString& ext, float volume)
{
    const auto url = resourceUrl(name);
    if (!url) {
        qCCritical(lcSound, "Missing reusable sound: %s.%s", qPrintable(name), qPrintable(ext));
        return 0;
    }
    QString error;
    const auto player = m_output.createPlayer(name, *url, true, &error);
    if (!player) {
        qCCritical(lcSound, "Failed to create reusable AVAudioPlayer for %s: %s", qPrintable(name), qPrintable(error));
        return 0;
    }
    m_output.setVolume(player, volume);
    // Priming: one silent start makes the first audible one prompt.
    m_output.setVolume(player, 0.0f);
    m_output.play(player, 0);
    m_output.stop(player);
    m_output.rewind(player);
    m_output.setVolume(player, volume);
    return player;
}

void SoundManager::preloadReusableSound(const QString& name, const QString& ext, std::optional<float> volume)
{
    const QString key = name + QLatin1Char('.') + ext;
    const float v = volume.value_or(defaultVolume);
    m_reusableSoundQueue.async([this, key, name, ext, v] {
        if (const auto it = m_reusablePlayers.find(key); it != m_reusablePlayers.end()) {
            m_output.setVolume(it->second, v);
            return;
        }
        if (const auto player = makeReusablePlayer(name, ext, v)) m_reusablePlayers[key] = player;
    });
}

void SoundManager::playReusableSound(const QString& name, const QString& ext, std::optional<float> volume)
{
    const QString key = name + QLatin1Char('.') + ext;
    const float v = volume.value_or(defaultVolume);
    m_reusableSoundQueue.async([this, key, name, ext, v] {
        SoundOutput::PlayerId player = 0;
        if (const auto it = m_reusablePlayers.find(key); it != m_reusablePlayers.end()) {
            player = it->second;
        } else {
            player = makeReusablePlayer(name, ext, v);
            if (!player) return;
            m_reusablePlayers[key] = player;
        }
        m_output.setVolume(player, v);
        m_output.rewind(player);
        // A replay while it still sounds starts it over.
        m_output.stop(player);
        m_output.play(player, 0);
    });
}

void SoundManager::afterQueuedWork(std::function<void()> done)
{
    m_reusableSoundQueue.async([this, done = std::move(done)] { m_reusableSoundQueue.deliver(done); });
}

void SoundManager::loadAlertSound(const QString& name, const QString& ext)
{
    if (m_soundIDs.contains(name)) return;
    const auto url = resourceUrl(name);
    if (!url) {
        qCCritical(lcSound, "Missing alert sound: %s.%s", qPrintable(name), qPrintable(ext));
        return;
    }
    int status = 0;
    const quint32 id = m_output.createAlert(name, *url, &status);
    if (status != 0 || id == 0) {
        qCCritical(lcSound, "Failed to load alert sound: %s (status %d)", qPrintable(name), status);
        return;
    }
    m_soundIDs.insert(name, id);
}

std::optional<quint32> SoundManager::soundID(const QString& name) const
{
    const auto it = m_soundIDs.constFind(name);
    if (it == m_soundIDs.constEnd()) return std::nullopt;
    return *it;
}

void SoundManager::playAlertSound(const QString& name)
{
    if (const auto id = soundID(name)) m_output.playAlert(*id);
}

std::optional<QList<quint64>> SoundManager::pooledPlayers(const QString& name) const
{
    const auto it = m_audioPlayers.constFind(name);
    if (it == m_audioPlayers.constEnd()) return std::nullopt;
    return *it;
}
