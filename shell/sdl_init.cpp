// The Win32 subset that the shell relies on, implemented over SDL2 on X11. It provides:
//   sdl_init.cpp     start-up and shut-down of SDL's video, the instance handle, hangup handling
//   sdl_window.cpp   window classes and windows: register, adjust, create, show, focus, destroy
//   sdl_message.cpp  the message queue, virtual-key codes, translation, dispatch, default handling
//   sdl_display.cpp  the display-mode change (through XRandR) and the cursor counter
//   x11_modes.cpp    the screen's modes through XRandR, shared with the display guardian
//   x11_guardian.cpp starting the display guardian, which gives the mode back if the program
//                    ends without doing so (its own program: guardian_main.cpp)
//   sdl_context.cpp  device contexts, pixel formats, the OpenGL context and the buffer swap
//   sdl_msgbox.cpp   modal message boxes
//   sdl_main.cpp     the process entry that calls WinMain
#include "sdl_platform.h"

#include <csignal>
#include <cstdio>

volatile std::sig_atomic_t hangupPending = 0;

namespace {
InstanceRecord programInstance;

// SDL turns SIGINT and SIGTERM into its quit event; a hangup is given the same way out, so
// the display mode is restored however the program is told to end.
void OnHangup(int) {
    hangupPending = 1;
}
} // namespace

bool PlatformStartup() {
    // NOTE: the display-mode change goes through XRandR, so the layer is X11's; on a Wayland
    // desktop it runs through XWayland.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // The program ends through WM_CLOSE and WM_QUIT, never because SDL saw its last window go.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The screen saver is held off only while a window asks for it (see AskAboutScreenSaver);
    // SDL's default would hold it off for as long as video is up.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A fullscreen window stays up when focus moves, as a Win32 popup does.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "rainfield: cannot open the display (SDL_Init: %s)\n", SDL_GetError());
        return false;
    }
    std::signal(SIGHUP, OnHangup);
    return true;
}

void PlatformShutdown() {
    ReleaseDisplayMode();
    SDL_Quit();
}

HINSTANCE GetModuleHandleA(const char *) {
    return &programInstance;
}
