import QtQuick
import Qt5Compat.GraphicalEffects

// The artwork with rounded corners, optionally mirrored, that turns over to the
// next artwork when its identity changes (a change that comes during a turn waits
// for it to finish, then the latest one is shown).
//   ArtworkTransition { identity: digest; source: "image://artwork/<digest>/thumbnail"; cornerRadius: 5 }
Item {
    id: root

    property var identity
    property var contentRevision: 0
    property real cornerRadius: 0
    property bool mirrored: false
    property bool transitionEnabled: true
    property string blendMode: "normal"
    property url source

    // What is drawn now, and the turn's angle about the vertical axis.
    property url shownSource: source
    property var shownIdentity: identity
    property bool flipping: false
    property bool pending: false
    property real angle: 0

    function beginFlip() {
        flipping = true
        pending = false
        flip.restart()
    }
    function finishFlip() {
        flipping = false
        if (pending && identity !== shownIdentity) beginFlip()
        else pending = false
    }

    onIdentityChanged: {
        if (!transitionEnabled) {
            shownIdentity = identity
            shownSource = source
            return
        }
        if (flipping) {
            pending = true
            return
        }
        if (identity !== shownIdentity) beginFlip()
    }
    onSourceChanged: if (!flipping && identity === shownIdentity) shownSource = source

    SequentialAnimation {
        id: flip
        NumberAnimation { target: root; property: "angle"; from: 0; to: 90; duration: 180; easing.type: Easing.InQuad }
        ScriptAction {
            script: {
                root.shownIdentity = root.identity
                root.shownSource = root.source
            }
        }
        NumberAnimation { target: root; property: "angle"; from: -90; to: 0; duration: 180; easing.type: Easing.OutQuad }
        ScriptAction { script: root.finishFlip() }
    }

    Item {
        id: face
        anchors.fill: parent
        transform: [
            Scale { origin.x: face.width / 2; xScale: root.mirrored ? -1 : 1 },
            Rotation { origin.x: face.width / 2; origin.y: face.height / 2; axis { x: 0; y: 1; z: 0 } angle: root.angle }
        ]

        Image {
            id: picture
            anchors.fill: parent
            source: root.shownSource
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            asynchronous: false
            visible: false
        }
        Item {
            id: corners
            anchors.fill: parent
            visible: false
            Rectangle {
                anchors.centerIn: parent
                width: picture.paintedWidth
                height: picture.paintedHeight
                radius: root.cornerRadius
            }
        }
        OpacityMask {
            anchors.fill: parent
            visible: picture.status === Image.Ready
            source: picture
            maskSource: corners
        }
    }
}
