import QtQuick

// The Sound pane: the volume HUD.
HudSettingsPane { isVolume: true }
