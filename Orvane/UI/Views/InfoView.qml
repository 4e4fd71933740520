import QtQuick
import QtQuick.Templates as T
import Orvane

// The small information button: a symbol (or an asset image) in the secondary
// style that opens a popover with a text, a custom view, or both. In click mode
// a click opens and closes it; in hover mode it opens once the pointer has
// rested 0.25 s on the icon, closes when the pointer leaves, and ignores clicks.
// An owner may drive it through `isPresented` (undefined: the button keeps its
// own state). The popover stays inside the window: above the icon, or below it
// when there is no room above.
//   InfoView { description: "settings.info.haptics"; size: 13; padding: 10; hasHover: true }
Item {
    id: root
    property string description            // a string key; empty: no text
    property Component view                 // custom content below the text
    // The custom content follows the window's appearance (else it is drawn for a dark plate).
    property bool followsAppearance: false
    property string symbol: "info.circle"
    property string symbolWeight: "regular"
    property string image                   // an asset image name; replaces the symbol
    property real size: 13
    property real padding: 10
    property bool isEnabled: true
    property bool hasHover: false
    property var isPresented                // undefined: absent
    property bool isShowingDescription: false
    property bool isHovering: false

    readonly property bool ownerPresents: isPresented !== undefined && isPresented !== null
    readonly property bool isDescriptionShown: ownerPresents ? isPresented : isShowingDescription
    readonly property real horizontalPadding: padding === 0 ? 0 : padding + 2
    readonly property alias popover: popover
    readonly property alias hoverDelay: hoverDelay

    function setDescriptionShown(shown) {
        if (ownerPresents) isPresented = shown
        else isShowingDescription = shown
    }
    function toggleDescription() { setDescriptionShown(!isDescriptionShown) }
    function handleHover(entering) {
        if (!isEnabled || !hasHover) return
        isHovering = entering
        if (entering) {
            hoverDelay.start(0.25)
        } else {
            hoverDelay.cancel()
            setDescriptionShown(false)
        }
    }

    implicitWidth: icon.width + 12
    implicitHeight: icon.height

    ScheduledAction {
        id: hoverDelay
        onFired: root.setDescriptionShown(true)
    }
    Component.onDestruction: hoverDelay.cancel()

    WindowBackgroundDragExclusion { anchors.fill: parent; z: -1 }

    Item {
        id: icon
        objectName: "icon"
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        width: root.image.length > 0 ? root.size + 1 + 3 : root.size
        height: root.image.length > 0 ? root.size + 1 + 4 : root.size
        opacity: root.isEnabled ? 0.75 : 0.5
        readonly property color tint: root.isEnabled && (root.isHovering || root.isDescriptionShown)
                                      ? ColorPalette.primary : ColorPalette.secondary
        property color shownTint
        ModelAnimation on shownTint { to: icon.tint; animation: Motion.easeOut(0.1) }

        SymbolImage {
            anchors.centerIn: parent
            visible: root.image.length === 0
            name: visible ? root.symbol : ""
            pointSize: root.size
            weight: root.symbolWeight
            color: icon.shownTint
        }
        Image {
            anchors.centerIn: parent
            visible: root.image.length > 0
            width: root.size + 1
            height: root.size + 1
            fillMode: Image.PreserveAspectFit
            source: visible ? SymbolRectangleMetrics.assetImageUrl(root.image) : ""
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onEntered: root.handleHover(true)
            onExited: root.handleHover(false)
            onClicked: if (root.isEnabled && !root.hasHover) root.toggleDescription()
        }
    }

    function followShownState() {
        if (isDescriptionShown) popover.open()
        else popover.close()
    }
    onIsDescriptionShownChanged: followShownState()
    // An owner may hand in a shown state from the start.
    Component.onCompleted: if (isDescriptionShown) followShownState()

    T.Popup {
        id: popover
        objectName: "popover"
        readonly property real gap: 6
        // Decided each time it opens, from where the icon stands in its window then.
        property bool fitsAbove: true
        onAboutToShow: fitsAbove = icon.mapToItem(null, 0, 0).y - implicitHeight - gap >= 0
        x: icon.x + icon.width / 2 - width / 2
        y: fitsAbove ? icon.y - implicitHeight - gap : icon.y + icon.height + gap
        implicitWidth: contentItem.implicitWidth
        implicitHeight: contentItem.implicitHeight
        padding: 0
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
        // Dismissed by the window (a click outside): the shown state goes back to closed.
        onClosed: if (root.isDescriptionShown) root.setDescriptionShown(false)
        // A card drawn in the window's appearance sits on an opaque plate of that
        // appearance, so the rows beneath never show through it.
        readonly property bool holdsView: root.view !== null && root.followsAppearance
        readonly property color viewFill: Materials.fillFor(Materials.Popover, 1, true, ColorPalette.dark)
        background: RoundedShape {
            radius: 8
            fillColor: popover.holdsView ? Qt.rgba(popover.viewFill.r, popover.viewFill.g, popover.viewFill.b, 1)
                                         : Materials.fill(Materials.Popover, 1, true)
            strokeWidth: 1
            strokeColor: popover.holdsView && !ColorPalette.dark ? Qt.rgba(0, 0, 0, 0.1) : Qt.rgba(1, 1, 1, 0.1)
        }
        contentItem: Column {
            Text {
                objectName: "descriptionText"
                visible: root.description.length > 0
                text: visible ? qsTrId(root.description) : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                lineHeightMode: Text.FixedHeight
                lineHeight: fontInfo.pixelSize * 1.2 + 1.5
                color: "white"
                topPadding: root.padding
                bottomPadding: root.padding
                leftPadding: root.horizontalPadding
                rightPadding: root.horizontalPadding
            }
            Item {
                objectName: "customView"
                visible: root.view !== null
                implicitWidth: customLoader.implicitWidth + 2 * root.horizontalPadding
                implicitHeight: customLoader.implicitHeight + 2 * root.padding
                width: implicitWidth
                height: implicitHeight
                Loader {
                    id: customLoader
                    x: root.horizontalPadding
                    y: root.padding
                    sourceComponent: root.view
                }
            }
        }
    }
}
