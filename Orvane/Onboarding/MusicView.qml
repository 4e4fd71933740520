import QtQuick
import Orvane

// The first page: the music player automation request.
PermissionPageFrame {
    id: view
    property QtObject controller
    glowColor: ColorPalette.accent
    descriptionKey: "onboarding.music.permissionDescription"
    badge: Component { StoneBadge {} }
    row: Component {
        AppRow {
            apps: [
                { "symbol": "music.note", "color": "OrvaneRoseColor", "name": qsTrId("settings.nowPlaying.musicApp.music") },
                { "symbol": "music", "color": "OrvaneGreenColor", "name": qsTrId("settings.nowPlaying.musicApp.spotify") },
                { "symbol": "play.circle.fill", "color": "OrvaneSlateColor", "name": qsTrId("settings.nowPlaying.musicApp.system") }
            ]
        }
    }
    onContinueClicked: controller.continueAction()
}
