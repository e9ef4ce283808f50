// Preloaded into the real program by the end-to-end tests: writes each message box's caption
// and text to the file named by RAINFIELD_MSGBOX_LOG, then shows the real box. When
// RAINFIELD_FAIL_CONTEXT is N, the Nth OpenGL context cannot be made. When
// RAINFIELD_MEMORY_LOG names a file, each new OpenGL context first writes there the resident
// memory in KiB, once the allocator has given back every free page it holds. When
// RAINFIELD_REFUSE_MODES is set, the X server is said to refuse every change of a CRTC's mode.
// Every swap interval the program sets is written to the file named by RAINFIELD_SWAP_LOG.
// When RAINFIELD_FAIL_RELEASE is set, no OpenGL context can be released from being current,
// so the program's close shows its "SHUTDOWN ERROR" box.
#include <SDL.h>
#include <X11/extensions/Xrandr.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <string>
#include <unistd.h>

extern "C" int SDL_ShowMessageBox(const SDL_MessageBoxData *data, int *buttonid) {
    using Real = int (*)(const SDL_MessageBoxData *, int *);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_ShowMessageBox"));
    if (const char *path = std::getenv("RAINFIELD_MSGBOX_LOG")) {
        if (FILE *log = std::fopen(path, "a")) {
            std::string text = data->message;
            for (size_t i = 0; (i = text.find('\n', i)) != std::string::npos;)
                text.replace(i, 1, "\\n");
            std::fprintf(log, "%s|%s|%d\n", data->title, text.c_str(), data->numbuttons);
            std::fclose(log);
        }
    }
    return real(data, buttonid);
}

extern "C" SDL_GLContext SDL_GL_CreateContext(SDL_Window *window) {
    using Real = SDL_GLContext (*)(SDL_Window *);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_GL_CreateContext"));
    static int made = 0;
    if (const char *path = std::getenv("RAINFIELD_MEMORY_LOG")) {
        // NOTE: freed memory stays resident in the allocator's holes and at the top of its
        // heap until it is trimmed; a leak would first fill those holes and not show at all.
        malloc_trim(0);
        long pages = 0, resident = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(statm);
        }
        if (FILE *log = std::fopen(path, "a")) {
            std::fprintf(log, "%ld\n", resident * (sysconf(_SC_PAGESIZE) / 1024));
            std::fclose(log);
        }
    }
    const char *failing = std::getenv("RAINFIELD_FAIL_CONTEXT");
    if (failing && ++made == std::atoi(failing)) {
        SDL_SetError("no context, as the test asked");
        return nullptr;
    }
    return real(window);
}

extern "C" Status XRRSetCrtcConfig(Display *display, XRRScreenResources *resources, RRCrtc crtc,
                                   Time timestamp, int x, int y, RRMode mode, Rotation rotation,
                                   RROutput *outputs, int noutputs) {
    using Real = Status (*)(Display *, XRRScreenResources *, RRCrtc, Time, int, int, RRMode,
                            Rotation, RROutput *, int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XRRSetCrtcConfig"));
    if (std::getenv("RAINFIELD_REFUSE_MODES")) return RRSetConfigFailed;
    return real(display, resources, crtc, timestamp, x, y, mode, rotation, outputs, noutputs);
}

extern "C" int SDL_GL_SetSwapInterval(int interval) {
    using Real = int (*)(int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_GL_SetSwapInterval"));
    if (const char *path = std::getenv("RAINFIELD_SWAP_LOG")) {
        if (FILE *log = std::fopen(path, "a")) {
            std::fprintf(log, "%d\n", interval);
            std::fclose(log);
        }
    }
    return real(interval);
}

extern "C" int SDL_GL_MakeCurrent(SDL_Window *window, SDL_GLContext context) {
    using Real = int (*)(SDL_Window *, SDL_GLContext);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_GL_MakeCurrent"));
    if (!context && std::getenv("RAINFIELD_FAIL_RELEASE")) {
        SDL_SetError("the context stays current, as the test asked");
        return -1;
    }
    return real(window, context);
}
