import QtQuick
import Orvane

// Shows one piece of content per identity. When `key` changes, the content made
// for the old key stays alive while it runs its removal, and content for the new
// key comes in with its insertion. An undefined or null key means no content, so
// the same item handles plain insertion and removal.
//
//   KeyedTransition {
//       key: notch.notification
//       transition: Transitions.combined(Transitions.scale(0.00001), Transitions.blurReplace(true))
//       model: notch; modelProperty: "notification"      // or: animation: Motion.spring(0.3, 1)
//       delegate: Text { required property var key; text: key }
//   }
//
// The delegate gets the key it was made for (a `key` property, when it declares
// one), so content on its way out keeps showing its own key.
Item {
    id: root

    property var key
    property Component delegate
    property var transition: Transitions.opacity()
    // The motion: `animation` when set (a motion, or a function of the old and
    // the new key that gives one, for content whose changes move differently),
    // else what the model recorded for `modelProperty`, else none (the change
    // is immediate).
    property var animation
    property QtObject model
    property string modelProperty
    // Where content sits inside this item.
    property int contentAlignment: Qt.AlignCenter

    // The content of the current key (null when there is none).
    readonly property Item currentItem: current ? current.content : null
    // Content still leaving.
    readonly property int leavingCount: leaving.length

    property EffectLayer current: null
    property var leaving: []

    implicitWidth: current ? current.width : 0
    implicitHeight: current ? current.height : 0

    function present(k) { return k !== undefined && k !== null }

    function motion(from, to) {
        if (typeof animation === "function") return animation(from, to)
        if (animation !== undefined && animation !== null && Object.keys(animation).length > 0)
            return animation
        if (model && modelProperty.length > 0)
            return Motion.transaction(model, modelProperty)
        return Motion.none()
    }

    // A transition may carry its own motion for each side ("insertionMotion",
    // "removalMotion"), for content that comes and goes at different paces.
    function sideMotion(name, fallback) {
        return transition && transition[name] !== undefined ? transition[name] : fallback
    }

    function side(name) {
        return transition && transition[name] ? transition[name] : { from: {}, to: {} }
    }

    function makeLayer(k) {
        const layer = layerComponent.createObject(root)
        let content = null
        if (delegate) {
            content = delegate.createObject(layer, { key: k })
            if (!content) content = delegate.createObject(layer)
        }
        layer.content = content
        return layer
    }

    function retire(layer, m) {
        const removal = side("removal")
        const list = leaving.slice()
        list.push(layer)
        leaving = list
        layer.settled.connect(function() { finish(layer) })
        layer.place(removal.from)
        layer.moveTo(removal.to, m)
    }

    function finish(layer) {
        const index = leaving.indexOf(layer)
        if (index < 0) return
        const list = leaving.slice()
        list.splice(index, 1)
        leaving = list
        layer.destroy()
    }

    function rebuild(animated) {
        const m = animated ? motion(current ? current.shownKey : undefined, key) : Motion.none()
        if (current) {
            const old = current
            current = null
            retire(old, animated ? sideMotion("removalMotion", m) : m)
        }
        if (present(key)) {
            const layer = makeLayer(key)
            layer.shownKey = key
            current = layer
            const insertion = side("insertion")
            layer.place(insertion.from)
            layer.moveTo(insertion.to, animated ? sideMotion("insertionMotion", m) : m)
        }
    }

    property bool _complete: false
    onKeyChanged: {
        if (!_complete) return
        if (current && present(key) && current.shownKey === key) return
        if (!current && !present(key)) return
        rebuild(true)
    }
    Component.onCompleted: {
        _complete = true
        rebuild(false)
    }

    Component {
        id: layerComponent
        EffectLayer {
            property var shownKey
            property Item content: null
            x: (root.contentAlignment & Qt.AlignLeft) ? 0
               : (root.contentAlignment & Qt.AlignRight) ? root.width - width
               : (root.width - width) / 2
            y: (root.contentAlignment & Qt.AlignTop) ? 0
               : (root.contentAlignment & Qt.AlignBottom) ? root.height - height
               : (root.height - height) / 2
            width: content ? (content.implicitWidth > 0 ? content.implicitWidth : content.width) : 0
            height: content ? (content.implicitHeight > 0 ? content.implicitHeight : content.height) : 0
        }
    }
}
