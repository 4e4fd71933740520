#pragma once

// The now-playing engine's simulator methods (SetNowPlaying, SetSleeping,
// SetSessionActive, ActivateApplication) and State keys (nowPlaying, helper).
void installNowPlayingSimulator();
