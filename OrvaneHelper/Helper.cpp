/*
 * Carries out the requests of one caller on the shared now-playing source, partly through a media
 * bridge built on first use and partly by commands sent straight to the source. News for the
 * caller travels the other way: the bridge asks for the client object, which turns a callback into
 * a one-way bus call. Ending the helper cuts that path first, then undoes the observation and
 * posts a JSON request to the display utility. The environment is held by reference and must
 * outlive the helper.
 */
#include "OrvaneHelper/Helper.h"

#include "OrvaneHelper/OutsideNotifications.h"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcHelperCaller, "com.pruvelkaston.OrvaneHelper.Helper")

// The caller's ClientProtocol object, reached on its unique name; sent without
// waiting for an answer.
class Helper::BusClient final : public ClientProtocol {
public:
    BusClient(Helper& helper) : m_helper(helper) {}
    void nowPlayingDidChange() override { send(ClientProtocolNames::nowPlayingDidChange, {}); }
    void playbackQueueDidChange() override { send(ClientProtocolNames::playbackQueueDidChange, {}); }
    void applicationDidChange() override { send(ClientProtocolNames::applicationDidChange, {}); }
    void applicationIsPlayingDidChange(bool isPlaying, bool playbackState, bool hasBundleIdentifier,
                                       const QString& bundleIdentifier) override
    {
        send(ClientProtocolNames::applicationIsPlayingDidChange,
             {isPlaying, playbackState, hasBundleIdentifier, bundleIdentifier});
    }

private:
    void send(const QString& name, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(m_helper.m_caller, ClientProtocolNames::objectPath,
                                                           ClientProtocolNames::interfaceName, name);
        call.setArguments(arguments);
        // A callback must reach a running caller or no one; the bus is not to start a service for
        // it.
        call.setAutoStartService(false);
        // A call sent this way is flagged on the bus as wanting no reply.
        m_helper.m_environment.bus.send(call);
        // The recorder is optional, and calling an empty std::function would throw.
        if (m_helper.m_environment.callbackSent) m_helper.m_environment.callbackSent(m_helper.m_caller, name, arguments);
    }
    Helper& m_helper;
};

Helper::Helper(QString caller, HelperEnvironment& environment, QObject* parent)
    : QObject(parent), m_caller(std::move(caller)), m_environment(environment),
      m_client(std::make_unique<BusClient>(*this))
{
}

Helper::~Helper()
{
    // The bridge goes first, so its observation is undone while the count still exists.
    m_media.reset();
}

// Builds the bridge on the first call and returns the same one afterwards. The bridge is given a
// function instead of a client pointer, so a later end() also takes effect on a bridge that
// already exists.
MediaRemoteHelper& Helper::media()
{
    if (!m_media)
        m_media = std::make_unique<MediaRemoteHelper>(m_environment.source, m_environment.registrations,
                                                      [this] { return clientProxy(); });
    return *m_media;
}

// Null once end() has run. Before that, the pointer belongs to m_client and is good for as long as
// the helper lives.
ClientProtocol* Helper::clientProxy() { return m_ended ? nullptr : m_client.get(); }

void Helper::end()
{
    if (m_ended) return;
    // Set before the observation is undone: clientProxy() already yields null during the steps
    // below, and startNowPlayingObservation() can no longer switch it on again.
    m_ended = true;
    stopNowPlayingObservation();
    restoreBetterDisplayOSD();
}

// The display utility

QByteArray Helper::BetterDisplayIntegrationRequestData::encode() const
{
    // A missing uuid leaves its key out, while a parameter without a value keeps its key with a
    // JSON null. decode() reads both back as std::nullopt, so the difference between "no value"
    // and "not given" survives for parameters.
    QJsonObject object;
    if (uuid) object.insert(QStringLiteral("uuid"), *uuid);
    object.insert(QStringLiteral("commands"), QJsonArray::fromStringList(commands));
    QJsonObject params;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        params.insert(it.key(), it.value() ? QJsonValue(*it.value()) : QJsonValue());
    object.insert(QStringLiteral("parameters"), params);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Helper::BetterDisplayIntegrationRequestData>
Helper::BetterDisplayIntegrationRequestData::decode(const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Text that fails to parse gives a null document, which is no object either, so this one test
    // covers both cases.
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    BetterDisplayIntegrationRequestData data;
    // An absent uuid and a null one both mean none; any other type, such as a number, rejects the
    // whole request.
    if (o.contains(QLatin1String("uuid")) && !o.value(QLatin1String("uuid")).isNull()) {
        if (!o.value(QLatin1String("uuid")).isString()) return std::nullopt;
        data.uuid = o.value(QLatin1String("uuid")).toString();
    }
    // Both keys are required, since a missing one is neither array nor object. Empty ones are
    // accepted.
    if (!o.value(QLatin1String("commands")).isArray() || !o.value(QLatin1String("parameters")).isObject())
        return std::nullopt;
    for (const QJsonValue& c : o.value(QLatin1String("commands")).toArray()) {
        if (!c.isString()) return std::nullopt;
        data.commands.append(c.toString());
    }
    const QJsonObject params = o.value(QLatin1String("parameters")).toObject();
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (it.value().isNull()) data.parameters.insert(it.key(), std::nullopt);
        else if (it.value().isString()) data.parameters.insert(it.key(), it.value().toString());
        else return std::nullopt;
    }
    return data;
}

Helper::BetterDisplayIntegrationRequestData Helper::BetterDisplayIntegrationRequestData::restore()
{
    BetterDisplayIntegrationRequestData data;
    data.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    data.commands = {QStringLiteral("set")};
    // The values are the strings "on" and "off", not JSON booleans: parameters hold strings or
    // nothing, and decode() refuses any other type.
    data.parameters = {{QStringLiteral("osdShowBasic"), QStringLiteral("on")},
                       {QStringLiteral("osdShowCustom"), QStringLiteral("on")},
                       {QStringLiteral("osdIntegrationNotification"), QStringLiteral("off")}};
    return data;
}

void Helper::restoreBetterDisplayOSD()
{
    const QByteArray json = BetterDisplayIntegrationRequestData::restore().encode();
    if (json.isEmpty()) return;
    m_environment.notifications.post(betterDisplayRequestName, QString::fromUtf8(json));
}

// The interface's methods

void Helper::playPause() { media().togglePlayPause(); }

void Helper::previousTrack()
{
    // Called only so that the bridge exists before the command goes out; the command itself goes
    // straight to the source. The other direct commands below do the same.
    media();
    m_environment.source.sendCommand(NowPlayingSource::previousTrack, {});
}

void Helper::nextTrack()
{
    media();
    m_environment.source.sendCommand(NowPlayingSource::nextTrack, {});
}

void Helper::getSeekerPosition(Reply<std::optional<Dictionary>> reply) { media().getSeekerPosition(reply); }

void Helper::setPlayerPosition(double seconds)
{
    media();
    m_environment.source.setElapsedTime(seconds);
}

void Helper::setPlaybackRate(double rate)
{
    media();
    // The rate travels as an option of a general command: 1.5 is sent as one entry,
    // playbackRateOptionKey with 1.5. It is not range-checked here.
    m_environment.source.sendCommand(NowPlayingSource::changePlaybackRate,
                                     {{NowPlayingSource::playbackRateOptionKey, rate}});
}

void Helper::setShuffleMode(qint32 mode)
{
    // The mode is passed on as it comes; HelperService::dispatch() has already refused values that
    // do not fit 32 bits.
    media();
    m_environment.source.setShuffleMode(mode);
}

void Helper::setRepeatMode(qint32 mode)
{
    media();
    m_environment.source.setRepeatMode(mode);
}

void Helper::getIsPlaying(Reply<bool> reply) { media().getIsPlaying(reply); }
void Helper::getNowPlayingInfo(Reply<std::optional<Dictionary>> reply) { media().getNowPlayingInfo(reply); }

void Helper::getNowPlayingInfoForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply)
{
    media().getNowPlayingInfoForBundleIdentifier(bundleIdentifier, reply);
}

void Helper::getNowPlayingSource(Reply<Dictionary> reply) { media().getNowPlayingSource(reply); }
void Helper::getNowPlayingBundle(Reply<std::optional<QString>> reply) { media().getNowPlayingBundle(reply); }
void Helper::checkSupportedCommands(Reply<Dictionary> reply) { media().checkSupportedCommands(reply); }

void Helper::checkSupportedCommandsForBundleIdentifier(const QString& bundleIdentifier, Reply<Dictionary> reply)
{
    media().checkSupportedCommands(bundleIdentifier, reply);
}

void Helper::startNowPlayingObservation()
{
    // A switch, not a count: two starts followed by one stop leave the observation off. After
    // end() a start is ignored, because the stop that belongs to leaving has already run.
    if (m_isNowPlayingObservationEnabled || m_ended) return;
    m_isNowPlayingObservationEnabled = true;
    media().startObservation();
}

void Helper::stopNowPlayingObservation()
{
    // Returning early also keeps a stop without a start from building the bridge just to stop it.
    if (!m_isNowPlayingObservationEnabled) return;
    m_isNowPlayingObservationEnabled = false;
    media().stopObservation();
}

void Helper::postLockScreenWidgetIsShown()
{
    // Goes directly to the notification poster, so neither this nor its counterpart below builds
    // the bridge.
    m_environment.notifications.post(OutsideNotifications::lockScreenWidgetIsShown);
}

void Helper::postLockScreenWidgetIsHidden()
{
    m_environment.notifications.post(OutsideNotifications::lockScreenWidgetIsHidden);
}
