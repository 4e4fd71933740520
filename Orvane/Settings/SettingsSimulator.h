#pragma once

// Registers the settings methods of the simulator control (ReadSetting,
// WriteSetting, ReadStoredValue, WriteStoredValue) and the State key "isFirstLaunch".
void installSettingsSimulator();
