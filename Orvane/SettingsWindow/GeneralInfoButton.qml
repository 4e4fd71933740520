import QtQuick
import Orvane

// The information button of a General pane row: opens on hover or click, and
// shows a small picture (a symbol, or an asset image drawn as a template)
// beside the row's explanation.
InfoView {
    id: root
    property string textKey
    property string symbolName
    property string imageName
    symbol: "info.circle.fill"
    symbolWeight: "medium"
    size: 13
    padding: 10
    hasHover: true
    // The popover pads its content itself.
    view: Component {
        Row {
            spacing: 4
            Item {
                objectName: "popoverPicture"
                width: 15.5
                height: 15.5
                anchors.verticalCenter: parent.verticalCenter
                SymbolImage {
                    visible: root.symbolName.length > 0
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -1
                    name: root.symbolName
                    pointSize: 13
                    color: "white"
                }
                Image {
                    visible: root.imageName.length > 0
                    anchors.fill: parent
                    anchors.topMargin: -0.5
                    source: visible ? "qrc:/Orvane/Resources/images/" + root.imageName + ".png" : ""
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTrId(root.textKey)
                textFormat: Text.PlainText
                color: "white"
            }
        }
    }
}
