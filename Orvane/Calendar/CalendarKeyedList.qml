import QtQuick
import Orvane

// The rows of a keyed list, stacked: a row whose key arrives runs the
// insertion of `transition`, one whose key leaves runs its removal before it
// goes. Rows present when the list is first drawn simply appear.
ListView {
    id: list

    property var transition: Transitions.identity()
    property var motion: Motion.spring(0.4, 1.0)
    // Made once per row; it gets `row` (the item map) and `rowKey`.
    property Component rowDelegate

    interactive: false
    boundsBehavior: Flickable.StopAtBounds
    height: contentHeight
    implicitHeight: contentHeight
    visible: count > 0
    property bool ready: false
    Component.onCompleted: ready = true

    delegate: EffectLayer {
        id: layer
        required property var item
        required property string key
        width: list.width
        height: loader.item ? loader.item.implicitHeight : 0

        function leave() {
            const removal = list.transition.removal
            place(removal.from)
            moveTo(removal.to, list.motion)
        }

        Loader {
            id: loader
            width: parent.width
            sourceComponent: list.rowDelegate
            onLoaded: {
                item.width = Qt.binding(function() { return loader.width })
                item.row = Qt.binding(function() { return layer.item })
                item.rowKey = Qt.binding(function() { return layer.key })
            }
        }
        Component.onCompleted: {
            if (!list.ready) return
            const insertion = list.transition.insertion
            place(insertion.from)
            moveTo(insertion.to, list.motion)
        }
    }
    remove: Transition {
        id: removal
        SequentialAnimation {
            ScriptAction { script: removal.ViewTransition.item.leave() }
            PauseAnimation { duration: 450 }
        }
    }
}
