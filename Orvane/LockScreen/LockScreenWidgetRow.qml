import QtQuick
import Orvane

// The lock screen's top row: one slot per widget kind, in the user's order.
// Everything inside is white. A slot's width follows its widget, so the row
// closes up as widgets come and go.
Row {
    id: row
    property LockViewModel model

    spacing: 0

    Repeater {
        model: row.model ? row.model.widgetOrder : []
        delegate: LockScreenWidgetSlot {
            required property string modelData
            kind: modelData
            model: row.model
            height: row.height
        }
    }
}
