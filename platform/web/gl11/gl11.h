// What the layer asks of the GL subset (gl.cpp): a state of its own for each context,
// the current one chosen with the context, and the batch drawn before each buffer swap. The
// subset's OpenGL entry points are in GL/gl.h and GL/glu.h.
#pragma once

inline constexpr int maxGlStates = 4;

// A fresh state, OpenGL's defaults, for a context that WebGL has just made current; its
// index, or -1 when all are taken.
int CreateGlState();
// Makes a state current (or none, for -1) after its WebGL context was made current; the batch
// of the state that was current is drawn first.
void MakeGlStateCurrent(int state);
// A state whose WebGL context was lost and has come back, between frames: the state the
// program set is given to WebGL again (now if it is current, else when it is made current),
// and its WebGL objects are made again at its next drawing. While the context is lost nothing
// is drawn, and no object is made.
void RestoreGlState(int state);
// Forgets a state whose WebGL context is going away; its WebGL objects go with the context.
void DeleteGlState(int state);
// The canvas's buffer of a state's context, in device pixels, against the program's window
// (its client size): the program's glViewport is mapped onto the buffer, and set again here
// when the buffer changes; lines are drawn as thick as one of the window's pixels, and
// glReadPixels reads the window's pixels. Nothing is done while the sizes stay the same.
void SetGlBuffer(int state, int clientWidth, int clientHeight, int bufferWidth, int bufferHeight);
// Draws what is batched, as the buffer swap needs.
void FlushGl();
// What the last frame finished (up to the latest glClear with the colour bit) was made of, and
// the frames begun since the page opened: for the tests, which see the F2 to F8 commands act
// through them.
struct GlFrameCounts {
    long frames = 0;                  // glClear calls with the colour bit
    long normals = 0;                 // glNormal3f calls in the last frame
    long quads = 0;                   // quads in the last frame
    long lines = 0;                   // GL_LINES lines in the last frame (the raindrops)
    long blendOns = 0, blendOffs = 0; // glEnable / glDisable of GL_BLEND since the frame before
    bool wireframe = false;
};
GlFrameCounts GlCounts();
