import QtQuick
import Orvane

// The rows of a keyed list, stacked (or side by side): a row whose key arrives
// runs the insertion of its transition, one whose key leaves runs its removal
// before it goes, and the rows that stay slide to their new places with the
// list's motion. Rows present when the list is first drawn simply appear.
Item {
    id: list

    property var transition: Transitions.identity()
    // A row's own transition, given its item map; by default the list's.
    property var transitionOf: null
    property var motion: Motion.spring(0.4, 1.0)
    // Made once per row; it gets `row` (the item map) and `rowKey`.
    property Component rowDelegate
    property alias model: view.model
    property alias spacing: view.spacing
    property alias orientation: view.orientation
    readonly property alias count: view.count
    // The height of a horizontal list: its tallest row.
    property real rowHeight: 0

    readonly property bool vertical: view.orientation === ListView.Vertical

    // The list takes the room of its rows, but the view inside stays far larger: a
    // view that shrinks with its rows drops a leaving row at once instead of letting
    // it run its removal. The room follows the rows with the list's motion, so what
    // comes after the list moves with them; a list that had no room takes it at once.
    property real laidLength: 0
    ModelAnimation on laidLength { id: aLaidLength }
    readonly property real contentLength: vertical ? view.contentHeight : view.contentWidth
    onContentLengthChanged: {
        if (!ready || laidLength <= 0 || contentLength <= 0 && count > 0) aLaidLength.snapTo(contentLength)
        else aLaidLength.animateTo(contentLength, motion)
    }
    implicitHeight: vertical ? laidLength : rowHeight
    implicitWidth: vertical ? 0 : laidLength
    height: implicitHeight
    width: implicitWidth
    // Rows still running their removal.
    property int leavingRows: 0
    visible: count > 0 || leavingRows > 0
    property bool ready: false
    Component.onCompleted: {
        aLaidLength.snapTo(contentLength)
        ready = true
    }

    function transitionFor(item) {
        return list.transitionOf ? list.transitionOf(item) : list.transition
    }

    ListView {
        id: view
        width: list.vertical ? list.width : 4096
        height: list.vertical ? 4096 : list.rowHeight
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        // Every row is made at once and kept: a row made late would run its insertion again.
        cacheBuffer: 4096

        delegate: Item {
            id: slot
            required property var item
            required property string key
            // What the row shows: kept while it leaves, when the model no longer holds it.
            property var shownItem: null
            onItemChanged: if (item !== undefined && item !== null) shownItem = item
            width: list.vertical ? list.width : layer.width
            height: layer.height

            // A row that the list moves keeps its drawn place, then slides from there.
            property real slideX: 0
            property real slideY: 0
            ModelAnimation on slideX { id: aSlideX }
            ModelAnimation on slideY { id: aSlideY }
            property bool placed: false
            property real lastX: 0
            property real lastY: 0
            function moved() {
                if (placed && list.ready) {
                    aSlideX.snapTo(slideX + lastX - x)
                    aSlideY.snapTo(slideY + lastY - y)
                    aSlideX.animateTo(0, list.motion)
                    aSlideY.animateTo(0, list.motion)
                }
                lastX = x
                lastY = y
            }
            onXChanged: moved()
            onYChanged: moved()

            property bool leaving: false
            Component.onDestruction: if (leaving && list) list.leavingRows -= 1
            function leave() {
                leaving = true
                list.leavingRows += 1
                const removal = list.transitionFor(slot.shownItem).removal
                layer.place(removal.from)
                layer.moveTo(removal.to, list.motion)
            }

            EffectLayer {
                id: layer
                x: slot.slideX
                y: slot.slideY
                width: list.vertical ? list.width : (loader.item ? loader.item.implicitWidth : 0)
                height: loader.item ? loader.item.implicitHeight : 0

                Loader {
                    id: loader
                    width: parent.width
                    onLoaded: {
                        if (list.vertical) item.width = Qt.binding(function() { return loader.width })
                        item.row = Qt.binding(function() { return slot.shownItem })
                        item.rowKey = Qt.binding(function() { return slot.key })
                    }
                }
            }
            Component.onCompleted: {
                shownItem = item
                loader.sourceComponent = list.rowDelegate
                lastX = x
                lastY = y
                Qt.callLater(function() {
                    if (!slot) return
                    slot.placed = true
                    slot.lastX = slot.x
                    slot.lastY = slot.y
                })
                if (!list.ready) return
                const insertion = list.transitionFor(slot.shownItem).insertion
                layer.place(insertion.from)
                layer.moveTo(insertion.to, list.motion)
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
}
