import QtQuick
import Orvane

// Clips its children to a rounded rectangle without a layer: inside a nest of
// boxes, each touching the shape at another angle (OutlineClipMetrics), whose
// intersection follows every corner within a fraction of a point. The scene graph
// clips a turned box with the stencil buffer, so nothing is drawn offscreen and a
// child that changes redraws only itself. The edge is not smoothed: a layer mask
// over it still softens it where that is worth a layer. Children are laid out in
// this item's own coordinates.
Item {
    id: root

    // The shape, in this item's coordinates: `shape` with `bottomRadius` at its
    // bottom corners and `topRadius` at its top ones.
    property rect shape: Qt.rect(0, 0, width, height)
    property real bottomRadius: 0
    property real topRadius: 0
    // Off: nothing is clipped or turned.
    property bool active: true

    default property alias content: inner.data

    readonly property var levels: OutlineClipMetrics.levels(shape, bottomRadius, topRadius,
                                                            Qt.size(width, height), active)

    // A level's place may be read before it is given.
    component Level: Item {
        property var place
        x: place?.x ?? 0
        y: place?.y ?? 0
        width: place?.width ?? 0
        height: place?.height ?? 0
        rotation: place?.rotation ?? 0
        transformOrigin: Item.TopLeft
    }

    // The upright box, then seven turned ones (OutlineClipMetrics.turns).
    Level { place: root.levels[0]; clip: root.active
        Level { place: root.levels[1]; clip: root.active
            Level { place: root.levels[2]; clip: root.active
                Level { place: root.levels[3]; clip: root.active
                    Level { place: root.levels[4]; clip: root.active
                        Level { place: root.levels[5]; clip: root.active
                            Level { place: root.levels[6]; clip: root.active
                                Level { place: root.levels[7]; clip: root.active
                                    Level {
                                        id: inner
                                        objectName: "outlineClipContent"
                                        place: root.levels[8]
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
