import QtQuick
import QtQuick.Templates as T
import Orvane

// A row of equally wide segments for choosing one value. Elements are plain
// values, or the maps of SettingsPickerData.pickerData ({value, title,
// isEnabled, isVisible, detail}), whose capabilities the picker follows: hidden
// ones get no column, disabled ones are dimmed and take no clicks, and a
// disabled one with a detail text explains itself in a popover (after 0.25 s of
// hover, or on a click). The picker draws its own selection and tells the
// owner through `edited`; a change of `selectedItem` from outside moves the ring.
//   SegmentedPicker { elements: SettingsPickerData.pickerData("HUDSpeed"); selectedItem: Settings.volumeSpeed
//                     titled: true; content: Component { SymbolImage { name: "hare" } }
//                     onEdited: v => Settings.volumeSpeed = v }
Item {
    id: root

    readonly property real spacing: 4
    readonly property real innerPadding: 3.5
    property var elements: []
    property var selectedItem
    property bool showsSelectionHighlight: true
    // Segment content and background: components with the required property
    // `element` (content) or `context` (background, see `contextFor`).
    property Component content
    property Component background
    // Captions: a function from element to text (undefined: none); `titled`
    // takes the elements' titles instead.
    property var textProvider
    property bool titled: false
    property bool windowIsKey: Window.active
    readonly property bool atLeast26: StyleRules.isAtLeast26()
    readonly property real cornerRadius: ControlRules.segmentCornerRadius(atLeast26)

    readonly property var shownElements: (elements || []).filter(e => !(isData(e) && e.isVisible === false))
    property var internalSelection: selectedItem
    property int disabledPopoverColumn: -1
    readonly property alias hoverTimer: hoverTimer
    readonly property alias segments: repeater

    signal edited(var value)

    function isData(e) { return e !== null && typeof e === "object" && e.value !== undefined && e.isEnabled !== undefined }
    function valueOf(e) { return isData(e) ? e.value : e }
    function isDisabled(e) { return isData(e) && e.isEnabled === false }
    function detailOf(e) { return isData(e) && e.detail !== undefined && e.detail !== null ? String(e.detail) : "" }
    function captionOf(e) {
        if (titled) return isData(e) ? e.title : undefined
        return textProvider ? textProvider(e) : undefined
    }
    function contextFor(e, selected) {
        return { element: e, isActive: selected, isDisabled: isDisabled(e), isWindowFocused: windowIsKey,
                 cornerRadius: cornerRadius, innerCornerRadius: cornerRadius - 0.5 }
    }

    // Selection follows both ways; writing the same value back stops there.
    onInternalSelectionChanged: {
        if (!ControlRules.sameValue(internalSelection, selectedItem)) root.edited(internalSelection)
        disabledPopoverColumn = -1
    }
    onSelectedItemChanged: {
        if (!ControlRules.sameValue(internalSelection, selectedItem)) internalSelection = selectedItem
        disabledPopoverColumn = -1
    }

    // On show and on every change of the elements: a selection that is not
    // among them moves to the first enabled element (else the first).
    function checkSelection() {
        const list = shownElements
        const index = ControlRules.selectionCheckIndex(list.map(valueOf), list.map(isDisabled), internalSelection)
        if (index < 0) return
        internalSelection = valueOf(list[index])
    }
    onShownElementsChanged: if (completed) checkSelection()
    property bool completed: false
    Component.onCompleted: { completed = true; checkSelection() }
    Component.onDestruction: hoverTimer.cancel()
    onVisibleChanged: if (!visible) hoverTimer.cancel()

    ScheduledAction {
        id: hoverTimer
        property int column: -1
        onFired: root.disabledPopoverColumn = column
    }

    implicitWidth: Math.max(1, shownElements.length) * 80
    implicitHeight: Math.max(34, row.implicitHeight)

    Row {
        id: row
        width: root.width
        spacing: root.spacing
        Repeater {
            id: repeater
            model: root.shownElements.length
            delegate: Column {
                id: column
                required property int index
                readonly property var element: root.shownElements[index]
                readonly property bool selected: ControlRules.sameValue(root.valueOf(element), root.internalSelection)
                readonly property bool disabled: root.isDisabled(element)
                readonly property string detail: root.detailOf(element)
                readonly property bool detailSegment: disabled && detail.length > 0
                readonly property var caption: root.captionOf(element)
                readonly property alias ring: ring
                readonly property alias button: button
                readonly property alias popover: popover
                readonly property bool hitTestable: ControlRules.segmentHitTestable(selected, disabled, detail.length > 0)
                width: (root.width - root.spacing * (root.shownElements.length - 1)) / Math.max(1, root.shownElements.length)
                spacing: 4
                opacity: disabled ? 0.5 : 1

                Item {
                    id: cell
                    width: parent.width
                    height: Math.max(34, button.implicitHeight) + 2 * root.innerPadding

                    SegmentedButtonStyle {
                        id: button
                        objectName: "segment"
                        x: root.innerPadding
                        y: root.innerPadding
                        width: cell.width - 2 * root.innerPadding
                        height: cell.height - 2 * root.innerPadding
                        cornerRadius: 9
                        showsSelectionHighlight: root.showsSelectionHighlight
                        segmentedButtonIsSelected: column.selected
                        segmentedButtonShowsPressedState: !column.disabled
                        windowIsKey: root.windowIsKey
                        hoverEnabled: column.detailSegment
                        contentItem: Item {
                            Loader {
                                anchors.fill: parent
                                active: root.background !== null && root.background !== undefined
                                sourceComponent: root.background
                                onLoaded: item.context = Qt.binding(() => root.contextFor(column.element, column.selected))
                            }
                            Loader {
                                anchors.centerIn: parent
                                active: root.content !== null && root.content !== undefined
                                sourceComponent: root.content
                                onLoaded: item.element = Qt.binding(() => column.element)
                                opacity: column.disabled ? 0.6 : 1
                            }
                        }
                        onClicked: {
                            if (!column.disabled) root.internalSelection = root.valueOf(column.element)
                            else if (column.detailSegment) root.disabledPopoverColumn = column.index
                        }
                        onHoveredChanged: {
                            if (!column.detailSegment) return
                            hoverTimer.cancel()
                            if (hovered) {
                                hoverTimer.column = column.index
                                hoverTimer.start(0.25)
                            } else if (root.disabledPopoverColumn === column.index) {
                                root.disabledPopoverColumn = -1
                            }
                        }

                        T.Popup {
                            id: popover
                            objectName: "detailPopover"
                            y: -implicitHeight - 6
                            x: (button.width - implicitWidth) / 2
                            visible: root.disabledPopoverColumn === column.index
                            closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
                            onClosed: if (root.disabledPopoverColumn === column.index) root.disabledPopoverColumn = -1
                            padding: 0
                            background: RoundedShape {
                                radius: 8
                                fillColor: Materials.fill(Materials.Popover, 1, true)
                                strokeWidth: 1
                                strokeColor: Qt.rgba(1, 1, 1, 0.1)
                            }
                            contentItem: Text {
                                text: column.detail
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                lineHeight: 1.5
                                color: ColorPalette.primary
                                topPadding: 10
                                bottomPadding: 10
                                leftPadding: 12
                                rightPadding: 12
                            }
                        }
                    }
                    // A segment that takes no clicks: the selected one (unless it
                    // explains itself) and a disabled one without a detail text.
                    MouseArea {
                        objectName: "clickBlocker"
                        anchors.fill: button
                        enabled: !ControlRules.segmentHitTestable(column.selected, column.disabled, column.detail.length > 0)
                    }
                    Rectangle {
                        id: ring
                        objectName: "ring"
                        anchors.fill: parent
                        color: "transparent"
                        radius: root.innerPadding + root.cornerRadius + 0.5
                        border.width: column.selected ? 3 : 0.5
                        border.color: root.windowIsKey ? ColorPalette.accent : ColorPalette.tertiary
                        property real shown: column.selected ? 1 : 0
                        ModelAnimation on shown { to: column.selected ? 1 : 0; animation: Motion.spring(0.2, 1.0) }
                        opacity: shown
                    }
                }
                Text {
                    objectName: "caption"
                    visible: column.caption !== undefined && column.caption !== null
                    width: parent.width
                    text: visible ? String(column.caption) : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 13
                    font.weight: column.selected ? Font.DemiBold : Font.Normal
                    color: column.selected ? ColorPalette.primary : ColorPalette.secondary
                    bottomPadding: 2
                }
            }
        }
    }
}
