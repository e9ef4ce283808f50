#include "shell.h"

#include "../render/render.h"
#include "../sound/sound_switch.h"
#include "../surface/surface.h"

// On the web, the GL 1.1 subset's own headers (platform/web/gl11/include/GL/).
#include <GL/gl.h>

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

// Before a frame: the point pressed or dragged to since the last, splashed if it is on the
// water and not the point this press splashed last. Holding still splashes nothing more.
void SplashWherePointed() {
    if (!pointerInput.waiting) return;
    pointerInput.waiting = false;
    int row = 0, column = 0;
    if (!PickSurfacePoint(pointerInput.x, pointerInput.y, row, column)) return;
    if (row == pointerInput.row && column == pointerInput.column) return;
    pointerInput.row = row;
    pointerInput.column = column;
    PointerSplash(row, column);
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
