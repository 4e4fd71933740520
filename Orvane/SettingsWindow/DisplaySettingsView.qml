import QtQuick

// The Display pane: the brightness HUD.
HudSettingsPane { isVolume: false }
