#pragma once

class QQuickWindow;

// A software GL driver builds the code that computes a texture's mip levels the
// first time a context asks for them: on llvmpipe that took 120-210 ms, and it
// fell on the first frame that showed a mipmapped layer (a blur), while the main
// thread waited on the render thread to take that frame's scene. Once the window
// has drawn its first frame, this asks its context for the mip levels of a 4 x 4
// texture on the render thread, between frames, then deletes the texture; it does
// so again for each new context the window gets. Only OpenGL windows are concerned.
void primeMipmapGeneration(QQuickWindow* window);
