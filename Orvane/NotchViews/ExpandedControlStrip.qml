import QtQuick
import Orvane

// The player's control strip as drawn into the expanded view's picture of it,
// loaded by address with the first picture.
Item {
    id: stripFrame
    // The NotchExpandedView it is drawn for.
    property var view
    property bool compactMode: false

    MediaControlStrip {
        anchors.fill: parent
        notchController: stripFrame.view ? stripFrame.view.controller : null
        compactMode: stripFrame.compactMode
        hasExpand: true
        blendMode: "normal"
        buttonCornerRadius: 16
        showsControlHoverEffect: true
    }
}
