#pragma once

// Registers the settings window's simulator methods (OpenSettings,
// SelectSettingsTab) and the State key "settings".
void installSettingsWindowSimulator();
