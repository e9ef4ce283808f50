// The recorder behind the trace build (see message_trace.h). Built on both platforms from this
// one file, without the renaming, so that it calls the platform's real routines.
//
// RAINFIELD_TRACE names a file that gets one line per message the shell acts on, as it reaches
// the window procedure, written at once so that a test can follow the run:
//   <opening> <message> [<what the shell reads from it>]
// where <opening> counts the class registrations (1 for the first window, 2 after one F1, ...).
// RAINFIELD_FRAMES names a file that gets "<frames> <milliseconds>" about four times a second:
// the buffer swaps so far, and the time since the first.
// RAINFIELD_SPLASHES names a file that gets, after each frame that a splash of the pointer's
// height went into, "<frames> <row>,<column> ..." for each point of it: the points the frame
// began from at exactly that height, which only a fresh splash leaves (a raindrop's is one of
// them half the time).
// RAINFIELD_CALLS names a file that gets one line per call the shell makes to switch the
// display or to give back what an opening made, with what it returned:
//   <opening> <routine>(<arguments>) = <result>
// where a handle is shown as NULL or as what it is, and a mode by its size and depth. Kept
// apart from the messages, so that each record holds one kind of thing.
// RAINFIELD_SOUNDS names a file that gets one line per splash handed to the sound while it
// plays (sound/sound_switch.h): "<frame of sound it is heard at> <pan>".
#include "../../sound/sound_switch.h"
#include "shell.h"

#include "../../surface/surface.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

WNDPROC shellProcedure = nullptr;
int openings = 0;
std::FILE *traceFile = nullptr;
std::FILE *frameFile = nullptr;
std::FILE *callFile = nullptr;
std::FILE *splashFile = nullptr;
std::FILE *soundFile = nullptr;
bool filesOpened = false;

void RecordSplash(long long frame, float pan) {
    std::fprintf(soundFile, "%lld %.3f\n", frame, static_cast<double>(pan));
    std::fflush(soundFile);
}

void OpenFiles() {
    if (filesOpened) return;
    filesOpened = true;
    // Written as binary, so that Windows ends the lines as Linux does.
    if (const char *path = std::getenv("RAINFIELD_TRACE")) traceFile = std::fopen(path, "wb");
    if (const char *path = std::getenv("RAINFIELD_FRAMES")) frameFile = std::fopen(path, "wb");
    if (const char *path = std::getenv("RAINFIELD_CALLS")) callFile = std::fopen(path, "wb");
    if (const char *path = std::getenv("RAINFIELD_SPLASHES")) splashFile = std::fopen(path, "wb");
    if (const char *path = std::getenv("RAINFIELD_SOUNDS")) soundFile = std::fopen(path, "wb");
    if (soundFile) splashHanded = RecordSplash;
}

// A handle's argument as the call record shows it.
const char *Given(const void *handle, const char *what) {
    return handle ? what : "NULL";
}

__attribute__((format(printf, 1, 2))) void RecordCall(const char *format, ...) {
    OpenFiles();
    if (!callFile) return;
    std::fprintf(callFile, "%d ", openings);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(callFile, format, arguments);
    va_end(arguments);
    std::fputc('\n', callFile);
    std::fflush(callFile);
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
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        std::fprintf(traceFile, "%d %s %d,%d\n", openings,
                     message == WM_LBUTTONDOWN ? "WM_LBUTTONDOWN" : "WM_LBUTTONUP",
                     GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_MOUSEMOVE:
        // The drags alone, which the shell acts on; how many moves a drag gives depends on how
        // fast each platform reads the pointer, and its end is the release's point.
        if ((wParam & MK_LBUTTON) == 0) return;
        std::fprintf(traceFile, "%d WM_MOUSEMOVE MK_LBUTTON\n", openings);
        break;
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
    // The frame has exchanged the grids and stepped: the prior one is the state it began from.
    bool splashed = false;
    for (int row = 0; splashFile && row < gridSize; ++row) {
        for (int column = 0; column < gridSize; ++column) {
            if (priorHeights[row][column] != pointerSplashHeight) continue;
            if (!splashed) std::fprintf(splashFile, "%ld", frames + 1);
            splashed = true;
            std::fprintf(splashFile, " %d,%d", row, column);
        }
    }
    if (splashed) {
        std::fputc('\n', splashFile);
        std::fflush(splashFile);
    }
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

LONG WINAPI TracedChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags) {
    const LONG result = ChangeDisplaySettingsA(mode, flags);
    if (mode) {
        RecordCall("ChangeDisplaySettingsA(%lux%lux%lu, %s) = %ld",
                   static_cast<unsigned long>(mode->dmPelsWidth),
                   static_cast<unsigned long>(mode->dmPelsHeight),
                   static_cast<unsigned long>(mode->dmBitsPerPel),
                   flags == CDS_FULLSCREEN ? "CDS_FULLSCREEN" : "other flags",
                   static_cast<long>(result));
    } else {
        RecordCall("ChangeDisplaySettingsA(NULL, %lu) = %ld", static_cast<unsigned long>(flags),
                   static_cast<long>(result));
    }
    return result;
}

int WINAPI TracedShowCursor(BOOL show) {
    const int count = ShowCursor(show);
    RecordCall("ShowCursor(%s) = %d", show ? "TRUE" : "FALSE", count);
    return count;
}

BOOL WINAPI TracedWglMakeCurrent(HDC deviceContext, HGLRC renderContext) {
    const BOOL made = wglMakeCurrent(deviceContext, renderContext);
    RecordCall("wglMakeCurrent(%s, %s) = %d", Given(deviceContext, "dc"),
               Given(renderContext, "rc"), made ? 1 : 0);
    return made;
}

BOOL WINAPI TracedWglDeleteContext(HGLRC renderContext) {
    const BOOL deleted = wglDeleteContext(renderContext);
    RecordCall("wglDeleteContext(%s) = %d", Given(renderContext, "rc"), deleted ? 1 : 0);
    return deleted;
}

int WINAPI TracedReleaseDC(HWND window, HDC deviceContext) {
    const int released = ReleaseDC(window, deviceContext);
    RecordCall("ReleaseDC(%s, %s) = %d", Given(window, "window"), Given(deviceContext, "dc"),
               released ? 1 : 0);
    return released;
}

BOOL WINAPI TracedDestroyWindow(HWND window) {
    const BOOL destroyed = DestroyWindow(window);
    RecordCall("DestroyWindow(%s) = %d", Given(window, "window"), destroyed ? 1 : 0);
    return destroyed;
}

BOOL WINAPI TracedUnregisterClassA(const char *className, HINSTANCE instance) {
    const BOOL unregistered = UnregisterClassA(className, instance);
    RecordCall("UnregisterClassA(%s, %s) = %d", className ? className : "NULL",
               Given(instance, "instance"), unregistered ? 1 : 0);
    return unregistered;
}
