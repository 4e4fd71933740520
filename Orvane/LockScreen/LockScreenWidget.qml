import QtQuick
import Orvane

// One widget of the top row: its symbol and texts, 9 points in from each side.
// Outside texts (Focus names, event titles) are shown as plain text.
Item {
    id: widget
    property string kind
    property var content: ({})

    readonly property real textSize: 16.5
    readonly property color tint: "white"
    // The motion of the change at hand, as the slot chose it.
    property var motion: Motion.spring(0.25, 1.0)
    readonly property var symbolSwap: Transitions.combined(Transitions.scale(0.00001),
        Transitions.modifier({ blur: 4, opacity: 0 }, Transitions.neutral()))

    implicitWidth: items.implicitWidth + 18
    implicitHeight: 22

    Row {
        id: items
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        // Battery: this Mac's symbol, or the bolt while charging, and the time left.
        KeyedTransition {
            visible: widget.kind === "battery"
            width: visible ? 18 : 0
            height: 22
            key: visible ? (widget.content.charging ? "bolt" : "device") : null
            animation: widget.motion
            transition: widget.symbolSwap
            delegate: SymbolImage {
                property var key
                name: widget.content.symbol || ""
                pointSize: widget.content.symbolSize || 16
                weight: "semibold"
                color: widget.tint
            }
        }
        NumericText {
            visible: widget.kind === "battery"
            anchors.verticalCenter: parent.verticalCenter
            text: visible ? (widget.content.text || "") : ""
            font.family: "Inter"
            font.pixelSize: widget.textSize
            font.weight: Font.DemiBold
            color: widget.tint
            animation: Motion.spring(0.5, 1.0)
        }

        // Connectivity and Focus: a symbol by name; calendar: the calendar symbol.
        KeyedTransition {
            visible: widget.kind === "connectivity" || (widget.kind === "focus" && (widget.content.symbol || "") !== "")
            width: visible ? 18 : 0
            height: 22
            key: visible ? widget.content.symbol : null
            animation: widget.motion
            transition: widget.symbolSwap
            delegate: SymbolImage {
                property var key
                name: key || ""
                pointSize: widget.kind === "connectivity" ? 16 : 15
                weight: "bold"
                color: widget.tint
            }
        }
        SymbolImage {
            visible: widget.kind === "calendar"
            anchors.verticalCenter: parent.verticalCenter
            name: visible ? "calendar" : ""
            pointSize: 15
            weight: "semibold"
            color: widget.tint
        }

        // Weather: the condition, sun or rain symbol.
        KeyedTransition {
            visible: widget.kind === "weather" && (widget.content.symbol || "") !== ""
            width: visible ? 17 : 0
            height: 22
            key: visible ? widget.content.symbol : null
            animation: widget.motion
            transition: widget.symbolSwap
            delegate: SymbolImage {
                property var key
                name: key || ""
                pointSize: 15
                weight: "semibold"
                color: widget.tint
            }
        }

        // A number with its unit: headphone battery, temperature, rain chance.
        Row {
            objectName: "numericValue"
            readonly property bool hasValue: (widget.kind === "connectivity" && widget.content.hasLevel === true)
                || (widget.kind === "weather" && (widget.content.content === "conditions" || widget.content.content === "chance"))
            visible: hasValue
            anchors.verticalCenter: parent.verticalCenter
            spacing: widget.kind === "weather" && widget.content.content === "conditions" ? 1 : 2
            NumericText {
                objectName: "numericDigits"
                text: parent.hasValue ? String(widget.kind === "connectivity" ? widget.content.level : widget.content.value) : ""
                font.family: "Inter"
                font.pixelSize: widget.textSize
                font.weight: Font.DemiBold
                color: widget.tint
                animation: Motion.spring(0.5, 1.0)
            }
            Text {
                objectName: "numericUnit"
                text: widget.kind === "connectivity" ? "%" : (widget.content.unit || "")
                textFormat: Text.PlainText
                font.family: "Inter"
                font.pixelSize: widget.textSize
                font.weight: Font.DemiBold
                color: widget.tint
            }
        }

        // Times: the event's start, the next sunrise or sunset.
        NumericText {
            objectName: "timeText"
            visible: widget.kind === "calendar" || (widget.kind === "weather" && widget.content.content === "sun")
            anchors.verticalCenter: parent.verticalCenter
            text: visible ? (widget.kind === "calendar" ? widget.content.time : widget.content.text) || "" : ""
            font.family: "Inter"
            font.pixelSize: widget.textSize
            font.weight: Font.DemiBold
            color: widget.tint
            animation: Motion.spring(0.5, 1.0)
        }

        // Names and lines from outside: the Focus name, the event title, the rain line.
        Text {
            objectName: "label"
            visible: text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: widget.kind === "focus" ? (widget.content.name || "")
                : widget.kind === "calendar" ? (widget.content.title || "")
                : widget.kind === "weather" && widget.content.content === "rain" ? (widget.content.text || "")
                : ""
            textFormat: Text.PlainText
            font.family: "Inter"
            font.pixelSize: widget.textSize
            font.weight: Font.DemiBold
            font.letterSpacing: widget.kind === "weather" ? 0 : 0.1
            color: widget.tint
        }
    }
}
