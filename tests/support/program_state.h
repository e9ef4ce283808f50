// For the tests that drive the shell inside their own process: the program's state put back
// as it is when the program starts, so that every test, and every row of a table, starts
// clean whatever the one before it did or failed to do.
#pragma once

#include "render.h"
#include "sdl_platform.h"
#include "shell.h"
#include "support/rain.h"
#include "surface.h"

// The layer's state afresh (no windows, contexts or waiting events), every handle null, every
// flag and key as at start, and the model still, with the drop timer held (StillModel, in
// support/rain.h). Every global that shell.h, render.h and surface.h declare is assigned here or
// there, or named on the "Kept" line below with the reason: docs_agree fails while one is
// neither, so a new global cannot be left out of the reset unseen.
// Kept as the process left it: pixelFormatRequest, whose fields the first opening of the
// process fills and every later one keeps, as the program's do.
inline void StartAfresh() {
    ResetLayer();
    appInstance = nullptr;
    windowHandle = nullptr;
    deviceContext = nullptr;
    renderContext = nullptr;
    fullscreenMode = true;
    windowActive = true;
    keyDown = {};
    pointerInput = {};
    frameCount = 0;
    viewWidth = 0;
    viewHeight = 0;
    smoothNormals = true;
    faceNormals = true;
    // No one listens to the model, as before the sound is first turned on.
    splashHeard = nullptr;
    dropsAdvanced = nullptr;
    StillModel();
}
