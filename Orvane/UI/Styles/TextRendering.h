#pragma once

// How the application draws text. The notch, the HUDs and the lock screen
// widgets draw white text over translucent, blended surfaces, where sub-pixel
// antialiasing (tuned for an opaque background behind each glyph) shows cyan
// and yellow fringes; all text is drawn with greyscale antialiasing instead.
namespace TextRendering {

// Sets the application font's strategy; every font the views derive from it
// keeps it. Needs the application object.
void useGreyscaleAntialiasing();

}
