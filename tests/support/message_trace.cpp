// The recorder behind the trace build (see message_trace.h). Built on both platforms from this
// one file, without the renaming, so that it calls the platform's real routines.
//
// RAINFIELD_TRACE names a file that gets one line per message the shell acts on, as it reaches
// the window procedure, written at once so that a test can follow the run:
//   <opening> <message> [<what the shell reads from it>]
// where <opening> counts the class registrations (1 for the first window, 2 after one F1, ...).
// RAINFIELD_FRAMES names a file that gets "<frames> <milliseconds>" about four times a second:
// the buffer swaps so far, and the time since the first.
#include "shell.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

WNDPROC shellProcedure = nullptr;
int openings = 0;
std::FILE *traceFile = nullptr;
std::FILE *frameFile = nullptr;
bool filesOpened = false;

void OpenFiles() {
    if (filesOpened) return;
    filesOpened = true;
    // Written as binary, so that Windows ends the lines as Linux does.
    if (const char *path = std::getenv("RAINFIELD_TRACE")) traceFile = std::fopen(path, "wb");
    if (const char *path = std::getenv("RAINFIELD_FRAMES")) frameFile = std::fopen(path, "wb");
}

const char *KeyName(WPARAM key) {
    switch (key) {
    case VK_ESCAPE: return "Esc";
    case VK_F1: return "F1";
    case VK_F2: return "F2";
    case VK_F3: return "F3";
    case VK_F4: return "F4";
    case VK_F5: return "F5";
    case VK_F6: return "F6";
    case VK_F7: return "F7";
    case VK_F8: return "F8";
    default: return nullptr;
    }
}

const char *CommandName(WPARAM command) {
    switch (command & 0xFFF0) {
    case SC_SIZE: return "SC_SIZE";
    case SC_MOVE: return "SC_MOVE";
    case SC_MINIMIZE: return "SC_MINIMIZE";
    case SC_MAXIMIZE: return "SC_MAXIMIZE";
    case SC_CLOSE: return "SC_CLOSE";
    case SC_RESTORE: return "SC_RESTORE";
    case SC_SCREENSAVE: return "SC_SCREENSAVE";
    case SC_MONITORPOWER: return "SC_MONITORPOWER";
    default: return nullptr;
    }
}

void Record(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!traceFile) return;
    const auto l = static_cast<std::uintptr_t>(lParam);
    switch (message) {
    case WM_ACTIVATE:
        std::fprintf(traceFile, "%d WM_ACTIVATE minimised=%d\n", openings,
                     HIWORD(wParam) != 0 ? 1 : 0);
        break;
    case WM_SIZE:
        std::fprintf(traceFile, "%d WM_SIZE %dx%d %s\n", openings, LOWORD(l), HIWORD(l),
                     renderContext ? "with context" : "before context");
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (const char *name = KeyName(wParam)) {
            std::fprintf(traceFile, "%d %s %s\n", openings,
                         message == WM_KEYDOWN ? "WM_KEYDOWN" : "WM_KEYUP", name);
        }
        break;
    case WM_SYSCOMMAND:
        if (const char *name = CommandName(wParam); name && (wParam & 0xF) == 0) {
            std::fprintf(traceFile, "%d WM_SYSCOMMAND %s\n", openings, name);
        } else {
            std::fprintf(traceFile, "%d WM_SYSCOMMAND 0x%llx\n", openings,
                         static_cast<unsigned long long>(wParam));
        }
        break;
    case WM_CLOSE: std::fprintf(traceFile, "%d WM_CLOSE\n", openings); break;
    default: return;
    }
    std::fflush(traceFile);
}

LRESULT CALLBACK TracingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Record(message, wParam, lParam);
    return shellProcedure(window, message, wParam, lParam);
}

} // namespace

ATOM WINAPI TracedRegisterClassA(const WNDCLASSA *windowClass) {
    OpenFiles();
    ++openings;
    WNDCLASSA traced = *windowClass;
    shellProcedure = windowClass->lpfnWndProc;
    traced.lpfnWndProc = TracingProcedure;
    return RegisterClassA(&traced);
}

BOOL WINAPI TracedPeekMessageA(MSG *message, HWND window, UINT first, UINT last, UINT remove) {
    const BOOL taken = PeekMessageA(message, window, first, last, remove);
    if (taken && message->message == WM_QUIT && traceFile) {
        std::fprintf(traceFile, "%d WM_QUIT %llu\n", openings,
                     static_cast<unsigned long long>(message->wParam));
        std::fflush(traceFile);
    }
    return taken;
}

BOOL WINAPI TracedSwapBuffers(HDC deviceContext) {
    using Clock = std::chrono::steady_clock;
    static long frames = 0;
    static Clock::time_point first;
    static Clock::time_point lastWritten;
    const BOOL swapped = SwapBuffers(deviceContext);
    const Clock::time_point now = Clock::now();
    if (frames++ == 0) first = lastWritten = now;
    if (frameFile && now - lastWritten >= std::chrono::milliseconds(250)) {
        lastWritten = now;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - first).count();
        std::fprintf(frameFile, "%ld %lld\n", frames, static_cast<long long>(ms));
        std::fflush(frameFile);
    }
    return swapped;
}
