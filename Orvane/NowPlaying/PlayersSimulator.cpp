#include "Orvane/NowPlaying/PlayersSimulator.h"

#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Players/Players.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
SimulatedPlayers* simulatedPlayers(const char* method)
{
    auto* players = dynamic_cast<SimulatedPlayers*>(&Platform::current().get<Players>());
    if (!players) SimulatorControl::fail(QString::fromLatin1(method) + QStringLiteral(" needs ORVANE_PLATFORM=simulated"));
    return players;
}

QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }
}

void installPlayersSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetMprisPlayer", "s", "", {"player"}, [](const QVariantList& args) -> QVariantList {
        SimulatedPlayers* players = simulatedPlayers("SetMprisPlayer");
        if (!players) return {};
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(args.value(0).toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            SimulatorControl::fail(QStringLiteral("SetMprisPlayer: expected a JSON object"));
            return {};
        }
        QString field;
        if (!players->setPlayerFromJson(doc.object(), &field))
            SimulatorControl::fail(QStringLiteral("SetMprisPlayer: bad field: ") + field);
        return {};
    });
    control.addMethod("RemoveMprisPlayer", "s", "", {"busName"}, [](const QVariantList& args) -> QVariantList {
        SimulatedPlayers* players = simulatedPlayers("RemoveMprisPlayer");
        if (!players) return {};
        const QString busName = args.value(0).toString();
        if (!players->player(busName)) {
            SimulatorControl::fail(QStringLiteral("RemoveMprisPlayer: no such player: ") + busName);
            return {};
        }
        players->removePlayer(busName);
        return {};
    });
    control.addMethod("MediaCommand", "sd", "", {"command", "value"}, [](const QVariantList& args) -> QVariantList {
        MediaManager& media = MediaManager::shared();
        const QString command = args.value(0).toString();
        if (command == QLatin1String("playPause")) media.playPause(SettingsStore::shared().get(SettingsKeys::musicApp), media.music(), media.spotify());
        else if (command == QLatin1String("previousTrack")) media.previousTrack();
        else if (command == QLatin1String("nextTrack")) media.nextTrack();
        else if (command == QLatin1String("seek")) {
            // As the progress slider does at the end of a drag.
            media.setSeekerPosition(args.value(1).toDouble());
            media.seek();
        } else if (command == QLatin1String("openSourceApp")) media.openSourceApp();
        else if (command == QLatin1String("toggleLoved")) media.toggleLoved();
        else if (command == QLatin1String("toggleShuffle")) media.toggleShuffle();
        else if (command == QLatin1String("toggleRepeat")) media.toggleRepeat();
        else SimulatorControl::fail(QStringLiteral("MediaCommand: unknown command: ") + command);
        return {};
    });
    control.addStateProvider("players", [] {
        QJsonObject players;
        for (const PlayerLink* link : Platform::current().get<Players>().links())
            players.insert(link->busName(), QJsonObject{{"owner", link->owner()},
                                                        {"calls", QJsonArray::fromStringList(link->calls())}});
        return QJsonValue(players);
    });
    // The player fields join the now-playing model's State.
    auto base = control.stateProvider("nowPlaying");
    control.addStateProvider("nowPlaying", [base] {
        QJsonObject state = base ? base().toObject() : QJsonObject();
        const MediaManager& m = MediaManager::shared();
        state.insert("trackUri", optionalText(m.trackUri()));
        state.insert("seekerPosition", m.seekerPosition());
        state.insert("isSeeking", m.isSeeking());
        state.insert("isLoved", m.isLoved());
        state.insert("isShuffled", m.isShuffled());
        state.insert("isRepeating", m.isRepeating());
        state.insert("isRepeatingOne", m.isRepeatingOne());
        return QJsonValue(state);
    });
}
