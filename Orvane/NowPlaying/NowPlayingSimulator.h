#pragma once

#include "Orvane/NowPlaying/SimulatedHelperProxy.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

// The now-playing engine's simulator methods (SetNowPlaying, SetSleeping,
// SetSessionActive, ActivateApplication) and State keys (nowPlaying, helper).
void installNowPlayingSimulator();

namespace NowPlayingSimulator {
// Hands the whole simulated player list to the helper's simulated source
// (its control's SetPlayers); `done` gets an empty text, or why it failed.
void pushPlayersToHelper(const QJsonArray& players, std::function<void(const QString& error)> done = {});
// One SetNowPlaying player as an entry of that list.
QJsonObject helperPlayer(const SimulatedHelperProxy::Player& player);
}
