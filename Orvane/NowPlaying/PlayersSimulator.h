#pragma once

// The player links' simulator methods (SetMprisPlayer, RemoveMprisPlayer,
// MediaCommand, SetAudioCapture) and State keys (players, audioCapture, and
// the player fields of nowPlaying). Installed after the now-playing engine's.
void installPlayersSimulator();
