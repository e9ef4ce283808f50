// The Win32 subset of win32.h over SDL2 on X11, routine by routine: what it honours, and what
// it ignores.
//   GetModuleHandleA     the program's one instance, whatever module is named.
//   RegisterClassA       the name (63 characters at most) and the procedure; every window
//                        has its own device context, as CS_OWNDC gives. Ignored: the class
//                        style, extra bytes, instance, icon, cursor, brush and menu name.
//   UnregisterClassA     by name, refused while a window of the class exists; the instance
//                        is ignored.
//   LoadIconA, LoadCursorA  the one stock icon and the one stock cursor, whatever is named:
//                        the window shows the desktop's default icon and the arrow.
//   AdjustWindowRectEx   fixed frame metrics: an 8-pixel sizing border (WS_THICKFRAME), else a
//                        3-pixel border with a caption, a 23-pixel caption bar, a 20-pixel
//                        menu bar; the extended style is ignored.
//   Screen positions     in Win32's terms: (0, 0) is the primary output's top-left corner,
//                        wherever it lies on the X screen. CreateWindowExA's place and the
//                        pointer's place in every message (MSG's pt) are such; WM_MOVE gives
//                        back the place the window was made at.
//   CreateWindowExA      class, title, place and outer size, WS_POPUP (no frame),
//                        WS_THICKFRAME (resizable) and WS_VISIBLE; WM_NCCREATE and WM_CREATE
//                        during creation, WM_SIZE and WM_MOVE with them for a popup and with
//                        the first showing for an overlapped window, as Win32. Ignored:
//                        the extended style, the parent, the instance and the parameter; a
//                        menu counts only for the metrics.
//   ShowWindow           SW_HIDE hides; every other command shows and activates.
//   SetForegroundWindow  raises and activates; SetFocus gives the keyboard.
//   DestroyWindow        deactivates, sends WM_DESTROY and WM_NCDESTROY, drops the window's
//                        posted messages.
//   PeekMessageA         PM_REMOVE or not; the window and message-range filters are ignored,
//                        so every message of the program comes.
//   PostQuitMessage      WM_QUIT with the code, once no posted message is left.
//   DispatchMessageA     calls the procedure of the message's window; one for a window that
//                        is gone is answered 0.
//   (the pointer)        WM_LBUTTONDOWN and WM_LBUTTONUP from SDL's left button, which is
//                        also a touch screen's finger, and WM_MOUSEMOVE while it is down,
//                        wParam MK_LBUTTON alone; moves with no button held and the other
//                        buttons give nothing. A scaled window's points are the picture's:
//                        a press on the bars around it gives nothing, nor its drags and its
//                        release; a drag begun on the picture goes on at its nearest edge.
//   (the keyboard)       WM_KEYDOWN and WM_KEYUP by virtual key (sdl_keys.cpp), with Win32's
//                        repeat count, scan code and transition bits; WM_SYSKEYDOWN and
//                        WM_SYSKEYUP for Alt combinations, F10 and any key of a minimised window.
//   (the window)         WM_ACTIVATE as it gains or loses the focus, is minimised or restored;
//                        WM_SYSCOMMAND with SC_MINIMIZE or SC_RESTORE when the window manager
//                        minimises or restores it, SC_CLOSE from its close box, and
//                        SC_SCREENSAVE and SC_MONITORPOWER each time it comes to the front;
//                        WM_SIZE when its size changes; WM_CLOSE on SIGINT, SIGTERM or SIGHUP.
//   TranslateMessage     WM_CHAR and WM_SYSCHAR for the ASCII a US keyboard types: letters,
//                        digits and the symbols over them, space, Return, Backspace, Tab
//                        and Esc.
//   DefWindowProcA       WM_NCCREATE, WM_CLOSE (destroys), Alt+F4, and the system commands
//                        close, minimise, maximise, restore, screen saver and monitor power;
//                        every other message is answered 0 and nothing done.
//   MessageBoxA          MB_OK and MB_YESNO; Return answers with the first button, Escape
//                        with the last. The owner is ignored. Where no box can be shown, the
//                        text goes to standard error and the answer is OK or No. SIGINT,
//                        SIGTERM or SIGHUP while a box is up takes it away and ends the
//                        program: the answer is Yes or OK, the quit is posted, and until the
//                        loop takes it no box is shown, no window shown, no mode switched.
//   ChangeDisplaySettingsA  the width, height and bits per pixel of dmFields, switched through
//                        XRandR before it returns; every change is temporary, as with
//                        CDS_FULLSCREEN, and NULL gives back the mode found at the first.
//                        A size that the primary output has no mode for but can hold is
//                        emulated: the screen keeps its mode, and a popup shown meanwhile
//                        covers that output, drawn at its pixels (below).
//   ShowCursor           the display counter; the cursor shows while it is 0 or more, over
//                        a window just shown too, with no move of the mouse (under KWin
//                        after the window's first frame: GivePointerToNewWindow).
//   GetDC, ReleaseDC     the window's own device context, the same at every call; releasing
//                        it keeps it.
//   ChoosePixelFormat    the least of a fixed list of double- and single-buffered RGBA formats
//                        (16, 24 and 32 bits of colour, 16 or 24 of depth) that meets the
//                        request's colour and depth bits; accumulation, stencil, auxiliary
//                        buffers and layers are ignored.
//   SetPixelFormat       once for each window, as in Win32; the SDL window is made again
//                        with the format before it is first shown. The descriptor is ignored.
//   wglCreateContext     an SDL GL context for the window; the current one stays current.
//   wglMakeCurrent       sets no swap interval, as Win32 sets none; NULL makes none current.
//   wglDeleteContext     made not current first if it is.
//   SwapBuffers          SDL's buffer swap; a popup over an emulated mode has the bars around
//                        its picture painted black first, and a frame drawn at a size the
//                        window manager has since changed is swapped black, not shown misplaced.
//   glViewport           the driver's own, but for a popup over an output whose mode is
//   glReadPixels         emulated (reached as the renderer's MappedViewport and
//                        MappedReadPixels, render/gl_mapping.h): there the viewport is mapped
//                        onto the picture's place on the output, in the output's pixels,
//                        lines are drawn as thick as one of the window's pixels, and
//                        glReadPixels (GL_RGBA, GL_UNSIGNED_BYTE) gives the window's pixels,
//                        each the output's under its centre, the pack state ignored. GL's
//                        own queries (GL_VIEWPORT, GL_LINE_WIDTH) tell the mapped values;
//                        glScissor and the raster position are not mapped (the shell uses
//                        neither).
// What Linux cannot give as Windows does: X11 cannot change the depth of a running screen
// (docs/linux.md says what is accepted instead), the message boxes have no icons, and on a
// display without the mode asked for the program's frames are drawn at the output's pixels,
// not zoomed by the monitor. X11 gives
// no notice before the screen saver starts, so a window is asked with SC_SCREENSAVE and
// SC_MONITORPOWER when it comes to the front, and its answer holds while it stays there.
//
// What the files of the SDL2 platform layer share among themselves: the records behind the
// handles, the one record of the layer's state, and the routines the files call in each
// other. Each file depends only on the files listed above it:
//   sdl_records.cpp  the layer's state, and the look-ups in its own tables
//   sdl_queue.cpp    messages stamped for the shared queue (win32_shared/)
//   sdl_keys.cpp     virtual-key codes for SDL's keys
//   sdl_display.cpp  the display-mode change and the cursor counter; with x11_modes.cpp (the
//                    screen's modes through XRandR) and guardian/x11_guardian.cpp (the display
//                    guardian, which gives the mode back if the program ends without doing so)
//   sdl_window.cpp   windows as SDL windows, activation, the screen saver
//   sdl_scale.cpp    the picture of an emulated display mode, drawn at the output's pixels
//   sdl_context.cpp  device contexts, pixel formats, the OpenGL context and the buffer swap
//   sdl_message.cpp  SDL's events as window messages: taking, translating and dispatching them
//   sdl_msgbox.cpp   modal message boxes
//   sdl_init.cpp     start-up, reset and shut-down; the hangup signal
//   sdl_main.cpp     the process entry, which calls WinMain
// Beside the subset, sdl_audio.cpp is the sound's way out (sound/sound_output.h): SDL2's audio,
// a library of its own, started only when F9 asks.
// What both layers share (the records, the tables of classes and windows, the message queue,
// classes, the records and messages of windows, activation and the default procedure) is in
// platform/win32_shared/win32_shared.h, under all of these. The shell never includes this file;
// tests of the layer may.
#pragma once

#include "picture_fit.h"
#include "screen_mode.h"
#include "win32.h"
#include "win32_shared.h"

#include <SDL.h>
#include <array>
#include <csignal>
#include <sys/types.h>

struct _XDisplay;

// The records behind the handles.

// The instance, resources, device contexts, classes and windows are the shared records
// (win32_shared.h). What a window has here besides, at its record's place in layer.sdlWindows:

struct SdlWindowPart {
    SDL_Window *window = nullptr;
    std::array<char, 128> title{};
    // Shown over an output whose mode was emulated (sdl_display.cpp): the window is the
    // output's size, its record the mode's, and the program draws at the output's pixels
    // (sdl_scale.cpp).
    bool scaled = false;
    // A scaled window's viewport as the program last set it, in its window's pixels, and the
    // drawable's size the layer last mapped it onto.
    PictureFit viewport;
    bool viewportSet = false;
    int mappedWidth = 0, mappedHeight = 0;
    // A press on the bars around a scaled window's picture is held: it, its drags and its
    // release are not the program's (sdl_message.cpp).
    bool pressOnBars = false;
    // The minimise or restore being reported to the procedure was the desktop's own, and is
    // made already; the default procedure only tells of it.
    bool madeByDesktop = false;
    // Shown, and no frame swapped since: the first swap hands it the pointer
    // (GivePointerToNewWindow).
    bool firstFrameDue = false;
};

struct RenderContextRecord {
    bool used = false;
    SDL_GLContext context = nullptr;
};

// The layer's state, all of it in one record.

inline constexpr int maxRenderContexts = 4;

struct DisplayModeState {
    _XDisplay *connection = nullptr; // the display-mode service's own
    bool desktopKnown = false;
    ScreenMode desktop; // what the screen showed at the first switch, given back by every restore
    bool switched = false; // the screen shows a mode of the program's, and a guardian watches it
    bool modeSet = false;  // a mode has been asked for and is on the screen, switched or not
    ScreenMode shown;      // what the screen has shown since that request
    // The display had no mode of the size asked for, so it keeps its own and a popup shows
    // the program's picture at its pixels; that size is the program's window's.
    bool emulated = false;
    int emulatedWidth = 0, emulatedHeight = 0;
    int cursorCounter = 0; // Win32's display counter: the cursor shows while it is 0 or more
    // The primary output's top-left corner on the X screen, which is (0, 0) in Win32's terms:
    // as XRandR last told it, when a window was made.
    int originX = 0, originY = 0;
};

struct GuardianState {
    pid_t pid = -1;      // the guardian watching now
    int orderFd = -1;    // the write end of its order pipe
    pid_t unreaped = -1; // a guardian that was dismissed but not yet seen to end
};

struct LayerState {
    std::array<SdlWindowPart, maxWindows> sdlWindows{};
    std::array<RenderContextRecord, maxRenderContexts> renderContexts{};
    // A signal asked the program to end while a message box was up: the box went, the quit is
    // posted, and nothing more is put on the screen on the way to the loop that takes it (see
    // sdl_msgbox.cpp).
    bool ending = false;
    // Keys whose press a window of the layer's was given and whose release not yet, by
    // scancode. SDL reports a held key as pressed again when a window gains the focus (a new
    // one after F1, or the same one back); Win32 gives nothing for it but its auto-repeat and
    // its release.
    std::array<bool, SDL_NUM_SCANCODES> keysGiven{};
    bool screenSaverAllowed = false; // set by DefWindowProcA for SC_SCREENSAVE, SC_MONITORPOWER
    DisplayModeState display;
    GuardianState guardian;
};

extern LayerState layer;

// sdl_records.cpp: the look-ups of this layer's own, each null for a stale or foreign handle
// (those of windows and classes are shared: win32_shared.h).

// The SDL part of a window's record.
SdlWindowPart &SdlPartOf(const WindowRecord *window);
// The window whose SDL window has this id.
WindowRecord *WindowFromSdlId(Uint32 id);
// The live rendering context behind a handle.
RenderContextRecord *LookUpRenderContext(HGLRC renderContext);

// sdl_queue.cpp: MakeMessage, with SDL's clock and pointer (win32_shared.h: Post,
// TakeMessage).

// sdl_keys.cpp: a pure mapping, walked whole by the tests. The virtual-key code of an SDL key,
// 0 for one that has none.
WPARAM VirtualKeyFromSdl(SDL_Keycode key);

// sdl_display.cpp.

// Before a window is first shown: a popup window, while a display mode is set, is placed over
// the screen that XRandR reports and asks the window manager for the fullscreen state.
void CoverScreen(WindowRecord *window);
// Where an SDL window is made for a popup while a mode is emulated: over the output, at its
// size, from the start. NOTE: Mesa's software drawables take a new size only at a buffer swap,
// so a window resized once shown would draw its first frame at the size it had.
void EmulatedCover(const WindowRecord &window, int &x, int &y, int &width, int &height);
// A point in Win32's terms (from the primary output's top-left corner) on the X screen.
void ScreenFromWin32(int &x, int &y);
// After a window's first frame since it was shown: under KWin, which tells a window that
// appears under the pointer nothing of it until the mouse moves, the pointer handed to it, so
// that the cursor shown over it is its own (hidden over the fullscreen picture) at once.
void GivePointerToNewWindow();
// At the end: gives the display its mode back if it is still changed, and closes the
// display-mode service's X connection.
void ReleaseDisplayMode();
// x11_guardian.cpp: the display guardian's process id while one watches a switched mode,
// else -1.
pid_t GuardianProcess();
// The guardian's program: found from the running program's directory, where an installation
// puts it, unless set before the first switch (as the tests of the layer do).
extern std::array<char, 4096> guardianProgram;

// sdl_scale.cpp: the scaled window's drawing at the output's pixels, with the picture's fit
// and its pure mappings (picture_fit.h, which the Windows layer builds too).

// With a scaled window's context current: its viewport mapped onto its drawable now.
void MapScaledViewport(WindowRecord *window);
// Before a window's buffer swap: where a window manager has resized the window since the
// program last heard of its size (sway tiling it, or making it fullscreen), the frame drawn is
// for the size before: it is painted black, and true. The program hears of the size with its
// next messages, and draws the next frame for it.
bool HideFrameOfOldSize(WindowRecord *window);
// Before a scaled window's buffer swap, with its context current: what lies outside the
// picture painted black.
void ShowScaledPicture(WindowRecord *window);
// After it: the viewport mapped again if the drawable is no longer the size it was mapped for.
void RemapScaledViewport(WindowRecord *window);

// sdl_window.cpp: besides the platform's side of windows that win32_shared.h asks of each
// layer (OpenNativeWindow and the routines beside it). Activation there holds the screen
// saver off while the window is in front; minimising and restoring set the SDL window's state
// unless the desktop did.

// Creates the SDL window for a record, hidden, with the GL attributes currently set.
SDL_Window *CreateNativeWindow(const WindowRecord &window);
// Called when a window comes to the front: holds the screen saver off if its procedure
// swallows the screen-saver and monitor-power commands.
void AskAboutScreenSaver(WindowRecord *window);

// sdl_message.cpp.

// Turns one SDL event into the window messages it means: input is queued, changes of the
// window's state are sent to its procedure at once, as Win32 does; how many there were.
int TranslateSdlEvent(const SDL_Event &event);
// Set from the hangup signal's handler; the message queue turns it into a close request.
extern volatile std::sig_atomic_t hangupPending;

// sdl_msgbox.cpp: pure mappings of a message box's style.

// Buttons of a message-box style: count, and the answers they give, in order.
int MessageBoxButtons(UINT style, std::array<int, 2> &answers);
// The SDL message-box flags for a style's icon.
Uint32 MessageBoxIconFlags(UINT style);

// sdl_init.cpp.

// Starts SDL's video for the program; false, with one line on stderr, when there is no display.
bool PlatformStartup();
// Ends everything the layer holds (windows, contexts, the display mode, SDL's waiting events)
// and starts its state afresh, with SDL's video still up.
void ResetLayer();
// Resets the layer and ends SDL.
void PlatformShutdown();
