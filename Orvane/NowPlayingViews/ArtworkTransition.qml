import QtQuick
import Orvane

// Shows the artwork and, when its identity (or the mirroring flag) changes,
// flips it like a card: the old artwork squeezes to a sliver, the new one springs
// open over a black card. A change of `contentRevision` alone, or of the corner
// radius or blend mode, applies in place.
Item {
    id: root
    property var  identity
    property var  contentRevision: 0
    property real cornerRadius: 0
    property bool mirrored: false
    property bool transitionEnabled: true
    property string blendMode: "normal"
    property url  source
    readonly property alias model: flip

    ArtworkFlipModel { id: flip }

    function frameNow() {
        return { source: root.source, identity: root.identity, revision: root.contentRevision,
                 cornerRadius: root.cornerRadius, mirrored: root.mirrored, blendMode: root.blendMode }
    }
    // Several inputs changed in one pass count as one change.
    property bool changePending: false
    function noteChange() {
        if (!completed || changePending) return
        changePending = true
        Qt.callLater(function() { root.changePending = false; flip.handleArtworkChange(frameNow(), root.transitionEnabled) })
    }
    property bool completed: false
    Component.onCompleted: { completed = true; flip.handleArtworkChange(frameNow(), transitionEnabled) }
    onIdentityChanged: noteChange()
    onContentRevisionChanged: noteChange()
    onCornerRadiusChanged: noteChange()
    onMirroredChanged: noteChange()
    onTransitionEnabledChanged: noteChange()
    onBlendModeChanged: noteChange()
    onSourceChanged: noteChange()

    MotionValue { id: outgoingValue; value: 0 }
    MotionValue { id: currentValue; value: 1 }
    MotionValue { id: effectValue; value: 1 }
    Connections {
        target: flip
        function onOutgoingProgressChanged() { outgoingValue.animateTo(flip.outgoingProgress, flip.outgoingMotion) }
        function onCurrentProgressChanged() { currentValue.animateTo(flip.currentProgress, flip.currentMotion) }
        function onCurrentEffectProgressChanged() { effectValue.animateTo(flip.currentEffectProgress, flip.effectMotion) }
    }

    Item {
        id: stack
        anchors.fill: parent
        ArtworkFlipFrame {
            objectName: "outgoing"
            anchors.fill: parent
            visible: flip.hasOutgoing
            frame: flip.outgoingFrame
            progress: outgoingValue.value
            effectProgress: outgoingValue.value
            incoming: false
        }
        Rectangle {
            objectName: "card"
            anchors.fill: parent
            visible: flip.hasOutgoing && flip.hasCurrent
            color: "black"
            radius: flip.currentFrame.cornerRadius !== undefined ? flip.currentFrame.cornerRadius : 0
        }
        ArtworkFlipFrame {
            objectName: "current"
            anchors.fill: parent
            visible: flip.hasCurrent
            frame: flip.currentFrame
            progress: currentValue.value
            effectProgress: effectValue.value
            incoming: true
        }
    }
}
