import QtQuick

// The mute slash drawn across a speaker: a light-grey capsule on a black one that
// separates it from the glyph below. Shared by the notch preview and the volume HUD.
Item {
    implicitWidth: 18.5
    implicitHeight: 2.4
    Rectangle {
        width: 18.5; height: 2.4; radius: 1.2
        color: "black"
        border.width: 1
        border.color: "black"
    }
    Rectangle {
        width: 17.5; height: 1.4; radius: 0.7
        color: "#d3d3d3"
    }
}
