// What the files of the SDL2 platform layer share among themselves: the records behind the
// handles and the fixed tables that hold them. The shell never includes this file; tests of
// the layer may.
#pragma once

#include "win32.h"

#include <SDL.h>
#include <array>
#include <csignal>
#include <sys/types.h>

struct InstanceRecord {
    int unused = 0;
};

struct ResourceRecord {
    int id = 0;
};

struct DeviceContextRecord {
    WindowRecord *owner = nullptr;
};

struct ClassRecord {
    bool used = false;
    std::array<char, 64> name{};
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
};

struct WindowRecord {
    bool used = false;
    SDL_Window *window = nullptr;
    ClassRecord *windowClass = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::array<char, 128> title{};
    int x = 0, y = 0, clientWidth = 0, clientHeight = 0;
    int pixelFormat = 0; // 1-based, 0 until SetPixelFormat
    bool shown = false;
    bool sizeSent = false; // WM_SIZE and WM_MOVE go with the first showing, as in Win32
    bool minimised = false;
    DeviceContextRecord deviceContext;
};

struct RenderContextRecord {
    bool used = false;
    SDL_GLContext context = nullptr;
    WindowRecord *window = nullptr;
};

inline constexpr int maxClasses = 4;
inline constexpr int maxWindows = 4;
inline constexpr int maxRenderContexts = 4;

extern std::array<ClassRecord, maxClasses> classTable;
extern std::array<WindowRecord, maxWindows> windowTable;
extern std::array<RenderContextRecord, maxRenderContexts> renderContextTable;

// Starts SDL's video for the program; false, with one line on stderr, when there is no display.
bool PlatformStartup();
// Ends SDL, giving the display back.
void PlatformShutdown();

// The first unused record of one of the fixed tables, or null when all are taken.
template <typename Table> auto *FreeRecord(Table &table) {
    for (auto &record : table) {
        if (!record.used) return &record;
    }
    return static_cast<typename Table::value_type *>(nullptr);
}

// Set from the hangup signal's handler; the message queue turns it into a close request.
extern volatile std::sig_atomic_t hangupPending;

// Creates the SDL window for a record, hidden, with the GL attributes currently set.
SDL_Window *CreateNativeWindow(const WindowRecord &window);
// The live window behind a handle, or null for a stale or foreign one.
WindowRecord *LookUpWindow(HWND window);
// The window whose SDL window has this id, or null.
WindowRecord *WindowFromSdlId(Uint32 id);
// Calls the window's procedure directly, as SendMessage does.
LRESULT SendToWindow(WindowRecord *window, UINT message, WPARAM wParam, LPARAM lParam);
// Before a window is first shown: a popup window, while a display mode is set, is placed over
// the screen that XRandR reports and asks the window manager for the fullscreen state.
void CoverScreen(WindowRecord *window);
// At the end: gives the display its mode back if it is still changed, and closes the
// display-mode service's X connection.
void ReleaseDisplayMode();
// The display guardian's process id while one watches a switched mode, else -1.
pid_t GuardianProcess();
// The guardian's program: found from the running program's directory, where an installation
// puts it, unless set before the first switch (as the tests of the layer do).
extern std::array<char, 4096> guardianProgram;
// Called when a window comes to the front: holds the screen saver off if its procedure
// swallows the screen-saver and monitor-power commands.
void AskAboutScreenSaver(WindowRecord *window);

// Activation, as Win32 keeps it: one active window, told by WM_ACTIVATE when it becomes
// active and when it stops being active. True if the window was not active before.
bool ActivateWindow(WindowRecord *window);
void DeactivateWindow(WindowRecord *window);
// What the default procedure does for SC_MINIMIZE and SC_RESTORE, whoever minimised the
// window: the size, then the activation with the new minimised state.
void MinimiseWindow(WindowRecord *window);
void RestoreWindow(WindowRecord *window);
// Set by DefWindowProcA when it is given SC_SCREENSAVE or SC_MONITORPOWER.
extern bool screenSaverAllowed;

// Drops the posted messages of a window that is going away.
void DropMessagesFor(WindowRecord *window);
// Queues a message behind those already waiting; false when the queue is full.
bool PostToQueue(const MSG &message);

// Pure mappings, walked whole by the tests.
WPARAM VirtualKeyFromSdl(SDL_Keycode key);
// Buttons of a message-box style: count, and the answers they give, in order.
int MessageBoxButtons(UINT style, std::array<int, 2> &answers);
// The SDL message-box flags for a style's icon.
Uint32 MessageBoxIconFlags(UINT style);
// Turns one SDL event into the window messages it means: input is queued, changes of the
// window's state are sent to its procedure at once, as Win32 does; how many there were.
int TranslateSdlEvent(const SDL_Event &event);
