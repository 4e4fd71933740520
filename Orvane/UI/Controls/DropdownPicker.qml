import QtQuick
import Orvane

// A compact drop-down: the current choice (icon and text) and a chevron badge.
// A click anywhere on it opens the native menu of the entries with the current
// one checked and lying over the control; choosing an entry emits `edited` (the
// owner stores it). While the menu is open `hovered` names the option under the
// pointer (undefined for none). Entries are ControlRules.options(values) or
// ControlRules.grouped(groups); the look of each option comes from functions.
//   DropdownPicker { menuItems: ControlRules.options(["a", "b"]); selection: owner.choice
//                    label: v => v.toUpperCase(); onEdited: v => owner.choice = v }
Item {
    id: root

    property var menuItems: []
    property var selection
    property int size: StyleRules.Regular
    property bool disabled: false
    property var label: v => String(v)
    property var selectedLabel            // undefined: `label`
    property var selectedOpacity: v => 1
    property real selectedSymbolSpacing: 6
    property real selectedSymbolSize: 13
    property string selectedSymbolWeight: "regular"
    property real selectedImageSize: 16
    property var menuImageSize            // undefined: `selectedImageSize`
    property string menuSymbolWeight: "regular"
    property var symbol: v => ""          // a symbol name, or empty
    property var image: v => ""           // an image URL, or empty
    property var selectedImage            // undefined: `image`
    property var isHeader: v => false
    // The widest the drop-down may grow; a longer text ends in an ellipsis.
    property real availableWidth: Infinity
    readonly property alias picker: picker
    readonly property alias labelGroup: labelGroup
    readonly property alias chevron: chevron

    signal edited(var value)
    signal hovered(var value)

    readonly property var shownLabel: selectedLabel !== undefined && selectedLabel !== null ? selectedLabel : label
    readonly property var shownImage: selectedImage !== undefined && selectedImage !== null ? selectedImage : image
    readonly property real shownMenuImageSize: menuImageSize !== undefined && menuImageSize !== null ? menuImageSize : selectedImageSize
    readonly property string currentSymbol: selection === undefined ? "" : (symbol(selection) || "")
    readonly property string currentImage: selection === undefined || currentSymbol.length > 0 ? "" : (shownImage(selection) || "")

    implicitWidth: labelGroup.width + content.spacing + chevron.width
    implicitHeight: content.implicitHeight + 4

    NativeMenuPicker {
        id: picker
        disabled: root.disabled
        selection: root.selection
        menuImageSize: root.shownMenuImageSize
        menuSymbolWeight: root.menuSymbolWeight
        entries: (root.menuItems || []).map(entry => entry.separator ? { separator: true } : {
            separator: false,
            value: entry.value,
            label: String(root.label(entry.value)),
            symbol: root.symbol(entry.value) || "",
            imageUrl: String(root.image(entry.value) || ""),
            isHeader: !!root.isHeader(entry.value)
        })
        onChosen: value => root.edited(value)
        onHovered: value => root.hovered(value)
    }

    Row {
        id: content
        y: 2
        spacing: 10
        opacity: root.disabled ? 0.5 : 1

        Row {
            id: labelGroup
            objectName: "labelGroup"
            anchors.verticalCenter: parent.verticalCenter
            spacing: root.selectedSymbolSpacing
            width: (selectedIcon.visible ? selectedIcon.width + spacing : 0) + selectedText.width
            opacity: root.disabled ? 0.5 : root.selectedOpacity(root.selection)
            Item {
                id: selectedIcon
                objectName: "selectedIcon"
                visible: root.currentSymbol.length > 0 || root.currentImage.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: root.currentSymbol.length > 0 ? root.selectedSymbolSize + 2 : root.selectedImageSize
                height: root.currentSymbol.length > 0 ? root.selectedSymbolSize : root.selectedImageSize
                SymbolImage {
                    anchors.centerIn: parent
                    name: root.currentSymbol
                    pointSize: root.selectedSymbolSize
                    weight: root.selectedSymbolWeight
                    color: ColorPalette.primary
                }
                Image {
                    anchors.centerIn: parent
                    visible: root.currentImage.length > 0
                    source: root.currentImage
                }
            }
            Text {
                id: selectedText
                objectName: "selectedText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, root.availableWidth - chevron.width - content.spacing
                                                            - (selectedIcon.visible ? selectedIcon.width + labelGroup.spacing : 0)))
                text: root.selection === undefined ? "" : String(root.shownLabel(root.selection))
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: ColorPalette.primary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Item {
            id: chevron
            objectName: "chevron"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: chevronSymbol.width + 8
            implicitHeight: chevronSymbol.height + 8
            width: implicitWidth
            height: implicitHeight
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "transparent"
                border.width: 1
                border.color: ColorPalette.quaternary
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: ColorPalette.quinary
                opacity: 0.5
            }
            SymbolImage {
                id: chevronSymbol
                anchors.centerIn: parent
                name: "chevron.up.chevron.down"
                pointSize: 9
                weight: "bold"
                color: ColorPalette.secondary
            }
        }
    }

    // The whole drop-down opens the menu; disabled, clicks pass to what lies behind.
    MouseArea {
        anchors.fill: content
        enabled: !root.disabled
        onClicked: picker.popup(labelGroup)
    }
}
