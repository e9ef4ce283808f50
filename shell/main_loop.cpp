#include "shell.h"

#include "../render/render.h"
#include "../sound/sound_switch.h"
#include "../surface/surface.h"

// On the web, the GL 1.1 subset's own headers (platform/web/gl11/include/GL/).
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char *firstTitle = "Purlen 1.2";
constexpr const char *reopenedTitle = "Drissa v1.1";

// True once per press: the entry is cleared before the command acts, so several key-downs
// between two idle turns give one action, and a held key acts again with each auto-repeat.
bool TakeKey(WPARAM key) {
    if (!keyDown[key]) return false;
    keyDown[key] = false;
    return true;
}

// d * i / n rounded to the nearest, halves away from zero, for n > 0.
int RoundedShare(int d, int i, int n) {
    return (2 * d * i + (d < 0 ? -n : n)) / (2 * n);
}

// The stroke from the point splashed last to where (x, y) meets the water in the frame on the
// screen: a splash every 2 grid points at most on the way, counted along rows and columns
// together, and one at its end. So each 3 x 3 block shares a side's worth with the one before,
// even on a diagonal, where a step of 2 both ways would leave them touching at a corner. A
// point already splashed last adds nothing, and one off the water ends the trail; the next one
// on the water splashes alone and starts another. From corner to corner of the grid's 100 x
// 100 points that is 99 splashes at the most.
void TrailTo(int x, int y) {
    int row = 0, column = 0;
    if (!PickSurfacePoint(x, y, row, column)) {
        pointerInput.row = pointerInput.column = -1;
        return;
    }
    if (row == pointerInput.row && column == pointerInput.column) return;
    if (pointerInput.row < 0) {
        PointerSplash(row, column);
    } else {
        const int fromRow = pointerInput.row, fromColumn = pointerInput.column;
        const int rows = row - fromRow, columns = column - fromColumn;
        const int steps = (std::abs(rows) + std::abs(columns) + 1) / 2;
        for (int i = 1; i <= steps; ++i)
            PointerSplash(fromRow + RoundedShare(rows, i, steps),
                          fromColumn + RoundedShare(columns, i, steps));
    }
    pointerInput.row = row;
    pointerInput.column = column;
}

// Before a frame: the way the pointer was pressed or dragged since the last, splashed along
// its points in order. Holding still splashes nothing more. A frame sees at most
// pointerWayPoints + 1 points of one stroke, so it makes at most 8 x 99 = 792 splashes
// (7,128 heights set) for it, against the 10,000 points each ripple step computes.
void SplashWherePointed() {
    if (!pointerInput.waiting) return;
    pointerInput.waiting = false;
    for (int i = 0; i < pointerInput.passed; ++i)
        TrailTo(pointerInput.way[i].x, pointerInput.way[i].y);
    pointerInput.passed = 0;
    TrailTo(pointerInput.x, pointerInput.y);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, char *, int) {
    if (MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode? (For speed, choose No)",
                    "Start FullScreen?", MB_YESNO | MB_ICONQUESTION) == IDNO) {
        fullscreenMode = false;
    }
    // A failed opening has already said why; it ends the program as a failure.
    if (!OpenDisplayWindow(firstTitle, displayWidth, displayHeight, displayBits, fullscreenMode))
        return 1;

    MSG message{};
    bool done = false;
    while (!done) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;
        }

        if (windowActive) SplashWherePointed();
        // The frame is drawn before Esc is tested, but a frame that ends the loop is never
        // shown. While minimised no frame is drawn, yet the buffers are still swapped.
        if ((windowActive && !RenderFrame()) || keyDown[VK_ESCAPE]) {
            done = true;
        } else {
            SwapBuffers(deviceContext);
        }

        if (TakeKey(VK_F1)) {
            CloseDisplayWindow();
            fullscreenMode = !fullscreenMode;
            if (!OpenDisplayWindow(reopenedTitle, displayWidth, displayHeight, displayBits,
                                   fullscreenMode))
                return 1;
        }
        if (TakeKey(VK_F2)) PlaceRandomDrop();
        if (TakeKey(VK_F3)) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        if (TakeKey(VK_F4)) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (TakeKey(VK_F5)) glEnable(GL_BLEND);
        if (TakeKey(VK_F6)) glDisable(GL_BLEND);
        if (TakeKey(VK_F7)) smoothNormals = !smoothNormals;
        if (TakeKey(VK_F8)) faceNormals = !faceNormals;
        if (TakeKey(VK_F9)) ToggleSound();
    }

    CloseDisplayWindow();
    // Ended by the quit message, the code is the one it carries; ended by Esc, 0.
    return done ? 0 : static_cast<int>(message.wParam);
}
