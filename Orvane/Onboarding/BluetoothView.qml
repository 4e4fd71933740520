import QtQuick
import Qt5Compat.GraphicalEffects
import Orvane

// The fourth page: Bluetooth access, with three headphones on small screens;
// the third cycles through its colours every 3 s.
PermissionPageFrame {
    id: view
    property QtObject controller
    property BluetoothViewModel page
    readonly property real containerRadius: atLeast26 ? 11.5 : 10
    readonly property real screenRadius: atLeast26 ? 11 : 9
    readonly property var carouselLayers: ["airpods-max-midnight", "airpods-max-starlight", "airpods-max-orange",
                                           "airpods-max-purple", "airpods-max-blue"]

    glowColor: ColorPalette.accent
    descriptionKey: "onboarding.bluetooth.permissionDescription"
    badge: Component {
        SymbolRectangle {
            name: "dot.radiowaves.left.and.right"
            internalSystemName: "bluetooth"
            color: ColorPalette.color("OrvaneSkyDarkColor")
            highlightColor: "transparent"
            symbolColor: "white"
            size: 23
            imageScale: SymbolRectangleMetrics.Small
            symbolWeight: "medium"
            radiusMultiplier: StyleRules.isAtLeast26() ? 0.26875 : 0.25
        }
    }
    row: Component {
        Row {
            leftPadding: 12
            rightPadding: 12
            bottomPadding: 4
            DeviceCell { name: "AirPods"; screen: Component { DeviceScreen { clip: "airpods-3" } } }
            Separator {}
            DeviceCell { name: "AirPods Pro"; screen: Component { DeviceScreen { clip: "airpods-pro" } } }
            Separator {}
            DeviceCell {
                name: "AirPods Max"
                screen: Component {
                    Item {
                        width: 50
                        height: 45.5
                        Repeater {
                            model: view.carouselLayers
                            delegate: DeviceScreen {
                                required property int index
                                required property string modelData
                                clip: modelData
                                readonly property bool shown: index === 0 || (view.page && view.page.currentIndex >= index)
                                ModelAnimation on opacity { to: shown ? 1 : 0; animation: Motion.spring(1.2, 1.0) }
                                // A colour not shown yet (or faded out) draws nothing: its clip
                                // pauses and it takes no layer until it fades in.
                                visible: opacity > 0
                                layer.enabled: index > 0 && opacity > 0 && opacity < 1
                                layer.effect: FastBlur { radius: (1 - opacity) * 2 }
                            }
                        }
                    }
                }
            }
        }
    }
    onContinueClicked: if (page) page.continueAction()
    Component.onCompleted: if (page) page.startCarousel()
    Component.onDestruction: if (page) page.stopCarousel()

    component Separator: Item {
        width: 57
        height: 70
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 1
            height: parent.height
            color: ColorPalette.primary
            opacity: 0.075
        }
    }
    component DeviceCell: Column {
        property string name
        property Component screen
        width: 60
        spacing: 6
        Container {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 2
            width: 52
            height: 47.5
            cornerRadius: view.atLeast26 ? 7.5 : 10
            innerPadding: 0
            Item {
                width: 52
                height: 47.5
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 1
                    radius: view.screenRadius
                    color: "black"
                }
                Loader { anchors.centerIn: parent; sourceComponent: screen }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: name
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: ColorPalette.primary
        }
    }
}
