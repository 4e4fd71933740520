#pragma once

// Registers the simulator's SetWallpaper and the "wallpaper" State key.
void installWallpaperSimulator();
