import QtQuick
import Orvane

// A bundled clip, silent and looping, by name: "wifi" plays
// qrc:/Orvane/Resources/videos/wifi.mp4. Only plain names are looked up; any
// other name, or a clip that is missing or does not decode, shows nothing. A
// new name makes a new player; the same name keeps the player and its place.
//   LoopingVideo { name: "airpods"; width: 200; height: 120 }
Item {
    id: root
    property string name
    readonly property url url: LoopingVideoResources.url(name)
    readonly property bool hasVideo: url.toString().length > 0
    readonly property Item player: repeater.count > 0 && repeater.itemAt(0) ? repeater.itemAt(0).item : null

    // The player is loaded by address, so the multimedia types are loaded only
    // once a clip is asked for, not with every view that may show one.
    Repeater {
        id: repeater
        model: root.hasVideo ? [root.url] : []
        delegate: Loader {
            required property var modelData
            width: root.width
            height: root.height
            Component.onCompleted: setSource("LoopingVideoPlayer.qml", { source: modelData })
        }
    }
}
