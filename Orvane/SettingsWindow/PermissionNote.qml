import QtQuick
import Orvane

// What stands in the accessory place of a row whose feature needs a permission:
// while it is missing, a raised hand whose popover holds the permission card
// (shown while `presented`); once granted, the information icon naming the
// permission when the feature is on, or nothing.
//   PermissionNote { granted: ...; presented: pane.isShowingAudioPermission
//                    onPresentedEdited: v => pane.isShowingAudioPermission = v; card: Component { PermissionCard {} } }
Item {
    id: root
    property bool granted: false
    property bool hasGrantedForm: false
    property bool grantedFormSetting: false
    property string grantedSymbol
    property string grantedDescription
    property bool presented: false
    property Component card

    // The forms, as PaneRules.note gives them.
    readonly property int noForm: 0
    readonly property int missingForm: 1
    readonly property int grantedForm: 2
    readonly property int form: PaneRules.note(granted, hasGrantedForm, grantedFormSetting)
    readonly property alias info: loader.item

    signal presentedEdited(bool value)

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    visible: form !== noForm

    Loader {
        id: loader
        sourceComponent: root.form === root.missingForm ? missingNote
                       : root.form === root.grantedForm ? grantedNote : null
    }
    Component {
        id: missingNote
        InfoView {
            id: missing
            objectName: "permissionNote"
            view: root.card
            followsAppearance: true
            symbol: "hand.raised.slash.fill"
            symbolWeight: "medium"
            size: 14.5
            padding: 0
            hasHover: false
            // The card stays inside the window, shifted from under the icon where it must.
            Component.onCompleted: popover.margins = 8
            // The icon and the popover's closing write the pane's flag; the flag's
            // own changes come back through the binding below.
            onIsPresentedChanged: if (isPresented !== root.presented) root.presentedEdited(isPresented)
            Binding on isPresented { value: root.presented }
        }
    }
    Component {
        id: grantedNote
        InfoView {
            objectName: "grantedNote"
            description: root.grantedDescription
            symbol: root.grantedSymbol
            symbolWeight: "medium"
            size: 13
            padding: 10
            hasHover: true
        }
    }
}
