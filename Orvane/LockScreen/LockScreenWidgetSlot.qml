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

    // A change moves the row's layout with the row's spring when one of the
    // row's keys changed, else with the slot's; the widget's content moves
    // with the slot's spring when one of its keys changed, else with the row's.
    // A change that moves no key is not animated.
    function isMotion(m) { return m !== undefined && m !== null && m.kind !== undefined && m.kind !== "none" }
    readonly property var rowMotion: model ? model.widgetMotions.row : undefined
    readonly property var ownMotion: model ? model.widgetMotions[kind] : undefined
    readonly property var layoutMotion: isMotion(rowMotion) ? rowMotion : isMotion(ownMotion) ? ownMotion : Motion.none()
    readonly property var contentMotion: isMotion(ownMotion) ? ownMotion : isMotion(rowMotion) ? rowMotion : Motion.none()

    ModelAnimation on width { to: widget.implicitWidth; animation: slot.layoutMotion }

    KeyedTransition {
        id: widget
        objectName: "widget-" + slot.kind
        height: slot.height
        width: implicitWidth
        anchors.centerIn: parent
        key: slot.identity
        animation: slot.contentMotion
        transition: Transitions.blurReplace(true)
        delegate: LockScreenWidget {
            property var key
            kind: slot.kind
            content: slot.content
            motion: slot.contentMotion
        }
    }
}
