/*
 * Keeps the now-playing model in step with the helper at the other end of the link. A helper
 * callback is mostly a prompt: it sends new queries, and their replies are written to the model.
 * Queries that depend on each other are chained through completions, so the source is applied
 * before the info, playing state or commands that rely on it are handled. The selected music app
 * is read again at each stage, because a reply may switch it. Replies hold guarded pointers, so
 * one that arrives after this object is gone does nothing.
 */
#include "Orvane/NowPlaying/XPCManager.h"

#include "Orvane/NowPlaying/HelperConnection.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Platform.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"
#include "Shared/AppIdentities.h"
#include "Shared/OutsideText.h"

#include <QDBusConnection>
#include <QPointer>

XPCManager::XPCManager(std::unique_ptr<HelperLink> link, SettingsStore& settings, Scheduler& scheduler,
                       QObject* parent)
    : QObject(parent), m_link(std::move(link)), m_settings(settings), m_scheduler(scheduler)
{
    // Without a link the object still works as an inert one: each request checks for the link
    // before using it.
    if (!m_link) return;
    m_link->setClient(this);
    connect(m_link.get(), &HelperLink::ownerChanged, this, &XPCManager::helperOwnerChanged);
}

XPCManager::~XPCManager()
{
    // The link is a member and outlives this body, so it is detached first and cannot call a
    // client that is being destroyed.
    if (m_link) m_link->setClient(nullptr);
}

XPCManager& XPCManager::shared()
{
    // Created on the first call and never deleted, so the destructor does not run for this
    // instance at exit.
    static XPCManager* instance = [] {
        std::unique_ptr<HelperLink> link;
        HelperConnection::writeServiceFile(Paths::dbusServicesDir(), HelperConnection::defaultHelperExecutable());
        // Simulated runs cross the real helper too, which then plays the simulated players.
        link = std::make_unique<HelperConnection>(QDBusConnection::sessionBus(),
                                                  HelperConnection::defaultHelperExecutable(), Scheduler::main());
        return new XPCManager(std::move(link), SettingsStore::shared(), Scheduler::main());
    }();
    return *instance;
}

// Observation

void XPCManager::startNowPlayingObservation()
{
    // The wish is recorded before the early return, so a start that finds no link or cannot be
    // sent is still remembered for helperOwnerChanged.
    m_wantsObservation = true;
    if (m_isNowPlayingObservationEnabled || !m_link) return;
    // The flag means "the helper was asked": a start that could not be sent is
    // sent again when a trusted helper appears.
    m_isNowPlayingObservationEnabled = m_link->startNowPlayingObservation();
}

void XPCManager::stopNowPlayingObservation()
{
    // Cleared even when nothing was running; otherwise the next owner change would start the
    // observation again.
    m_wantsObservation = false;
    if (!m_isNowPlayingObservationEnabled) return;
    m_isNowPlayingObservationEnabled = false;
    if (m_link) m_link->stopNowPlayingObservation();
}

void XPCManager::helperOwnerChanged()
{
    // A new helper knows nothing of this application's observation.
    m_isNowPlayingObservationEnabled = false;
    // The flag had to be cleared before this point, or startNowPlayingObservation would take the
    // new helper as already asked and return. The refresh then replaces what the previous helper
    // had reported.
    if (!m_wantsObservation) return;
    startNowPlayingObservation();
    if (m_model) m_model->refreshNowPlaying();
}

// Requests

void XPCManager::getNowPlayingInfo(std::function<void()> completion, std::function<void()> noReply)
{
    // Without a link neither completion nor noReply is called, so callers must not wait for one of
    // them.
    if (!m_link) return;
    m_link->getNowPlayingInfo(
        [self = QPointer(this), completion = std::move(completion)](const QVariantMap& info) {
            // The completion runs only once the info is in the model; with no model it is dropped,
            // and callers may rely on that.
            if (!self || !self->m_model) return;
            self->m_model->setNowPlaying(info);
            if (completion) completion();
        },
        std::move(noReply));
}

void XPCManager::getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier,
                                                      std::function<void(QVariantMap)> completion)
{
    // Unlike the other requests, this one answers with an empty map when there is no link.
    if (!m_link) {
        completion({});
        return;
    }
    // One application can have several Linux identifiers; only the first is asked for, and the
    // list must not be empty.
    m_link->getNowPlayingInfoForBundleIdentifier(AppIdentities::linuxIdentifiers(bundleIdentifier).first(),
                                                 std::move(completion));
}

void XPCManager::getNowPlayingSource(std::function<void()> completion)
{
    if (!m_link) return;
    m_link->getNowPlayingSource([self = QPointer(this), completion = std::move(completion)](const QVariantMap& reply) {
        if (!self) return;
        // The completion runs after the source is applied, and also when no model is set, so
        // completions have to check the model themselves.
        self->applySource(reply);
        if (completion) completion();
    });
}

void XPCManager::applySource(const QVariantMap& reply)
{
    if (!m_model) return;
    // A missing, empty or non-string value counts as absent. Text is cut to length before it is
    // translated to the application's own identifiers, which the rest of this code compares
    // against.
    auto text = [&reply](const QString& key) -> std::optional<QString> {
        const QVariant v = reply.value(key);
        if (v.metaType() != QMetaType::fromType<QString>() || v.toString().isEmpty()) return std::nullopt;
        return AppIdentities::fromLinux(OutsideText::cut(v.toString()));
    };
    const std::optional<QString> bundle = text(QStringLiteral("bundleIdentifier"));
    const std::optional<QString> client = text(QStringLiteral("clientBundleIdentifier"));
    const std::optional<QString> parent = text(QStringLiteral("parentBundleIdentifier"));
    std::optional<qint32> pid;
    const QVariant rawPid = reply.value(QStringLiteral("processIdentifier"));
    // The integer type depends on the sender, so several are accepted, and any type not listed
    // leaves the pid unset. A value of 4294967297 (2^32 + 1) becomes 1.
    switch (rawPid.metaType().id()) {
    case QMetaType::Int: pid = rawPid.toInt(); break;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        pid = qint32(rawPid.toLongLong());   // a wider number is truncated to 32 bits
        break;
    case QMetaType::Double: pid = qint32(qint64(rawPid.toDouble())); break;
    default: break;
    }

    // No bundle means no player: the audio process details are cleared along with the track, and
    // the song change token is left alone.
    if (!bundle) {
        m_model->setNowPlayingAudioProcessIdentifier(std::nullopt);
        m_model->setNowPlayingAudioClientBundleIdentifier(std::nullopt);
        m_model->setNowPlayingAudioParentBundleIdentifier(std::nullopt);
        m_model->resetNowPlaying();
        return;
    }
    // The old identity and pid must be read before the setters below overwrite them, or the
    // comparison could never find a change.
    const std::optional<QString> identityBefore = [&]() -> std::optional<QString> {
        switch (m_settings.get(SettingsKeys::musicApp)) {
        case MusicApp::music: return QStringLiteral("com.apple.Music");
        case MusicApp::spotify: return QStringLiteral("com.spotify.client");
        case MusicApp::system: return m_model->appBundleId();
        }
        return std::nullopt;
    }();
    const std::optional<qint32> pidBefore = m_model->nowPlayingAudioProcessIdentifier();
    m_model->setAppBundleId(bundle);
    m_model->setNowPlayingAudioProcessIdentifier(pid);
    m_model->setNowPlayingAudioClientBundleIdentifier(client);
    m_model->setNowPlayingAudioParentBundleIdentifier(parent);
    // A new pid under the same bundle counts as a change too: a player restarted from pid 100 to
    // 200 raises the token, while a repeated reply with equal values does not.
    if (m_settings.get(SettingsKeys::musicApp) == MusicApp::system && (identityBefore != bundle || pidBefore != pid))
        m_model->setSongChangeToken(m_model->songChangeToken() + 1);
    m_model->updateSourceAppActive();
}

void XPCManager::getIsPlaying()
{
    if (!m_link) return;
    m_link->getIsPlaying([self = QPointer(this)](bool isPlaying) {
        if (self) self->applyIsPlaying(isPlaying);
    });
}

void XPCManager::applyIsPlaying(bool isPlaying)
{
    if (!m_model) return;
    const bool previous = m_settings.get(SettingsKeys::musicApp) == MusicApp::system ? false : m_model->isPlaying();
    const auto bundle = m_model->appBundleId();
    // Switches to the system source only when another player starts while the selected app is
    // silent and was not just paused. With Spotify selected and idle, a browser that begins to
    // play takes over; with Spotify playing, it does not. Music and Spotify themselves never cause
    // the switch.
    if (isPlaying && m_settings.get(SettingsKeys::automaticMusicApp) && !previous && !m_model->hasRecentlyPaused()
        && bundle && *bundle != QLatin1String("com.apple.Music") && *bundle != QLatin1String("com.spotify.client")) {
        m_settings.set(SettingsKeys::musicApp, MusicApp::system);
        m_model->updateSourceAppActive();
    }
}

void XPCManager::getSeekerPosition(std::function<void(QVariantMap)> completion)
{
    // Without a link the completion is dropped unanswered.
    if (m_link) m_link->getSeekerPosition(std::move(completion));
}

void XPCManager::checkSupportedCommands(std::function<void()> completion)
{
    if (!m_link || !m_model) return;
    std::optional<QString> bundle;
    // Music and Spotify are asked for by their fixed identifiers, whatever the system source is;
    // only the system choice follows the bundle last applied by applySource.
    switch (m_settings.get(SettingsKeys::musicApp)) {
    case MusicApp::music: bundle = QStringLiteral("com.apple.Music"); break;
    case MusicApp::spotify: bundle = QStringLiteral("com.spotify.client"); break;
    case MusicApp::system: bundle = m_model->appBundleId(); break;
    }
    auto apply = [self = QPointer(this), completion = std::move(completion)](const QVariantMap& reply) {
        if (!self || !self->m_model) return;
        // Only a real boolean true counts; a missing key or another type, such as the number 1,
        // reads as false.
        auto flag = [&reply](const QString& key) {
            const QVariant v = reply.value(key);
            return v.metaType() == QMetaType::fromType<bool>() && v.toBool();
        };
        MediaManager& m = *self->m_model;
        const bool previous = flag(QStringLiteral("hasPreviousSkip"));
        const bool next = flag(QStringLiteral("hasNextSkip"));
        const bool rate = flag(QStringLiteral("hasPlaybackRate"));
        // The animation is opened only when a flag differs, so repeated replies with the same
        // commands cause no transition.
        if (previous != m.hasPreviousSkip() || next != m.hasNextSkip() || rate != m.hasPlaybackSpeed()) {
            withAnimation(Animation::spring(0.2, 1.0), [&] {
                m.setHasPreviousSkip(previous);
                m.setHasNextSkip(next);
                m.setHasPlaybackSpeed(rate);
            });
        }
        if (completion) completion();
    };
    // A system source with no known bundle falls back to the query that names no player.
    if (bundle && !bundle->isEmpty())
        m_link->checkSupportedCommandsForBundleIdentifier(AppIdentities::linuxIdentifiers(*bundle).first(),
                                                         std::move(apply));
    else
        m_link->checkSupportedCommands(std::move(apply));
}

bool XPCManager::isCurrentSource(const std::optional<QString>& bundleIdentifier) const
{
    // An absent identifier matches nothing, even when the model has no bundle either.
    if (!bundleIdentifier || bundleIdentifier->isEmpty() || !m_model) return false;
    switch (m_settings.get(SettingsKeys::musicApp)) {
    case MusicApp::music: return *bundleIdentifier == QLatin1String("com.apple.Music");
    case MusicApp::spotify: return *bundleIdentifier == QLatin1String("com.spotify.client");
    case MusicApp::system: return m_model->appBundleId() && *m_model->appBundleId() == *bundleIdentifier;
    }
    return false;
}

// Callbacks

bool XPCManager::guardPasses() const
{
    // Callbacks are ignored during the first launch and whenever the helper has not been asked to
    // observe, which covers late ones that arrive after a stop.
    return !m_settings.get(SettingsKeys::isFirstLaunch) && m_isNowPlayingObservationEnabled;
}

void XPCManager::nowPlayingDidChange()
{
    if (!guardPasses()) return;
    // Sent without waiting for the chain below, so its reply may change the selected app before
    // the later steps read it.
    getIsPlaying();
    getNowPlayingSource([self = QPointer(this)] {
        if (!self) return;
        // Info is requested only after the source reply is applied, so the model already names the
        // right player when the info arrives.
        self->getNowPlayingInfo([self] {
            if (!self || !self->m_model) return;
            QPointer<MediaManager> model = self->m_model;
            // Model work is posted to a later turn, by which time the model may be gone, hence the
            // guarded pointer.
            self->m_scheduler.post([model] {
                if (model) model->refreshShareLink();
            });
            if (self->m_settings.get(SettingsKeys::musicApp) == MusicApp::system) {
                // The empty completion is allowed because it is tested before the call.
                self->checkSupportedCommands({});
                self->m_scheduler.post([model] {
                    if (model) model->applyNowPlayingInfo(false);
                });
            }
        });
    });
}

void XPCManager::playbackQueueDidChange()
{
    if (!guardPasses()) return;
    getNowPlayingInfo([self = QPointer(this)] {
        if (!self || !self->m_model) return;
        QPointer<MediaManager> model = self->m_model;
        SettingsStore& settings = self->m_settings;
        // The settings are captured by reference and must outlive the posted step.
        self->m_scheduler.post([model, &settings] {
            if (!model) return;
            model->refreshShareLink();
            const MusicApp app = settings.get(SettingsKeys::musicApp);
            // Music is fetched directly when it is the selected app and running. Under the system
            // choice the info is applied only if Music is the source; otherwise just the share
            // link is refreshed.
            if (app == MusicApp::music && model->isMusicRunning())
                model->fetchMusicNowPlaying(false, false);
            else if (app == MusicApp::system && model->appBundleId() == QStringLiteral("com.apple.Music"))
                model->applyNowPlayingInfo(false);
        });
    });
}

void XPCManager::applicationDidChange()
{
    if (!guardPasses()) return;
    // The playing state is asked for after the source, so that applyIsPlaying judges the new
    // bundle and not the previous one.
    getNowPlayingSource([self = QPointer(this)] {
        if (self) self->getIsPlaying();
    });
}

void XPCManager::applicationIsPlayingDidChange(bool isPlaying, bool playbackState, bool hasBundleIdentifier,
                                               const QString& bundleIdentifier)
{
    if (!guardPasses()) return;
    // Asked before the mode check, since this reply is what can move the selection to the system
    // source.
    getIsPlaying();
    if (m_settings.get(SettingsKeys::musicApp) != MusicApp::system) return;
    // Translated like the bundle in applySource, so that isCurrentSource compares identifiers of
    // the same kind.
    const std::optional<QString> bundle =
        hasBundleIdentifier ? std::optional<QString>(AppIdentities::fromLinux(bundleIdentifier)) : std::nullopt;
    getNowPlayingSource([self = QPointer(this), isPlaying, playbackState, bundle] {
        if (!self || !self->m_model) return;
        QPointer<MediaManager> model = self->m_model;
        self->m_scheduler.post([self, model, isPlaying, playbackState, bundle] {
            if (!self || !model) return;
            // Checked again because the selection or the source may have changed since the
            // callback; a state reported for another player must not reach the model.
            if (self->m_settings.get(SettingsKeys::musicApp) == MusicApp::system && self->isCurrentSource(bundle))
                model->updatePlayingState(isPlaying, playbackState);
        });
    });
}
