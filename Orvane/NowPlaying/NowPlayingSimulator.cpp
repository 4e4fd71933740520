#include "Orvane/NowPlaying/NowPlayingSimulator.h"

#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/SimulatedHelperProxy.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Players/Players.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/AppIdentities.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

Q_LOGGING_CATEGORY(lcNowPlayingSimulator, "com.pruvelkaston.Orvane.NowPlayingSimulator")

namespace {
QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

QJsonObject nowPlayingState()
{
    const MediaManager& m = MediaManager::shared();
    const Track& t = m.currentTrack();
    QJsonValue artwork;
    if (t.albumArtDataDigest) {
        QJsonArray colors;
        for (const QColor& c : t.colors) colors.append(c.name(QColor::HexRgb));
        artwork = QJsonObject{{"digest", *t.albumArtDataDigest}, {"colors", colors}};
    }
    return QJsonObject{
        {"isPlaying", m.isPlaying()},
        {"songChangeToken", m.songChangeToken()},
        {"isFlipped", m.isFlipped()},
        {"isPodcast", m.isPodcast()},
        {"isLive", m.isLive()},
        {"isHidden", m.isHidden()},
        {"trackDuration", m.trackDuration()},
        {"hasRewind", m.hasRewind()},
        {"hasFastForward", m.hasFastForward()},
        {"hasPreviousSkip", m.hasPreviousSkip()},
        {"hasNextSkip", m.hasNextSkip()},
        {"hasPlaybackSpeed", m.hasPlaybackSpeed()},
        {"hasShuffle", m.hasShuffle()},
        {"hasRecentlyPaused", m.hasRecentlyPaused()},
        {"isSourceAppActive", m.isSourceAppActive()},
        {"playbackSpeed", m.playbackSpeed() ? QJsonValue(*m.playbackSpeed()) : QJsonValue()},
        {"appBundleId", optionalText(m.appBundleId())},
        {"shareUrl", optionalText(m.shareUrl())},
        {"isExplicit", t.isExplicit},
        {"title", t.title},
        {"artist", t.artist},
        {"album", t.album},
        {"artwork", artwork},
        {"musicApp", rawValue(SettingsStore::shared().get(SettingsKeys::musicApp))},
    };
}

// The SetNowPlaying player, kept so the helper can be given the list again.
std::optional<SimulatedHelperProxy::Player>& nowPlayingPlayer()
{
    static std::optional<SimulatedHelperProxy::Player> player;
    return player;
}

SimulatedPlayers* simulatedPlayerLinks()
{
    return dynamic_cast<SimulatedPlayers*>(&Platform::current().get<Players>());
}

// The one simulated player list as the helper takes it: the SetNowPlaying player
// with all it carries (artwork, format, media type), then the SetMprisPlayer ones.
QJsonArray simulatedPlayers()
{
    QJsonArray list;
    QString nowPlayingBusName;
    if (nowPlayingPlayer()) {
        const QJsonObject player = NowPlayingSimulator::helperPlayer(*nowPlayingPlayer());
        nowPlayingBusName = player.value("busName").toString();
        list.append(player);
    }
    if (SimulatedPlayers* players = simulatedPlayerLinks()) {
        for (const QJsonValue& player : players->playersJson())
            if (player.toObject().value("busName").toString() != nowPlayingBusName) list.append(player);
    }
    return list;
}
}

namespace NowPlayingSimulator {
QJsonObject helperPlayer(const SimulatedHelperProxy::Player& p)
{
    QJsonObject o{
        {"busName", QStringLiteral("org.mpris.MediaPlayer2.") + p.bundleIdentifier},
        {"desktopEntry", p.bundleIdentifier},
        {"status", p.playing ? "Playing" : "Paused"},
        {"title", p.title},
        {"artist", p.artist},
        {"album", p.album},
        {"duration", p.duration},
        {"elapsed", p.elapsed},
        {"rate", p.rate},
        {"rateRange", p.canChangeRate ? QJsonArray{0.5, 2.0} : QJsonArray{1.0, 1.0}},
        {"canGoNext", p.canGoNext},
        {"canGoPrevious", p.canGoPrevious},
        {"explicit", p.isExplicit},
        {"artwork", p.artwork.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(p.artwork.toBase64()))},
    };
    if (p.pid) o.insert("pid", *p.pid);
    if (!p.mediaType.isEmpty()) o.insert("mediaType", p.mediaType);
    return o;
}

void pushPlayersToHelper(const QJsonArray& players, std::function<void(const QString& error)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("com.pruvelkaston.Orvane.HelperSimulator"),
                                                       QStringLiteral("/HelperSimulator"),
                                                       QStringLiteral("com.pruvelkaston.Orvane.Simulator"),
                                                       QStringLiteral("SetPlayers"));
    call << QString::fromUtf8(QJsonDocument(players).toJson(QJsonDocument::Compact));
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        const QString error = reply.type() == QDBusMessage::ReplyMessage
            ? QString()
            : QStringLiteral("the helper's simulated players could not be set: ") + reply.errorMessage();
        if (!error.isEmpty()) qCWarning(lcNowPlayingSimulator).noquote() << error;
        if (done) done(error);
    });
}
}

void installNowPlayingSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetNowPlaying", "s", "", {"player"}, [](const QVariantList& args) -> QVariantList {
        const QString text = args.value(0).toString();
        std::optional<SimulatedHelperProxy::Player> player;
        if (text.trimmed() != QLatin1String("null")) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError) {
                SimulatorControl::fail(QStringLiteral("SetNowPlaying: not JSON: ") + error.errorString());
                return {};
            }
            if (!doc.isObject()) {
                SimulatorControl::fail(QStringLiteral("SetNowPlaying: expected an object or null"));
                return {};
            }
            QString field;
            player = SimulatedHelperProxy::playerFromJson(doc.object(), &field);
            if (!player) {
                SimulatorControl::fail(QStringLiteral("SetNowPlaying: bad field: ") + field);
                return {};
            }
        }
        // The player goes to the helper; the application learns of it as the helper reports it.
        nowPlayingPlayer() = player;
        if (SimulatedPlayers* players = simulatedPlayerLinks()) {
            QString error;
            const QJsonObject object = player ? QJsonDocument::fromJson(text.toUtf8()).object() : QJsonObject();
            if (!players->setNowPlayingPlayer(object, &error))
                qCWarning(lcNowPlayingSimulator).noquote() << "SetNowPlaying: the player links refused it:" << error;
        }
        NowPlayingSimulator::pushPlayersToHelper(simulatedPlayers());
        return {};
    });
    control.addMethod("SetSleeping", "b", "", {"sleeping"}, [](const QVariantList& args) -> QVariantList {
        auto* events = simulatedService<SimulatedSessionEvents, SessionEvents>("SetSleeping");
        if (!events) return {};
        events->setSleeping(args.value(0).toBool());
        return {};
    });
    control.addMethod("SetSessionActive", "b", "", {"active"}, [](const QVariantList& args) -> QVariantList {
        auto* events = simulatedService<SimulatedSessionEvents, SessionEvents>("SetSessionActive");
        if (!events) return {};
        events->setSessionActive(args.value(0).toBool());
        return {};
    });
    control.addMethod("ActivateApplication", "s", "", {"bundleIdentifier"}, [](const QVariantList& args) -> QVariantList {
        auto* workspace = simulatedService<SimulatedWorkspace, Workspace>("ActivateApplication");
        if (!workspace) return {};
        const QString id = args.value(0).toString();
        if (id.isEmpty()) {
            workspace->activate(std::nullopt);
            return {};
        }
        if (id == QLatin1String("com.pruvelkaston.Orvane")) {
            workspace->activate(RunningApplication{QCoreApplication::applicationPid(), id,
                                                   QCoreApplication::applicationFilePath(),
                                                   QCoreApplication::applicationName()});
            return {};
        }
        for (const RunningApplication& app : workspace->runningApplications()) {
            if (app.bundleIdentifier && AppIdentities::fromLinux(*app.bundleIdentifier) == AppIdentities::fromLinux(id)) {
                workspace->activate(app);
                return {};
            }
        }
        SimulatorControl::fail(QStringLiteral("ActivateApplication: not running: ") + id);
        return {};
    });
    // Every change of the list reaches the helper, so both programs see the same players.
    if (SimulatedPlayers* players = simulatedPlayerLinks())
        QObject::connect(players, &SimulatedPlayers::playersChanged, [] {
            NowPlayingSimulator::pushPlayersToHelper(simulatedPlayers());
        });
    // A helper that (re)starts knows no players: it gets the list again.
    QObject::connect(XPCManager::shared().connection(), &HelperLink::ownerChanged, [] {
        NowPlayingSimulator::pushPlayersToHelper(simulatedPlayers());
    });
    control.addStateProvider("nowPlaying", [] { return QJsonValue(nowPlayingState()); });
    control.addStateProvider("helper", [] {
        XPCManager& xpc = XPCManager::shared();
        HelperLink* link = xpc.connection();
        return QJsonValue(QJsonObject{
            {"ownerVerified", link && link->isOwnerVerified()},
            {"observing", xpc.isNowPlayingObservationEnabled()},
            {"requests", QJsonArray::fromStringList(link ? link->requests() : QStringList())},
        });
    });
}
