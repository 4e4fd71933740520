import QtQuick
import Orvane

// One widget kind of the top row. The widget comes and goes with a blur
// replacement; its content changes in place.
Item {
    id: slot
    property string kind
    property LockViewModel model

    readonly property var content: !model ? ({ shown: false })
        : kind === "battery" ? model.battery
        : kind === "connectivity" ? model.connectivity
        : kind === "focus" ? model.focus
        : kind === "calendar" ? model.calendar
        : kind === "weather" ? model.weather
        : ({ shown: false })
    // The Focus widget is replaced whole when the mode changes.
    readonly property var identity: content.shown !== true ? null
        : kind === "focus" ? "focus|" + (content.identity || "")
        : kind

    objectName: "slot-" + kind
    clip: false

    ModelAnimation on width { to: widget.implicitWidth; animation: Motion.spring(0.2, 1.0) }

    KeyedTransition {
        id: widget
        objectName: "widget-" + slot.kind
        height: slot.height
        width: implicitWidth
        anchors.centerIn: parent
        key: slot.identity
        animation: Motion.spring(0.25, 1.0)
        transition: Transitions.blurReplace(true)
        delegate: LockScreenWidget {
            property var key
            kind: slot.kind
            content: slot.content
        }
    }
}
