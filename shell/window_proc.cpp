#include "shell.h"

#include "../render/render.h"

std::array<bool, 256> keyDown{};
// True unless the window is minimised: it stays true when the focus goes to another program.
bool windowActive = true;
PointerInput pointerInput{};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // Follows the minimised state only: losing the focus to another program leaves it true.
        windowActive = HIWORD(wParam) == 0;
        return 0;
    case WM_SYSCOMMAND:
        // Compared exactly: the screen saver and monitor power-down are held off.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_CLOSE:
        // The window is not destroyed here; the main loop closes it once it has left.
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        if (wParam < keyDown.size()) keyDown[wParam] = true;
        return 0;
    case WM_KEYUP:
        if (wParam < keyDown.size()) keyDown[wParam] = false;
        return 0;
    case WM_LBUTTONDOWN:
        // A new press starts a stroke of its own: it splashes even where the last one did, and
        // no trail joins it to the last.
        pointerInput = {};
        pointerInput.waiting = true;
        pointerInput.x = GET_X_LPARAM(lParam);
        pointerInput.y = GET_Y_LPARAM(lParam);
        return 0;
    case WM_MOUSEMOVE:
        // Only a drag counts. The points the loop has not taken yet are kept in order, as many
        // as the way holds and then the latest, so that a fast drag's trail follows its bends.
        // Windows also sends a move where the pointer has not moved; held still, it does nothing.
        if ((wParam & MK_LBUTTON) == 0) return DefWindowProcA(window, message, wParam, lParam);
        if (GET_X_LPARAM(lParam) == pointerInput.x && GET_Y_LPARAM(lParam) == pointerInput.y)
            return 0;
        if (pointerInput.waiting && pointerInput.passed < pointerWayPoints)
            pointerInput.way[pointerInput.passed++] = {pointerInput.x, pointerInput.y};
        pointerInput.waiting = true;
        pointerInput.x = GET_X_LPARAM(lParam);
        pointerInput.y = GET_Y_LPARAM(lParam);
        return 0;
    case WM_LBUTTONUP:
        // A press and its release between two frames still splash at the next.
        return 0;
    case WM_SIZE:
        ResizeView(LOWORD(static_cast<std::uintptr_t>(lParam)),
                   HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
