// The Win32 subset that the shell relies on, over SDL2 on X11: start-up, reset and shut-down
// of the layer, and the hangup signal. sdl_platform.h lists the files of the layer and what
// each does.
#include "sdl_platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// Whether the session has a D-Bus bus for the program: named by DBUS_SESSION_BUS_ADDRESS, or
// the user's bus in the runtime directory, where libdbus looks when nothing names one.
bool SessionBusKnown() {
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
           S_ISSOCK(bus.st_mode);
}

// SDL turns SIGINT and SIGTERM into its quit event; a hangup is given the same way out, so
// the display mode is restored however the program is told to end.
void OnHangup(int) {
    hangupPending = 1;
}

} // namespace

bool PlatformStartup() {
    // NOTE: the display-mode change goes through XRandR, the guardian and the fullscreen state
    // through X11, so the layer is X11's whatever SDL_VIDEODRIVER asks for; on a Wayland
    // desktop it runs through Xwayland. A hint of normal priority would give way to the
    // environment: SDL 2.26's own Wayland driver crashes when a GL window is made again (F1),
    // its offscreen driver shows no message box, its dummy driver cannot open a window.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The program ends through WM_CLOSE and WM_QUIT, never because SDL saw its last window go.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The screen saver is held off only while a window asks for it (see AskAboutScreenSaver);
    // SDL's default would hold it off for as long as video is up.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A fullscreen window stays up when focus moves, as a Win32 popup does.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // NOTE: a write to the X server after it has gone raises SIGPIPE in whichever thread made
    // it, Mesa's among them, and would end the program by that signal. Ignored, the write
    // fails with EPIPE and Xlib's I/O error handler says the connection broke and exits 1.
    std::signal(SIGPIPE, SIG_IGN);
    // NOTE: SDL connects to the session's D-Bus bus as it starts (for the screen saver and the
    // input methods). Where there is none, libdbus under X11 starts one (dbus-launch) that
    // outlives the program, shared by everything on that display until the X server ends. So
    // where no bus is known, SDL is pointed at an address that no bus is at; the program's
    // children (the boxes' helper) see the environment as it was, and SDL does not ask again.
    const bool noBus = !SessionBusKnown();
    if (noBus) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);
    const int started = SDL_Init(SDL_INIT_VIDEO);
    if (noBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (started != 0) {
        std::fprintf(stderr, "rainfield: cannot open the display (SDL_Init: %s)\n", SDL_GetError());
        return false;
    }
    std::signal(SIGHUP, OnHangup);
    return true;
}

void ResetLayer() {
    ReleaseDisplayMode();
    SDL_GL_MakeCurrent(nullptr, nullptr);
    for (auto &rc : layer.renderContexts) {
        if (rc.used) SDL_GL_DeleteContext(rc.context);
    }
    for (auto &w : records.windows) {
        if (w.used) SDL_DestroyWindow(SdlPartOf(&w).window);
    }
    SDL_ShowCursor(SDL_ENABLE);
    SDL_EnableScreenSaver();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    hangupPending = 0;
    layer = LayerState{};
    records = RecordTables{};
    messageQueue = MessageQueue{};
}

void PlatformShutdown() {
    ResetLayer();
    SDL_Quit();
}
