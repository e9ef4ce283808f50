// Modal message boxes through SDL's own. Return picks the first button, Escape the last.
// Where no box can be shown at all, the text goes to standard error with the reason, and
// the answer is the cautious one: No to a question, OK otherwise.
//
// NOTE: with no display, SDL 2.26 still starts zenity where it is installed; zenity cannot
// open one either and ends at once, and SDL takes that for a box closed without a choice, so
// the text would reach no one (and where zenity is missing, SDL's reason names zenity, not the
// display). So whether there is a display is asked before SDL is: with SDL's video up there
// is one, else an X server must answer, as the layer is X11's (sdl_init.cpp).
//
// NOTE: SDL shows an X11 box from a child process of its own, forked inside
// SDL_ShowMessageBox, and waits for it; the child has the program's signal handlers, and
// would outlive the program. So while a box is up:
//   - the child is killed when the program dies, however it dies: a handler run after every
//     fork of the program asks the kernel for it, in the box's child only (the display
//     guardian, forked at a mode switch, must outlive the program);
//   - SIGINT, SIGTERM and SIGHUP, to the program or to its process group, kill the child, so
//     that the box goes, and then end the program through the shell's own way out: the quit
//     is posted, and until the loop takes it the layer puts nothing more on the screen (no
//     box, no window shown, no display mode switched). The box answers with its first
//     button, Yes or OK: the one after which the shell goes on to its loop (a window, hidden)
//     or ends at once after an "ERROR" box, as it would have.
#include "sdl_platform.h"

#include <X11/Xlib.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// What the program and the box's child tell each other, in memory shared across the fork.
struct BoxWatch {
    std::atomic<pid_t> child; // the child showing the box, once it has said so
    std::atomic<int> ended;   // a signal has asked the program to end while the box is up
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the watch is shared with another process and read in signal handlers");

BoxWatch *boxWatch = nullptr;
// The program's process id while SDL_ShowMessageBox runs, 0 otherwise: a fork meanwhile is
// the box's.
volatile pid_t boxOwner = 0;

constexpr std::array<int, 3> endingSignals = {SIGINT, SIGTERM, SIGHUP};

// Runs in every child the program forks, before fork returns there: only async-signal-safe
// calls, as the child of a threaded process may make no other.
void OnForkInChild() {
    const pid_t owner = boxOwner;
    if (owner == 0) return;
    boxOwner = 0;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have died before the line above, and then no signal comes.
    if (getppid() != owner) _exit(1);
    // Told in this order, and the handler below tells in the other: one of the two sees
    // what the other has done, however they overlap.
    boxWatch->child.store(getpid());
    if (boxWatch->ended.load()) _exit(1);
}

void OnEndingSignal(int) {
    boxWatch->ended.store(1);
    const pid_t child = boxWatch->child.load();
    if (child > 0) kill(child, SIGKILL);
}

bool PrepareWatch() {
    if (boxWatch) return true;
    void *shared =
        mmap(nullptr, sizeof(BoxWatch), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        SDL_SetError("MessageBoxA: mmap failed");
        return false;
    }
    if (pthread_atfork(nullptr, nullptr, OnForkInChild) != 0) {
        munmap(shared, sizeof(BoxWatch));
        SDL_SetError("MessageBoxA: pthread_atfork failed");
        return false;
    }
    boxWatch = new (shared) BoxWatch{};
    return true;
}

// SDL_ShowMessageBox with the box's child watched; false, with 'ended' set, when a signal
// ended the box or came before it.
int ShowWatched(const SDL_MessageBoxData &box, int &chosen, bool &ended) {
    ended = false;
    if (!PrepareWatch()) return SDL_ShowMessageBox(&box, &chosen);
    boxWatch->child.store(0);
    boxWatch->ended.store(0);
    std::array<struct sigaction, endingSignals.size()> previous{};
    struct sigaction watching {};
    watching.sa_handler = OnEndingSignal;
    sigemptyset(&watching.sa_mask);
    for (const int signal : endingSignals)
        sigaddset(&watching.sa_mask, signal);
    for (size_t i = 0; i < endingSignals.size(); ++i) {
        sigaction(endingSignals[i], nullptr, &previous[i]);
        // A signal the program was started with ignored stays ignored, as it is after the box.
        if (previous[i].sa_handler != SIG_IGN) sigaction(endingSignals[i], &watching, nullptr);
    }
    boxOwner = getpid();
    int result = -1;
    if (!boxWatch->ended.load()) result = SDL_ShowMessageBox(&box, &chosen);
    boxOwner = 0;
    for (size_t i = 0; i < endingSignals.size(); ++i)
        sigaction(endingSignals[i], &previous[i], nullptr);
    boxWatch->child.store(0);
    ended = boxWatch->ended.load() != 0;
    return result;
}

// Whether a box has a display to be shown on; false, with the reason set, if not.
bool DisplayForBox() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        const char *name = std::getenv("DISPLAY");
        SDL_SetError("XOpenDisplay failed (DISPLAY %s%s%s)", name ? "is \"" : "is not set",
                     name ? name : "", name ? "\"" : "");
        return false;
    }
    XCloseDisplay(display);
    return true;
}

} // namespace

int MessageBoxButtons(UINT style, std::array<int, 2> &answers) {
    switch (style & 0x0F) {
    case MB_YESNO: answers = {IDYES, IDNO}; return 2;
    default: answers = {IDOK, 0}; return 1;
    }
}

Uint32 MessageBoxIconFlags(UINT style) {
    switch (style & 0xF0) {
    case MB_ICONSTOP: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONQUESTION: return SDL_MESSAGEBOX_INFORMATION;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    case MB_ICONINFORMATION: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
    }
}

int MessageBoxA(HWND, const char *text, const char *caption, UINT style) {
    std::array<int, 2> answers{};
    const int count = MessageBoxButtons(style, answers);
    std::array<SDL_MessageBoxButtonData, 2> buttons{};
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, answers[0],
                  answers[0] == IDYES ? "Yes" : "OK"};
    if (count == 2) {
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, answers[1], "No"};
    } else {
        buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    const SDL_MessageBoxData box = {MessageBoxIconFlags(style) |
                                        SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                    nullptr,
                                    caption ? caption : "",
                                    text ? text : "",
                                    count,
                                    buttons.data(),
                                    nullptr};
    // Once the end was asked for, no box more.
    if (layer.ending) return answers[0];
    int chosen = -1;
    bool ended = false;
    const int shown = DisplayForBox() ? ShowWatched(box, chosen, ended) : -1;
    if (ended) {
        layer.ending = true;
        PostQuitMessage(0);
        return answers[0];
    }
    if (shown != 0) {
        std::fprintf(stderr, "%s: %s (no message box: %s)\n", caption ? caption : "",
                     text ? text : "", SDL_GetError());
        return count == 2 ? IDNO : IDOK;
    }
    // A box closed without a choice gives the Escape answer.
    if (chosen != answers[0] && (count == 1 || chosen != answers[1])) chosen = answers[count - 1];
    return chosen;
}
