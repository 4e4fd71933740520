import QtQuick
import Orvane

// A settings row with a drop-down: the title (and a leading accessory) on the
// left, a trailing accessory and the drop-down on the right. The drop-down's
// fields pass through unchanged; a click on the drop-down group of a disabled
// row emits `disabledTapped`.
//   ListDropdown { title: "Display"; menuItems: ControlRules.grouped(sections); selection: Settings.showOnDisplay
//                  label: v => titles[v]; onEdited: v => Settings.showOnDisplay = v }
Item {
    id: root

    enum ViewAlignment { Leading, Trailing }

    property string title
    property Component accessory
    property int alignment: ListDropdown.ViewAlignment.Trailing
    property bool showTitle: true
    property alias menuItems: dropdown.menuItems
    property alias selection: dropdown.selection
    property alias size: dropdown.size
    property alias disabled: dropdown.disabled
    property alias label: dropdown.label
    property alias selectedLabel: dropdown.selectedLabel
    property alias selectedOpacity: dropdown.selectedOpacity
    property alias selectedSymbolSpacing: dropdown.selectedSymbolSpacing
    property alias selectedSymbolSize: dropdown.selectedSymbolSize
    property alias selectedSymbolWeight: dropdown.selectedSymbolWeight
    property alias selectedImageSize: dropdown.selectedImageSize
    property alias menuImageSize: dropdown.menuImageSize
    property alias menuSymbolWeight: dropdown.menuSymbolWeight
    property alias symbol: dropdown.symbol
    property alias image: dropdown.image
    property alias selectedImage: dropdown.selectedImage
    property alias isHeader: dropdown.isHeader
    readonly property alias dropdown: dropdown
    readonly property alias dropdownGroup: dropdownGroup

    signal edited(var value)
    signal hovered(var value)
    signal disabledTapped()

    implicitWidth: (showTitle ? titleGroup.implicitWidth + 8 : 0) + dropdownGroup.implicitWidth
    implicitHeight: Math.max(showTitle ? titleGroup.implicitHeight : 0, dropdownGroup.implicitHeight)

    Row {
        id: titleGroup
        objectName: "titleGroup"
        visible: root.showTitle
        anchors.verticalCenter: parent.verticalCenter
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            color: ColorPalette.primary
        }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: root.showTitle && root.accessory !== null && root.alignment === ListDropdown.ViewAlignment.Leading
            sourceComponent: root.accessory
        }
    }

    Item {
        id: dropdownGroup
        objectName: "dropdownGroup"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: groupRow.implicitWidth
        implicitHeight: groupRow.implicitHeight
        width: root.showTitle ? implicitWidth : root.width
        height: implicitHeight
        MouseArea {
            anchors.fill: parent
            onClicked: if (root.disabled) root.disabledTapped()
        }
        Row {
            id: groupRow
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: root.accessory !== null && root.alignment === ListDropdown.ViewAlignment.Trailing
                sourceComponent: root.accessory
            }
            DropdownPicker {
                id: dropdown
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                availableWidth: Math.max(0, root.width - (root.showTitle ? titleGroup.implicitWidth + 8 : 0)
                                            - (groupRow.children[0].item ? groupRow.children[0].width : 0))
                onEdited: value => root.edited(value)
                onHovered: value => root.hovered(value)
            }
        }
    }
}
