/*
 * Links one caller to the now-playing source in both directions. Changes from the source pass
 * through the handlers to the caller's ClientProtocol object, while commands and queries go to the
 * source and answer through callbacks. Callbacks that still need the helper hold it in a QPointer,
 * since it may be destroyed before the source answers. The static functions hold the rules that
 * turn source data into replies and touch no member state. Observation is counted across helpers
 * in a shared NowPlayingRegistrations, so each start must be balanced by one stop, which the
 * destructor ensures.
 */
#include "OrvaneHelper/MediaRemoteHelper.h"

#include "Shared/HelperProtocol.h"
#include "Shared/NowPlayingInfoKeys.h"

#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>
#include <QUrl>
#include <QUuid>

#include <memory>

Q_LOGGING_CATEGORY(lcMediaRemote, "com.pruvelkaston.OrvaneHelper.MediaRemoteHelper")

void NowPlayingRegistrations::retain()
{
    // Tests the count before raising it, so only the step from 0 to 1 registers. With two
    // observers the second retain just makes the count 2, and the source is unregistered when the
    // second release takes it from 1 to 0.
    if (m_count++ == 0) m_source.registerForNotifications();
}

void NowPlayingRegistrations::release()
{
    // An unmatched release is ignored, which keeps the count from going below zero and the source
    // from being unregistered twice.
    if (m_count == 0) return;
    if (--m_count == 0) m_source.unregisterForNotifications();
}

MediaRemoteHelper::MediaRemoteHelper(NowPlayingSource& source, NowPlayingRegistrations& registrations,
                                     ClientProvider clientProvider, QObject* parent)
    : QObject(parent), m_source(source), m_registrations(registrations), m_clientProvider(std::move(clientProvider))
{
}

// Gives back this helper's share of the registration if observation is still on. The source and
// the registrations must therefore still exist when a helper is destroyed.
MediaRemoteHelper::~MediaRemoteHelper() { stopObservation(); }

// Observation

void MediaRemoteHelper::startObservation()
{
    // A repeated start must not connect the handlers again, or each change would reach the client
    // twice, nor retain a second time, since a stop releases only once.
    if (m_isNowPlayingObservationEnabled) return;
    m_isNowPlayingObservationEnabled = true;
    m_observers = {
        connect(&m_source, &NowPlayingSource::nowPlayingInfoDidChange, this, &MediaRemoteHelper::handleInfoDidChange),
        connect(&m_source, &NowPlayingSource::applicationDidChange, this, &MediaRemoteHelper::handleApplicationDidChange),
        connect(&m_source, &NowPlayingSource::playbackQueueDidChange, this,
                &MediaRemoteHelper::handlePlaybackQueueDidChange),
        connect(&m_source, &NowPlayingSource::applicationIsPlayingDidChange, this,
                &MediaRemoteHelper::handleApplicationIsPlayingDidChange),
    };
    // Retained after the connections are made, so a change emitted while the source registers
    // already finds its handlers.
    m_registrations.retain();
}

void MediaRemoteHelper::stopObservation()
{
    // Makes stopping safe to repeat, so the destructor can call it whether or not the caller
    // stopped observation first.
    if (!m_isNowPlayingObservationEnabled) return;
    m_isNowPlayingObservationEnabled = false;
    for (const QMetaObject::Connection& c : std::as_const(m_observers)) disconnect(c);
    m_observers.clear();
    m_registrations.release();
}

void MediaRemoteHelper::handleInfoDidChange()
{
    // The provider is asked at each change instead of once, so a client that has gone yields null
    // and the notification is dropped.
    if (ClientProtocol* client = m_clientProvider()) client->nowPlayingDidChange();
}

void MediaRemoteHelper::handleApplicationDidChange()
{
    if (ClientProtocol* client = m_clientProvider()) client->applicationDidChange();
}

void MediaRemoteHelper::handlePlaybackQueueDidChange()
{
    if (ClientProtocol* client = m_clientProvider()) client->playbackQueueDidChange();
}

// Only a real bool under the is-playing key makes the notification valid; an integer 1 gives
// nullopt. The state and the client are optional, and their absence leaves the defaults in place.
std::optional<MediaRemoteHelper::IsPlaying> MediaRemoteHelper::isPlayingFromUserInfo(const QVariantMap& userInfo)
{
    if (userInfo.isEmpty()) return std::nullopt;
    const QVariant playing = userInfo.value(NowPlayingSource::isPlayingKey);
    if (playing.metaType() != QMetaType::fromType<bool>()) return std::nullopt;
    IsPlaying result;
    result.isPlaying = playing.toBool();
    const QVariant state = userInfo.value(NowPlayingSource::playbackStateKey);
    const QMetaType type = state.metaType();
    const bool isInteger = type == QMetaType::fromType<int>() || type == QMetaType::fromType<qint64>()
        || type == QMetaType::fromType<uint>() || type == QMetaType::fromType<quint64>();
    // True only for an integer state equal to 0. A missing state, or one of another type such as a
    // string or a double, gives false, so it cannot pass for 0 through conversion.
    result.playbackState = isInteger && state.toLongLong() == 0;
    const QVariant client = userInfo.value(NowPlayingSource::clientKey);
    if (client.canConvert<NowPlayingClient>() && client.metaType() == QMetaType::fromType<NowPlayingClient>())
        result.bundleIdentifier = resolvedBundleIdentifier(client.value<NowPlayingClient>());
    return result;
}

// A malformed notification is dropped whole. The bundle identifier is sent as a flag and a string,
// so the client can tell an absent identifier from an empty one.
void MediaRemoteHelper::handleApplicationIsPlayingDidChange(const QVariantMap& userInfo)
{
    const std::optional<IsPlaying> values = isPlayingFromUserInfo(userInfo);
    if (!values) return;
    if (ClientProtocol* client = m_clientProvider())
        client->applicationIsPlayingDidChange(values->isPlaying, values->playbackState,
                                              values->bundleIdentifier.has_value(),
                                              values->bundleIdentifier.value_or(QString()));
}

// Commands

void MediaRemoteHelper::togglePlayPause()
{
    m_source.getIsPlaying([self = QPointer(this)](bool playing) {
        if (!self) return;
        const quint32 command = playing ? NowPlayingSource::pause : NowPlayingSource::play;
        self->m_source.getNowPlayingClient([self, command](std::optional<NowPlayingClient> client) {
            if (self) self->sendCommand(client, command);
        });
    });
}

// The result of the command is discarded, so a failed command is not reported to the caller.
void MediaRemoteHelper::sendCommand(const std::optional<NowPlayingClient>& client, quint32 command)
{
    m_source.sendCommandToClient(command, {}, client, [](bool) {});
}

// Rules

std::optional<QString> MediaRemoteHelper::resolvedBundleIdentifier(const std::optional<QString>& parent,
                                                                   const std::optional<QString>& own)
{
    // The parent wins whenever it is set, even if it is an empty string, so a helper process is
    // reported as the application that owns it.
    std::optional<QString> result = parent ? parent : own;
    // WebKit's GPU process plays media on behalf of the browser, so it is reported as Safari. The
    // rule applies after the choice above and so covers a parent as well as the client's own
    // identifier.
    if (result == QStringLiteral("com.apple.WebKit.GPU")) return QStringLiteral("com.apple.Safari");
    return result;
}

std::optional<QString> MediaRemoteHelper::resolvedBundleIdentifier(const NowPlayingClient& client)
{
    return resolvedBundleIdentifier(client.parentBundleIdentifier, client.bundleIdentifier);
}

// Compares resolved identifiers, so callers must ask for the name the replies report: a client
// whose own identifier is com.apple.WebKit.GPU and that has no parent is found under
// com.apple.Safari. The first match wins, and an absent list gives nullopt just as no match does.
std::optional<NowPlayingClient> MediaRemoteHelper::client(const QString& bundleIdentifier,
                                                          const std::optional<QList<NowPlayingClient>>& clients)
{
    if (!clients) return std::nullopt;
    for (const NowPlayingClient& c : *clients) {
        if (!c.bundleIdentifier && !c.parentBundleIdentifier) continue;
        if (resolvedBundleIdentifier(c) == bundleIdentifier) return c;
    }
    return std::nullopt;
}

MediaRemoteHelper::Dictionary MediaRemoteHelper::sourceDictionary(const std::optional<NowPlayingClient>& client)
{
    // An empty dictionary stands for no client. With a client, the three identifier keys are
    // present even when unknown, as empty strings, while the process identifier and display name
    // are left out when absent.
    if (!client) return {};
    Dictionary d{
        {HelperProtocol::SourceKeys::bundleIdentifier, resolvedBundleIdentifier(*client).value_or(QString())},
        {HelperProtocol::SourceKeys::clientBundleIdentifier, client->bundleIdentifier.value_or(QString())},
        {HelperProtocol::SourceKeys::parentBundleIdentifier, client->parentBundleIdentifier.value_or(QString())},
    };
    if (client->processIdentifier) d.insert(HelperProtocol::SourceKeys::processIdentifier, *client->processIdentifier);
    if (client->displayName) d.insert(HelperProtocol::SourceKeys::displayName, *client->displayName);
    return d;
}

std::optional<MediaRemoteHelper::Dictionary>
MediaRemoteHelper::seekerPosition(const std::optional<NowPlayingSource::Queue>& queue)
{
    // Only the first queue entry counts. An absent queue, an empty one and a first entry without
    // metadata all mean no position.
    if (!queue || queue->isEmpty() || !queue->first()) return std::nullopt;
    const NowPlayingMetadata& m = *queue->first();
    const double position = m.calculatedPlaybackPosition;
    const double duration = m.duration;
    // A position past the end is stale; the item's own elapsed time holds then.
    const double elapsed = duration < position ? m.elapsedTime : position;
    return Dictionary{
        {HelperProtocol::SeekerKeys::playbackSpeed, double(m.defaultPlaybackRate)},
        {HelperProtocol::SeekerKeys::playbackRate, double(m.playbackRate)},
        {HelperProtocol::SeekerKeys::duration, duration},
        {HelperProtocol::SeekerKeys::elapsedTime, elapsed},
    };
}

// Decides whether a queue item is the track that the info describes. Title, artist and album must
// all agree, but a field that is missing, blank or not a string in the info counts as a match, so
// info without any of them matches every item.
bool MediaRemoteHelper::metadataMatchesInfo(const NowPlayingMetadata& metadata, const Dictionary& info)
{
    auto fromInfo = [&](const QString& key) {
        const QVariant v = info.value(key);
        return v.metaType() == QMetaType::fromType<QString>() ? v.toString().trimmed() : QString();
    };
    auto matches = [](const QString& wanted, const std::optional<QString>& have) {
        if (wanted.isEmpty()) return true;
        const QString other = have.value_or(QString()).trimmed();
        // Both sides are brought to one Unicode form, so an accented letter stored as one code
        // point equals the same letter stored as base plus accent. Case still matters.
        return wanted.normalized(QString::NormalizationForm_C) == other.normalized(QString::NormalizationForm_C);
    };
    return matches(fromInfo(NowPlayingInfoKeys::title), metadata.title)
        && matches(fromInfo(NowPlayingInfoKeys::artist), metadata.trackArtistName)
        && matches(fromInfo(NowPlayingInfoKeys::album), metadata.albumName);
}

QString MediaRemoteHelper::audioTierName(qint64 tier)
{
    switch (tier) {
    case 0: return QStringLiteral("LowBandwidthStereo");
    case 1: return QStringLiteral("HighQualityStereo");
    case 2: return QStringLiteral("Lossless");
    case 3: return QStringLiteral("HighResolutionLossless");
    case 4: return QStringLiteral("Spatial");
    default: return QStringLiteral("Unknown");
    }
}

QString MediaRemoteHelper::renderingModeName(qint64 mode)
{
    switch (mode) {
    case 1: return QStringLiteral("MonoStereo");
    case 2: return QStringLiteral("Surround");
    case 3: return QStringLiteral("SpatialAudio");
    case 4: return QStringLiteral("DolbyAudio");
    case 5: return QStringLiteral("DolbyAtmos");
    default: return QStringLiteral("Unknown");
    }
}

// Reads a number of whatever width the source stored. Strings and other types give nullopt instead
// of being parsed, as does a missing key.
std::optional<qint64> MediaRemoteHelper::integerValue(const QString& key, const QVariantMap& dictionary)
{
    const QVariant v = dictionary.value(key);
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::ULongLong:
        // Larger values would turn negative when converted to qint64.
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        // Converting NaN, infinity or a value beyond the qint64 range is undefined in C++. The
        // bound of 9.0e18 stays a little under the largest qint64, about 9.22e18. The conversion
        // drops the fraction, so 2.9 becomes 2.
        if (!std::isfinite(v.toDouble()) || std::abs(v.toDouble()) > 9.0e18) return std::nullopt;
        return qint64(v.toDouble());
    default:
        return std::nullopt;
    }
}

// The typed fields are preferred and the format's own dictionary fills in either one that is
// missing. Both numbers are needed, otherwise the result is empty and the caller adds nothing.
// Tier 3 with mode 5 gives HighResolutionLossless, DolbyAtmos and both flags true, while tier 4
// leaves isLossless false.
MediaRemoteHelper::Dictionary MediaRemoteHelper::audioFormat(const NowPlayingMetadata& metadata)
{
    if (!metadata.activeFormat) return {};
    const NowPlayingAudioFormat& format = *metadata.activeFormat;
    const std::optional<qint64> tier = format.tier ? format.tier : integerValue(formatTierKey, format.representation);
    const std::optional<qint64> mode =
        format.renderingMode ? format.renderingMode : integerValue(formatRenderingModeKey, format.representation);
    if (!tier || !mode) return {};
    return Dictionary{
        {NowPlayingInfoKeys::audioTier, audioTierName(*tier)},
        {NowPlayingInfoKeys::audioRenderingMode, renderingModeName(*mode)},
        {NowPlayingInfoKeys::isLossless, *tier == 2 || *tier == 3},
        {NowPlayingInfoKeys::isDolbyAtmos, *mode == 5},
    };
}

// Reduces a value to types the reply can carry, walking nested maps and lists so that no inner
// value is missed. A map stays a map, which lets enrichNowPlayingInfo call toMap() on the result.
QVariant MediaRemoteHelper::plistSafeValue(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QVariantMap>()) {
        QVariantMap out;
        const QVariantMap in = value.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) out.insert(it.key(), plistSafeValue(it.value()));
        return out;
    }
    // A hash leaves as a map, so its entries come out ordered by key.
    if (type == QMetaType::fromType<QVariantHash>()) {
        QVariantMap out;
        const QVariantHash in = value.toHash();
        for (auto it = in.cbegin(); it != in.cend(); ++it) out.insert(it.key(), plistSafeValue(it.value()));
        return out;
    }
    // A string list becomes a general list, the same shape as other lists.
    if (type == QMetaType::fromType<QVariantList>() || type == QMetaType::fromType<QStringList>()) {
        QVariantList out;
        for (const QVariant& element : value.toList()) out.append(plistSafeValue(element));
        return out;
    }
    if (type == QMetaType::fromType<QUrl>()) return value.toUrl().toString(QUrl::FullyEncoded);
    if (type == QMetaType::fromType<QUuid>()) return value.toUuid().toString(QUuid::WithoutBraces).toUpper();
    // Dates travel as seconds since 1970, since the bus has no date type.
    if (type == QMetaType::fromType<QDateTime>())
        return value.toDateTime().isValid() ? double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0 : 0.0;
    switch (type.id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value;
    // The narrow numeric types are widened to double or 64 bits. Char types travel as numbers, not
    // as text.
    case QMetaType::Float:
        return double(value.toFloat());
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
        return value.toULongLong();
    default:
        break;
    }
    // An invalid value becomes an empty string, so its key survives in the reply.
    if (!value.isValid()) return QString();
    // Anything else travels as its description.
    QString text;
    QDebug(&text).noquote().nospace() << value;
    return text;
}

// An unknown command list reads as nothing enabled, so the reply has the same three keys in every
// case. A command that is listed but not enabled counts as false.
MediaRemoteHelper::Dictionary
MediaRemoteHelper::supportedCommandsDictionary(const std::optional<QList<NowPlayingCommandInfo>>& commands)
{
    auto enabled = [&](quint32 command) {
        if (!commands) return false;
        for (const NowPlayingCommandInfo& info : *commands)
            if (info.command == command && info.enabled) return true;
        return false;
    };
    return Dictionary{
        {HelperProtocol::CommandKeys::hasPreviousSkip, enabled(NowPlayingSource::previousTrack)},
        {HelperProtocol::CommandKeys::hasNextSkip, enabled(NowPlayingSource::nextTrack)},
        {HelperProtocol::CommandKeys::hasPlaybackRate, enabled(NowPlayingSource::changePlaybackRate)},
    };
}

// Queries

void MediaRemoteHelper::getSeekerPosition(Reply<std::optional<Dictionary>> reply)
{
    // The callback uses only static rules and the reply, so it needs no check that the helper
    // still exists.
    m_source.getPlaybackQueue(std::nullopt, [reply](std::optional<NowPlayingSource::Queue> queue) {
        reply(seekerPosition(queue));
    });
}

void MediaRemoteHelper::getIsPlaying(Reply<bool> reply) { m_source.getIsPlaying(reply); }

void MediaRemoteHelper::getNowPlayingInfo(Reply<std::optional<Dictionary>> reply)
{
    m_source.getNowPlayingInfo([self = QPointer(this), reply](std::optional<QVariantMap> info) {
        // If the helper is gone the caller still gets an answer, the same one as for no info. An
        // empty but present info is passed on to be enriched.
        if (!info || !self) {
            reply(std::nullopt);
            return;
        }
        self->enrichNowPlayingInfo(*info, std::nullopt, [reply](const Dictionary& d) { reply(d); });
    });
}

// Takes three steps: find the client by its resolved identifier, fetch that client's info, then
// enrich it. A failure in either of the first two replies with an empty dictionary, so the caller
// cannot tell an unknown player from one without info.
void MediaRemoteHelper::getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply)
{
    m_source.getNowPlayingClients([self = QPointer(this), bundleIdentifier, reply](
                                      std::optional<QList<NowPlayingClient>> clients) {
        const std::optional<NowPlayingClient> found = client(bundleIdentifier, clients);
        if (!found || !self) {
            reply({});
            return;
        }
        self->m_source.getNowPlayingInfoForClient(*found, [self, reply, found](std::optional<QVariantMap> info) {
            if (!info || info->isEmpty() || !self) {
                reply({});
                return;
            }
            // The client stands for its player: its queue is the one to enrich from.
            self->enrichNowPlayingInfo(*info, found, reply);
        });
    });
}

// Adds the audio format of the matching queue item to the info. Each path through the callback
// replies exactly once, and without a queue, a match or a complete format the reply is the plain
// info. The callback holds copies of the info and the reply, so it works even after the helper is
// destroyed.
void MediaRemoteHelper::enrichNowPlayingInfo(const Dictionary& info, const std::optional<NowPlayingClient>& playerPath,
                                             Reply<Dictionary> reply)
{
    m_source.getPlaybackQueue(playerPath, [info, reply](std::optional<NowPlayingSource::Queue> queue) {
        const Dictionary plain = plistSafeValue(info).toMap();
        if (!queue) {
            reply(plain);
            return;
        }
        for (const std::optional<NowPlayingMetadata>& metadata : *queue) {
            if (!metadata) continue;
            // Matching uses the original info, before its values are converted.
            if (!metadataMatchesInfo(*metadata, info)) continue;
            const Dictionary format = audioFormat(*metadata);
            // The first matching item decides. If its format is incomplete the search ends, so a
            // later item with the same title, artist and album cannot lend its format.
            if (format.isEmpty()) break;
            Dictionary enriched = info;
            // The format entries replace entries of the same key already in the info.
            for (auto it = format.cbegin(); it != format.cend(); ++it) enriched.insert(it.key(), it.value());
            reply(plistSafeValue(enriched).toMap());
            return;
        }
        reply(plain);
    });
}

// Asks for the current client and answers with its identifiers, or with an empty dictionary when
// there is none.
void MediaRemoteHelper::getNowPlayingSource(Reply<Dictionary> reply)
{
    m_source.getNowPlayingClient([reply](std::optional<NowPlayingClient> c) { reply(sourceDictionary(c)); });
}

void MediaRemoteHelper::getNowPlayingBundle(Reply<std::optional<QString>> reply)
{
    // Without a client there is nothing to ask its identifiers of.
    m_source.getNowPlayingClient([reply](std::optional<NowPlayingClient> c) {
        // Also replies nullopt when the client exists but carries neither identifier.
        reply(c ? resolvedBundleIdentifier(*c) : std::nullopt);
    });
}

void MediaRemoteHelper::checkSupportedCommands(Reply<Dictionary> reply)
{
    // No client is named here, whereas the overload below first looks one up and passes it along.
    m_source.getSupportedCommands(std::nullopt, [reply](std::optional<QList<NowPlayingCommandInfo>> commands) {
        reply(supportedCommandsDictionary(commands));
    });
}

void MediaRemoteHelper::checkSupportedCommands(const QString& bundleIdentifier, Reply<Dictionary> reply)
{
    m_source.getNowPlayingClients([self = QPointer(this), bundleIdentifier, reply](
                                      std::optional<QList<NowPlayingClient>> clients) {
        const std::optional<NowPlayingClient> found = client(bundleIdentifier, clients);
        if (!found || !self) {
            // An unknown player gets the usual three keys, all false, instead of an empty
            // dictionary.
            reply(supportedCommandsDictionary(std::nullopt));
            return;
        }
        self->m_source.getSupportedCommands(found, [reply](std::optional<QList<NowPlayingCommandInfo>> commands) {
            reply(supportedCommandsDictionary(commands));
        });
    });
}
