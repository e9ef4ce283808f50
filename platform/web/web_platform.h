// The Win32 subset in a web browser: what the shell's win32.h declares, over the page's DOM,
// its events and WebGL. What it honours, and what it ignores:
//   GetModuleHandleA     the program's one instance, whatever module is named.
//   RegisterClassA       the name (63 characters at most) and the procedure; every window has
//                        its own device context. Ignored: style, extra bytes, icon, cursor,
//                        brush and menu name. UnregisterClassA by name, refused while a window
//                        of the class exists.
//   LoadIconA, LoadCursorA  one stock icon and one stock cursor: the page shows neither.
//   AdjustWindowRectEx   the desktop layer's fixed frame metrics, so that sizes come out alike.
//   CreateWindowExA      a canvas of the client size in CSS pixels in the page's screen element
//                        (#screen); its buffer follows the device pixels of the picture as
//                        shown (web_window.js), and the GL subset maps the program's viewport onto
//                        it, so the program still sees its client size. Its title becomes the
//                        page's title. WM_NCCREATE and WM_CREATE during
//                        creation, WM_SIZE and WM_MOVE with them for a popup and with the
//                        first showing for an overlapped window, as Win32. Ignored: the
//                        place, the extended style, the parent, the instance and the parameter.
//   ShowWindow           SW_HIDE hides the canvas; every other command shows and activates.
//   SetForegroundWindow, SetFocus  activate and give the keyboard; the page has the keys anyway.
//   DestroyWindow        deactivates, sends WM_DESTROY and WM_NCDESTROY, drops the window's
//                        posted messages and takes the canvas out of the page.
//   PeekMessageA         PM_REMOVE or not; the filters are ignored. The page's key events come
//                        as WM_KEYDOWN / WM_KEYUP (WM_SYSKEY* with Alt, and for F10) by
//                        KeyboardEvent.code; a hidden page minimises the window (WM_SYSCOMMAND
//                        with SC_MINIMIZE) and a shown one restores it (SC_RESTORE); the page's
//                        losing and gaining the focus deactivates and activates it
//                        (WM_ACTIVATE); leaving the page asks to close it (WM_CLOSE).
//                        Pointer events on the canvas (mouse, pen, finger: the primary one)
//                        come as WM_LBUTTONDOWN, WM_MOUSEMOVE while it is down (wParam
//                        MK_LBUTTON) and WM_LBUTTONUP, in the client area's pixels.
//   PostQuitMessage, DispatchMessageA  as on Linux (win32_shared/).
//   TranslateMessage     WM_CHAR and WM_SYSCHAR for the ASCII a US keyboard types, as on
//                        Linux.
//   DefWindowProcA       WM_NCCREATE, WM_CLOSE (destroys), Alt+F4, and the system commands
//                        close, minimise, restore; the rest are answered 0 and nothing done.
//   MessageBoxA          MB_OK and MB_YESNO as a dialog in the page with the box's caption,
//                        text and buttons, the first focused; Tab moves the focus round them,
//                        Return and Space press the focused one, Escape the last; the program
//                        waits for the answer (ASYNCIFY). No icons.
//   ChangeDisplaySettingsA  any mode as the Fullscreen API on the screen element, successful
//                        only once the browser has granted it; the picture is scaled to the
//                        screen with its shape kept, its buffer at the device pixels it covers. The
//                        Esc key is then held for the page (Keyboard Lock), where the browser has
//                        it. NULL leaves fullscreen. The browser may leave fullscreen by itself:
//                        the program then goes on in the page.
//   ShowCursor           the display counter; the pointer is hidden over the screen element
//                        while it is below 0.
//   GetDC, ReleaseDC     the window's own device context; releasing it keeps it.
//   ChoosePixelFormat    format 1, double-buffered RGBA with a depth buffer, for any RGBA
//                        request; SetPixelFormat takes only that one.
//   wglCreateContext     a WebGL 1 context on the canvas (no alpha, no antialiasing, depth),
//                        with a GL subset state of its own (GL/gl.h); wglDeleteContext loses it
//                        at once, so the browser's few live contexts are never used up. One the
//                        browser takes away and gives back is drawn in again as it was.
//   wglMakeCurrent       the context and its GL subset state; NULL for both makes none current.
//   SwapBuffers          draws the batch and waits for the browser's next animation frame
//                        (or, in the page's bench mode, for the next turn of its event loop).
//
// Its files, cut as Linux's are and named alike for the same job:
//   web_records.cpp  the layer's state, and the look-ups in its own tables
//   web_queue.cpp    messages stamped for the shared queue (win32_shared/)
//   web_display.cpp  the display mode as the page's fullscreen, and the cursor counter
//   web_window.cpp   windows as canvases, activation, the minimised state
//   web_context.cpp  device contexts, the pixel format, WebGL contexts and the buffer swap
//   web_message.cpp  the page's events as window messages, and taking them
//   web_msgbox.cpp   modal message boxes, as dialogs in the page
//   web_main.cpp     the process entry, which starts the page's listeners and calls WinMain
// The page's side: a script beside each of the last six, of the same name (web_message.js for
// web_message.cpp and so on), after web_page.js, the state they share; web_strip.js, the strip
// of the program's keys, is the page's own.
// Beside the subset, web_audio.cpp (with web_audio.js) is the sound's way out
// (sound/sound_output.h): Web Audio, made only when F9 asks.
// Two of Linux's have no counterpart here: the page maps KeyboardEvent.code to virtual keys
// itself (web_message.js), where Linux has sdl_keys.cpp; and each load of the page is a fresh
// module, so there is no start-up or reset beyond the entry (Linux's sdl_init.cpp).
// What this layer shares with Linux's (the records, the tables of classes and windows, the
// message queue, classes, the records and messages of windows, what keys type, activation and
// the default procedure) is in platform/win32_shared/win32_shared.h.
#pragma once

#include "win32.h"
#include "win32_shared.h"

#include <array>

// The instance, resources, device contexts, classes and windows are the shared records
// (win32_shared.h); what a window has here besides is its canvas, at its record's place in
// layer.canvases.

struct RenderContextRecord {
    bool used = false;
    int webgl = 0;    // emscripten's WebGL context handle
    int glState = -1; // the GL subset's state of this context
    WindowRecord *window = nullptr;
};

inline constexpr int maxRenderContexts = 4;

struct LayerState {
    std::array<int, maxWindows> canvases{}; // the number in each canvas's id, window-<n>
    std::array<RenderContextRecord, maxRenderContexts> renderContexts{};
    RenderContextRecord *currentContext = nullptr;
    bool pageHidden = false; // the window is minimised by the page's being hidden
    int canvasesMade = 0;
    int cursorCounter = 0;
    bool fullscreen = false; // the program asked for fullscreen and the browser granted it
};

extern LayerState layer;

// web_records.cpp: the layer's own look-ups. The number of a window's canvas; the live
// rendering context behind a handle.
int &CanvasOf(const WindowRecord *window);
RenderContextRecord *LookUpRenderContext(HGLRC renderContext);
// web_queue.cpp: MakeMessage, with the page's clock (win32_shared.h: Post, TakeMessage).

// web_window.cpp: the page's side of windows that win32_shared.h asks of each layer
// (OpenNativeWindow and the routines beside it): the canvas, the page's minimised state; the
// activation is the shared one.

// web_context.cpp: the window's canvas given the buffer size the page wants for it (its
// device pixels on the screen), and the GL subset state of its current context told of it.
void FitBuffer(WindowRecord *window);

// web_message.cpp: the page's events as window messages.
// Gives the page the names of the kinds of event and of their flags, before it gathers any.
void NamePageEvents();
// Takes every event the page has gathered and turns it into messages; how many there were.
int TakePageEvents();

// web_display.cpp: at the end, fullscreen left if it is still on.
void ReleaseDisplayMode();
