#include "Orvane/NowPlaying/PlayersSimulator.h"

#include "Orvane/NowPlaying/AudioManager.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Players/Players.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {
QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }
}

void installPlayersSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetMprisPlayer", "s", "", {"player"}, [](const QVariantList& args) -> QVariantList {
        SimulatedPlayers* players = simulatedService<SimulatedPlayers, Players>("SetMprisPlayer");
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
        SimulatedPlayers* players = simulatedService<SimulatedPlayers, Players>("RemoveMprisPlayer");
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
            const double seconds = args.value(1).toDouble();
            if (!std::isfinite(seconds)) {
                SimulatorControl::fail(QStringLiteral("MediaCommand: value: not a finite number of seconds"));
                return {};
            }
            // As the progress slider does at the end of a drag: it spans the track, and
            // nothing while the track's length is not known yet.
            const double length = media.trackDuration();
            media.setSeekerPosition(std::clamp(seconds, 0.0, std::isfinite(length) && length > 0 ? length : 0.0));
            media.seek();
        } else if (command == QLatin1String("openSourceApp")) media.openSourceApp();
        else if (command == QLatin1String("toggleLoved")) media.toggleLoved();
        else if (command == QLatin1String("toggleShuffle")) media.toggleShuffle();
        else if (command == QLatin1String("toggleRepeat")) media.toggleRepeat();
        else SimulatorControl::fail(QStringLiteral("MediaCommand: unknown command: ") + command);
        return {};
    });
    control.addMethod("SetAudioCapture", "s", "", {"capture"}, [](const QVariantList& args) -> QVariantList {
        auto* capture = simulatedService<SimulatedAudioCapture, AudioCapture>("SetAudioCapture");
        if (!capture) return {};
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(args.value(0).toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            SimulatorControl::fail(QStringLiteral("SetAudioCapture: expected a JSON object"));
            return {};
        }
        const QJsonObject o = doc.object();
        static const QHash<QString, AudioCapture::Permission> permissions{
            {"notDetermined", AudioCapture::Permission::notDetermined},
            {"denied", AudioCapture::Permission::denied},
            {"authorized", AudioCapture::Permission::authorized}};
        if (o.contains("permission") && !permissions.contains(o.value("permission").toString())) {
            SimulatorControl::fail(QStringLiteral("SetAudioCapture: bad field: permission"));
            return {};
        }
        if (o.contains("grants") && !o.value("grants").isBool()) {
            SimulatorControl::fail(QStringLiteral("SetAudioCapture: bad field: grants"));
            return {};
        }
        QList<float> levels;
        if (o.contains("levels")) {
            if (!o.value("levels").isArray()) {
                SimulatorControl::fail(QStringLiteral("SetAudioCapture: bad field: levels"));
                return {};
            }
            const QJsonArray list = o.value("levels").toArray();
            for (int i = 0; i < list.size(); ++i) {
                if (!list.at(i).isDouble() || list.at(i).toDouble() > 0) {
                    SimulatorControl::fail(QStringLiteral("SetAudioCapture: bad field: levels[%1]").arg(i));
                    return {};
                }
                levels.append(float(list.at(i).toDouble()));
            }
        }
        if (o.contains("permission")) capture->setPermission(permissions.value(o.value("permission").toString()));
        if (o.contains("grants")) capture->setGrants(o.value("grants").toBool());
        if (o.contains("levels")) {
            capture->setLevels(levels);
            if (SpectrumAnalyzer* analyzer = AudioManager::shared().analyzer()) analyzer->setLevels(levels);
        }
        AudioManager::shared().refreshAuthorizationStatus();   // read again, as on activation
        return {};
    });
    control.addStateProvider("audioCapture", [] {
        const AudioManager& audio = AudioManager::shared();
        static const char* names[] = {"notDetermined", "denied", "authorized"};
        return QJsonValue(QJsonObject{
            {"status", names[int(audio.authorizationStatus())]},
            {"tapPid", audio.spectrumPID() ? QJsonValue(*audio.spectrumPID()) : QJsonValue()},
            {"owners", audio.ownerCount()}});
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
