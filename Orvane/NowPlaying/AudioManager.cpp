#include "Orvane/NowPlaying/AudioManager.h"

#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Players/Players.h"
#include "Platform/Processes/Processes.h"
#include "Platform/SystemEvents/SystemEvents.h"
#include "Runtime/Scheduler.h"
#include "Shared/AppIdentities.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

AudioManager::AudioManager(const Collaborators& c, QObject* parent)
    : QObject(parent)
    , m_capture(c.capture)
    , m_settings(c.settings)
    , m_scheduler(c.scheduler)
    , m_workspace(c.workspace)
    , m_processes(c.processes)
    , m_media(c.media)
{
    refreshAuthorizationStatus();
    // A permission withdrawn meanwhile stops the tap on the next activation.
    connect(&c.systemEvents, &SystemEvents::didBecomeActive, this, [this] {
        m_scheduler.post([self = QPointer(this)] {
            if (self) self->refreshAuthorizationStatus();
        });
    });
}

AudioManager::~AudioManager() { stopSpectrum(); }

AudioManager& AudioManager::shared()
{
    static AudioManager* instance = [] {
        auto& platform = Platform::current();
        return new AudioManager({platform.get<AudioCapture>(), SettingsStore::shared(), Scheduler::main(),
                                 platform.get<Workspace>(), platform.get<Processes>(), platform.get<SystemEvents>(),
                                 &MediaManager::shared()});
    }();
    return *instance;
}

void AudioManager::refreshAuthorizationStatus()
{
    switch (m_capture.preflight()) {
    case AudioCapture::Permission::authorized: m_authorizationStatus.set(AudioPermissionStatus::authorized); break;
    case AudioCapture::Permission::denied: m_authorizationStatus.set(AudioPermissionStatus::denied); break;
    case AudioCapture::Permission::notDetermined: m_authorizationStatus.set(AudioPermissionStatus::notDetermined); break;
    }
    if (authorizationStatus() != AudioPermissionStatus::authorized) stopSpectrum();
}

void AudioManager::requestPermission()
{
    m_settings.set(SettingsKeys::hasPromptedAudioPermission, true);
    QPointer<AudioManager> self(this);
    Scheduler* scheduler = &m_scheduler;
    m_capture.request([self, scheduler](bool granted) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, scheduler, granted] {
            if (!self) return;
            scheduler->post([self, granted] {
                if (!self) return;
                self->m_authorizationStatus.set(granted ? AudioPermissionStatus::authorized : AudioPermissionStatus::denied);
                if (self->authorizationStatus() != AudioPermissionStatus::authorized) self->stopSpectrum();
            });
        }, Qt::QueuedConnection);
    });
}

void AudioManager::stopSpectrum()
{
    if (m_spectrumTap) m_spectrumTap->stop();
    m_spectrumTap.reset();
    m_spectrumAnalyzer.reset();
    m_spectrumPID.reset();
}

quintptr AudioManager::makeSpectrumObserver() { return m_nextObserver++; }

SpectrumAnalyzer* AudioManager::ensureSpectrum(quintptr owner, qint32 pid)
{
    if (authorizationStatus() != AudioPermissionStatus::authorized) {
        stopSpectrum();
        return nullptr;
    }
    m_activeSpectrumOwners.insert(owner);
    if (m_spectrumPID != pid) stopSpectrum();
    if (!m_spectrumAnalyzer || !m_spectrumTap) {
        auto analyzer = m_capture.makeAnalyzer();
        auto tap = analyzer ? m_capture.makeTap(pid, *analyzer) : nullptr;
        const bool valid = tap && tap->objectIdentifier() != 0 && tap->objectIdentifier() != 0xFFFFFFFFu
            && tap->sampleRate() != 0 && tap->channelCount() != 0;
        if (!valid) {
            stopSpectrum();
            return nullptr;
        }
        analyzer->setFormat(tap->sampleRate(), int(tap->channelCount()));
        m_spectrumPID = pid;
        m_spectrumAnalyzer = std::move(analyzer);
        m_spectrumTap = std::move(tap);
        for (quintptr observer : std::as_const(m_spectrumObservers)) m_spectrumAnalyzer->addObserver(observer);
        if (!m_spectrumTap->start()) {
            stopSpectrum();
            return nullptr;
        }
    }
    return m_spectrumAnalyzer.get();
}

bool AudioManager::addSpectrumObserver(quintptr observer, quintptr owner, qint32 pid)
{
    const bool hadObserver = m_spectrumObservers.contains(owner);
    const quintptr previous = m_spectrumObservers.value(owner);
    const bool sameObserver = hadObserver && previous == observer;
    const bool tapForPid = m_spectrumTap && m_spectrumPID == pid;
    if (sameObserver) return ensureSpectrum(owner, pid) != nullptr;
    m_spectrumObservers.insert(owner, observer);
    SpectrumAnalyzer* analyzer = ensureSpectrum(owner, pid);
    if (!analyzer) {
        if (hadObserver) m_spectrumObservers.insert(owner, previous);
        else m_spectrumObservers.remove(owner);
        return false;
    }
    if (tapForPid) {
        if (hadObserver) analyzer->removeObserver(previous);
        analyzer->addObserver(observer);
    }
    return true;
}

void AudioManager::removeSpectrumObserver(quintptr owner)
{
    if (m_spectrumObservers.contains(owner)) {
        const quintptr observer = m_spectrumObservers.take(owner);
        if (m_spectrumAnalyzer) m_spectrumAnalyzer->removeObserver(observer);
    }
    m_activeSpectrumOwners.remove(owner);
    if (m_activeSpectrumOwners.isEmpty()) stopSpectrum();
}

QList<float> AudioManager::readSpectrumBands(quintptr observer, int count) const
{
    QList<float> levels;
    if (count <= 0 || !m_spectrumAnalyzer) return levels;
    levels.reserve(count);
    for (int i = 0; i < count; ++i) levels.append(m_spectrumAnalyzer->bandLevel(observer, i));
    return levels;
}

std::optional<RunningApplication> AudioManager::runningApplication(const QString& bundleIdentifier) const
{
    if (bundleIdentifier.isEmpty()) return std::nullopt;
    std::optional<RunningApplication> best;
    for (const RunningApplication& app : m_workspace.runningApplications()) {
        if (!app.bundleIdentifier || AppIdentities::fromLinux(*app.bundleIdentifier) != bundleIdentifier) continue;
        if (!best || app.processIdentifier > best->processIdentifier) best = app;
    }
    return best;
}

namespace {
std::optional<qint32> highestPid(const QByteArray& output, const std::function<bool(const QString&)>& keep = {})
{
    std::optional<qint32> best;
    for (const QByteArray& line : output.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty()) continue;
        bool ok = false;
        const qint32 pid = text.section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (!ok || (keep && !keep(text.section(QLatin1Char(' '), 1)))) continue;
        if (!best || pid > *best) best = pid;
    }
    return best;
}
}

std::optional<qint32> AudioManager::resolveNowPlayingAudioPID() const
{
    std::optional<QString> identifier;
    switch (m_settings.get(SettingsKeys::musicApp)) {
    case MusicApp::music: identifier = QStringLiteral("com.apple.Music"); break;
    case MusicApp::spotify: identifier = QStringLiteral("com.spotify.client"); break;
    case MusicApp::system: identifier = m_media ? m_media->appBundleId() : std::nullopt; break;
    }
    if (!identifier) return std::nullopt;
    // The native players: the process that owns the player's name.
    if (m_media && (*identifier == QLatin1String("com.apple.Music") || *identifier == QLatin1String("com.spotify.client"))) {
        const PlayerLink* link = *identifier == QLatin1String("com.apple.Music") ? m_media->music() : m_media->spotify();
        if (link && link->hasOwner() && link->pid()) return link->pid();
    }
    if (m_media && m_media->nowPlayingAudioClientBundleIdentifier() == QStringLiteral("com.apple.WebKit.GPU")
        && m_media->nowPlayingAudioProcessIdentifier().value_or(0) > 0)
        return m_media->nowPlayingAudioProcessIdentifier();
    const auto app = runningApplication(*identifier);
    if (!app) return std::nullopt;
    if (app->bundlePath) {
        // A Chromium-family browser plays through its audio service process.
        static const QString pattern = QStringLiteral("audio\\.mojom\\.AudioService");
        const auto child = m_processes.pgrep({"-P", QString::number(app->processIdentifier), "-lf", pattern});
        if (const auto pid = highestPid(child.output)) return pid;
        // The browser's install folder: its helper processes run from the same place.
        const QString path = QFileInfo(*app->bundlePath).absolutePath() + QLatin1Char('/');
        const auto any = m_processes.pgrep({"-lf", pattern});
        if (const auto pid = highestPid(any.output, [&](const QString& line) {
                return line.contains(path) && line.contains(QLatin1String("--type=utility"))
                    && line.contains(QLatin1String("--utility-sub-type=audio.mojom.AudioService"));
            }))
            return pid;
    }
    return qint32(app->processIdentifier);
}
