import QtQuick
import Orvane

// The slow field of glowing dots of the About, update and introduction windows:
// born at the centre, drifting out over half a turn, slowing, shrinking to half
// and fading in and out. Each view has a field of its own, which runs on while
// the view hides it by opacity (it asks for frames only while it shows).
//   AmbianceParticles { width: 480; height: 480; birthRate: 10; lifespan: 4 }
AmbianceField {
    birthRate: 8.5        // dots per second
    lifespan: 3.5         // seconds
    dotSize: 3.5
    // A white dot in a glow of the palette's bright fuchsia.
    glowColor: ColorPalette.colorFor("OrvaneFuchsiaBrightColor", true)
}
