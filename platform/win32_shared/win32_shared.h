// What the Win32 subsets of Linux (platform/linux/) and the web (platform/web/) share: the parts
// that only keep records and move messages, with nothing of SDL, X11, the browser or GL. Each
// layer includes this from its own main header, which says what the platform honours and
// ignores; this folder includes nothing of theirs. Each file calls only the files listed above
// it (and the layer's routines at the end):
//   shared_records.cpp  the records behind the handles, the tables of classes and windows, and
//                       the look-ups in them; the instance handle
//   shared_queue.cpp    the message queue, the quit message
//   shared_keys.cpp     what a key-down types (TranslateMessage)
//   shared_window.cpp   classes; windows as far as they are records and messages (creating,
//                       showing, destroying, the default procedure), over each layer's own
//                       window; sending to a window, dispatching, activation; the frame metrics
//                       (AdjustWindowRectEx) and the stock icon and cursor; failures reported
// What the platform does in those calls each layer gives in the routines declared at the end
// of this file.
// The shell never includes this file; tests of the layers may.
#pragma once

#include "win32.h"

#include <array>
#include <cstddef>

// shared_records.cpp: the records behind the handles. A handle is the address of its record;
// one that is stale (released) or foreign (never handed out) finds nothing.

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
    WNDPROC procedure = nullptr;
};

// What a window is to both layers. What the platform has of it besides (its SDL window, its
// canvas) the layer keeps in a table of its own, at the same place (WindowIndex).
struct WindowRecord {
    bool used = false;
    ClassRecord *windowClass = nullptr;
    DWORD style = 0;
    int x = 0, y = 0, clientWidth = 0, clientHeight = 0;
    int pixelFormat = 0; // 1-based, 0 until SetPixelFormat
    bool shown = false;
    // WM_SIZE and WM_MOVE have been sent: as Win32 sends them, during creation for a popup,
    // with the first showing for an overlapped window.
    bool sizeSent = false;
    bool minimised = false;
    DeviceContextRecord deviceContext;
};

inline constexpr int maxClasses = 4;
inline constexpr int maxWindows = 4;

struct RecordTables {
    std::array<ClassRecord, maxClasses> classes{};
    std::array<WindowRecord, maxWindows> windows{};
    WindowRecord *focusWindow = nullptr;
    WindowRecord *activeWindow = nullptr;
};

extern RecordTables records;

// The first unused record of one of the fixed tables, or null when all are taken.
template <typename Table> auto *FreeRecord(Table &table) {
    for (auto &record : table) {
        if (!record.used) return &record;
    }
    return static_cast<typename Table::value_type *>(nullptr);
}
// The live window behind a handle.
WindowRecord *LookUpWindow(HWND window);
// The window whose own device context this is.
WindowRecord *WindowOfDeviceContext(HDC deviceContext);
// The registered class of this name.
ClassRecord *FindClass(const char *name);
// The place of a window's record in records.windows, where the layer keeps its own part.
size_t WindowIndex(const WindowRecord *window);

// Key-message lParam bits.
inline constexpr LPARAM keyContextBit = LPARAM{1} << 29;
inline constexpr LPARAM keyPreviousStateBit = LPARAM{1} << 30;
inline constexpr LPARAM keyTransitionBit = static_cast<LPARAM>(DWORD{1} << 31);

// shared_queue.cpp: posted messages in the order they were posted, then WM_QUIT once it was
// asked for and nothing else is waiting. The layer stamps each message with its time and the
// pointer's place before it is queued.

inline constexpr int queueCapacity = 512;

struct MessageQueue {
    // Oldest at head.
    std::array<MSG, queueCapacity> messages{};
    int head = 0, count = 0;
    bool quitPosted = false;
    int quitCode = 0;
};

extern MessageQueue messageQueue;

// Queues a stamped message behind those already waiting; 1, or 0 when the queue is full.
int QueueMessage(const MSG &message);
// Drops the posted messages of a window that is going away.
void DropMessagesFor(HWND window);
// Whether a posted message is waiting.
bool MessageWaiting();
// Gives the oldest posted message; false when none is waiting. Taken off the queue when
// 'remove' is set.
bool TakePosted(MSG &message, bool remove);
// Gives the exit code of the quit that was asked for, once; false when none was. Taken when
// 'remove' is set. The layer asks only once no posted message is left.
bool TakeQuit(int &exitCode, bool remove);
// Each layer's own (sdl_queue.cpp, web_queue.cpp): a message as PeekMessageA hands it out,
// stamped with the layer's clock and the pointer's place.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A message of these four, not yet stamped: its time and point 0, for MakeMessage to fill.
inline MSG UnstampedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}
// Queues a message, stamped, behind those already waiting; 1, or 0 when the queue is full.
inline int Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return QueueMessage(MakeMessage(window, message, wParam, lParam));
}
// Gives the oldest posted message, or WM_QUIT once none is left and it was asked for; false
// when there is neither. Taken off the queue when 'remove' is set.
inline bool TakeMessage(MSG &message, bool remove) {
    if (TakePosted(message, remove)) return true;
    int exitCode = 0;
    if (!TakeQuit(exitCode, remove)) return false;
    message = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
    return true;
}

// shared_keys.cpp: the character that a key-down of this virtual key types on a US keyboard,
// 0 for none.
char CharacterFromVirtualKey(WPARAM vk, bool shift);

// shared_window.cpp.

// Calls the window's procedure directly, as SendMessage does.
LRESULT SendToWindow(WindowRecord *window, UINT message, WPARAM wParam, LPARAM lParam);
// Activation, as Win32 keeps it: one active window, told by WM_ACTIVATE when it becomes
// active and when it stops being active. MakeActive tells the one active before first; true
// if the window was not active before. MakeInactive: true if it was active.
bool MakeActive(WindowRecord *window);
bool MakeInactive(WindowRecord *window);
// What the default procedure tells for SC_MINIMIZE and SC_RESTORE once the window's state
// has changed (the layer changes it): the size, then the activation with the new minimised
// state.
void TellMinimised(WindowRecord *window);
void TellRestored(WindowRecord *window);

// Reports a failed call the platform's way (ReportFailure below), as "call: why".
void Fail(const char *call, const char *format, ...) __attribute__((format(printf, 2, 3)));

// What each layer gives the shared part besides MakeMessage (above): its platform's side of
// the calls whose records and messages are kept here. The shared part calls these, and the
// layer calls them too.

// Whether Shift is down now, as the layer last heard of it; what TranslateMessage types goes by
// it.
bool ShiftHeld();
// Sets the text of a failed call where the platform keeps it: SDL's error on Linux, the
// console on the web.
void ReportFailure(const char *text);
// Makes the platform's window (an SDL window, a canvas) for a record whose class, style,
// place and client size are set, hidden; false, with the failure reported and nothing kept,
// when it cannot.
bool OpenNativeWindow(WindowRecord *window, const char *title);
// Takes the platform's window away again, and what the layer kept of it.
void CloseNativeWindow(WindowRecord *window);
// Shows or hides the platform's window. Showing may be refused: false, and the window stays
// hidden.
bool ShowNativeWindow(WindowRecord *window, bool shown);
// Activation with what the platform does besides (MakeActive, MakeInactive). True if the
// window was not active before.
bool ActivateWindow(WindowRecord *window);
void DeactivateWindow(WindowRecord *window);
// What the default procedure does for the system commands, with the platform's window
// state: minimise and restore then tell of it (TellMinimised, TellRestored).
void MinimiseWindow(WindowRecord *window);
void MaximiseWindow(WindowRecord *window);
void RestoreWindow(WindowRecord *window);
// The procedure passed SC_SCREENSAVE or SC_MONITORPOWER on to the default procedure: it lets
// the screen saver start.
void AllowScreenSaver();
