#pragma once

#include <QJsonArray>

// The simulator control's SetSystemVersion and its State key "mediaPlayers".
void installMediaPlayerSimulator();

namespace MediaPlayerSimulator {
// One entry per media player on screen.
QJsonArray mediaPlayersState();
}
