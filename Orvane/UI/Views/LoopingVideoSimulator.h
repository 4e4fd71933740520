#pragma once

// The simulator control's State key "loopingVideos" and HoldLoopingVideoRelease.
void installLoopingVideoSimulator();
