// The test framework before Xlib, whose macros (None, Bool) clash with its names.
#include "desktop.h"
#include "wait.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef RAINFIELD_BINARY
#error "RAINFIELD_BINARY must name the program under test"
#endif

namespace {

// SDL writes titles as UTF-8, which XFetchName does not hand out, so the bytes are read
// as they stand.
std::string Title(Display *display, Window window) {
    XTextProperty property{};
    std::string title;
    if (XGetWMName(display, window, &property) && property.value) {
        title.assign(reinterpret_cast<const char *>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

// Searches the tree below the root: a window manager puts each top-level window inside a
// frame of its own.
Window FindBelow(Display *display, Window parentWindow, const std::string &title, int depth) {
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (Title(display, children[i]) == title) {
            found = children[i];
        } else if (depth > 0) {
            found = FindBelow(display, children[i], title, depth - 1);
        }
    }
    if (children) XFree(children);
    return found;
}

Window FindWindow(Display *display, const std::string &title) {
    return FindBelow(display, DefaultRootWindow(display), title, 2);
}

// The titles of the windows shown now, for a failure that says what there was instead.
void ShownTitles(Display *display, Window parentWindow, int depth, std::string &titles) {
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (const std::string title = Title(display, children[i]); !title.empty()) {
            titles += titles.empty() ? "\"" : ", \"";
            titles += title + "\"";
        }
        if (depth > 0) ShownTitles(display, children[i], depth - 1, titles);
    }
    if (children) XFree(children);
}

int IgnoreErrors(Display *, XErrorEvent *) {
    return 0;
}

bool startingJob = false;

} // namespace

void Pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Display *ConnectDesktop() {
    XSetErrorHandler(IgnoreErrors);
    return XOpenDisplay(nullptr);
}

void DisconnectDesktop(Display *display) {
    XCloseDisplay(display);
}

Program StartProgram() {
    Program program;
    char boxTemplate[] = "/tmp/rainfield-boxes-XXXXXX";
    char errorTemplate[] = "/tmp/rainfield-stderr-XXXXXX";
    close(mkstemp(boxTemplate));
    const int errorFd = mkstemp(errorTemplate);
    program.boxLog = boxTemplate;
    program.errorLog = errorTemplate;
    program.pid = fork();
    if (program.pid == 0) {
        // As from a terminal: a test runner started in the background has SIGINT ignored,
        // and the program would inherit that.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        dup2(errorFd, 2);
        setenv("RAINFIELD_MSGBOX_LOG", boxTemplate, 1);
        setenv("LD_PRELOAD", RAINFIELD_SPY, 1);
        // The spy is not instrumented; that is fine for a sanitizer build of the program.
        setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
        if (startingJob) {
            setpgid(0, 0);
            setenv("ASAN_OPTIONS",
                   "detect_leaks=0:verify_asan_link_order=0:handle_segv=0:handle_abort=0", 1);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
        }
        execl(RAINFIELD_BINARY, RAINFIELD_BINARY, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(errorFd);
    return program;
}

Program StartProgramAsJob() {
    startingJob = true;
    Program program = StartProgram();
    startingJob = false;
    // Here as well as in the child, so that the group stands whichever of the two runs first.
    if (program.pid > 0) setpgid(program.pid, program.pid);
    return program;
}

Window WaitForWindow(Display *display, const std::string &title, double seconds) {
    Window found = 0;
    const auto shown = WaitFor("a window titled \"" + title + "\"", seconds,
                               [&] { return (found = FindWindow(display, title)) != 0; });
    if (!shown) {
        std::string titles;
        ShownTitles(display, DefaultRootWindow(display), 2, titles);
        ADD_FAILURE() << shown.message() << "; shown: " << (titles.empty() ? "nothing" : titles);
    }
    return found;
}

::testing::AssertionResult WaitUntilGone(Display *display, Window window, double seconds) {
    return WaitFor("the window to go", seconds, [&] {
        XWindowAttributes attributes;
        return !XGetWindowAttributes(display, window, &attributes) ||
               attributes.map_state != IsViewable;
    });
}

int OurWindows(Display *display) {
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return -1;
    int ours = 0;
    for (unsigned i = 0; i < count; ++i) {
        const std::string title = Title(display, children[i]);
        ours += title == "Purlen 1.2" || title == "Drissa v1.1";
    }
    if (children) XFree(children);
    return ours;
}

bool WindowExists(Display *display, const std::string &title) {
    return FindWindow(display, title) != 0;
}

void HoldKey(Display *display, Window window, const char *keyName, bool down) {
    // NOTE: with no window manager nothing moves the focus, so the test gives it before a
    // press. A release goes wherever the focus is: the key may have closed the window.
    if (down) {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        const auto focused = WaitFor("the window to take the keyboard focus", patience, [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            return focus == window;
        });
        if (!focused) ADD_FAILURE() << focused.message() << " (for " << keyName << ")";
    }
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keyName));
    XTestFakeKeyEvent(display, code, down ? True : False, 0);
    XSync(display, False);
}

void PressKey(Display *display, Window window, const char *keyName) {
    // Held a quarter of a second, as a person's finger does: the program looks at held keys
    // once per frame, so a press and release within one frame would go unseen, and on a
    // loaded machine a frame now and then takes over a tenth. X repeats a key only after
    // 0.66 s, so the press is one key-down.
    HoldKey(display, window, keyName, true);
    Pause(0.25);
    HoldKey(display, window, keyName, false);
}

namespace {
volatile std::sig_atomic_t rainStopping = 0;
void OnStopRain(int) {
    rainStopping = 1;
}
} // namespace

pid_t StartRain(Display *display, Window window) {
    // The focus is given here, once: the taps only press and release.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child talks to the server on a connection of its own and never returns into the
    // test framework.
    struct sigaction stop {};
    stop.sa_handler = OnStopRain;
    sigaction(SIGTERM, &stop, nullptr);
    Display *own = XOpenDisplay(nullptr);
    if (!own) _exit(1);
    const KeyCode f2 = XKeysymToKeycode(own, XStringToKeysym("F2"));
    while (!rainStopping) {
        XTestFakeKeyEvent(own, f2, True, 0);
        XSync(own, False);
        Pause(0.1);
        XTestFakeKeyEvent(own, f2, False, 0);
        XSync(own, False);
        Pause(0.05);
    }
    XCloseDisplay(own);
    _exit(0);
}

void StopRain(pid_t &rain) {
    if (rain <= 0) return;
    kill(rain, SIGTERM);
    waitpid(rain, nullptr, 0);
    rain = -1;
}

void WindowGeometry(Display *display, Window window, int &x, int &y, int &width, int &height) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
}

void ScreenSize(Display *display, int &width, int &height) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

Picture Capture(Display *display, Window window) {
    // Read from the screen, clipped to it: a window that reaches past the screen's edge
    // cannot be read whole from the window itself.
    int x = 0, y = 0, width = 0, height = 0;
    WindowGeometry(display, window, x, y, width, height);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, screenWidth), bottom = std::min(y + height, screenHeight);
    if (right <= left || bottom <= top) return {};
    Picture picture;
    picture.width = right - left;
    picture.height = bottom - top;
    XImage *image = XGetImage(display, DefaultRootWindow(display), left, top,
                              static_cast<unsigned>(picture.width),
                              static_cast<unsigned>(picture.height), AllPlanes, ZPixmap);
    if (!image) return {};
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            const unsigned long p = XGetPixel(image, column, row);
            const unsigned r = (p & image->red_mask) * 255 / image->red_mask;
            const unsigned g = (p & image->green_mask) * 255 / image->green_mask;
            const unsigned b = (p & image->blue_mask) * 255 / image->blue_mask;
            picture.pixels[static_cast<size_t>(row) * picture.width + column] =
                (r << 16) | (g << 8) | b;
        }
    }
    XDestroyImage(image);
    return picture;
}

::testing::AssertionResult CursorBecomes(Display *display, Window window, bool hidden) {
    int x = 0, y = 0, width = 0, height = 0;
    WindowGeometry(display, window, x, y, width, height);
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x + width / 2,
                 y + height / 2);
    XSync(display, False);
    // The cursor follows the pointer and the window's own setting a moment later.
    return WaitFor(hidden ? "a blank cursor over the window" : "a visible cursor over the window",
                   patience, [&] {
                       XFixesCursorImage *cursor = XFixesGetCursorImage(display);
                       if (!cursor) return false;
                       bool blank = true;
                       for (unsigned i = 0; i < unsigned(cursor->width) * cursor->height; ++i)
                           blank &= (cursor->pixels[i] >> 24) == 0;
                       XFree(cursor);
                       return blank == hidden;
                   });
}

pid_t StartWindowManager(Display *display) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid < 0) return -1;
    // A window manager has the screen once it owns the screen's WM_S0 selection, redirects
    // the mapping of the root's children, and has put up its EWMH check window (openbox does
    // that last of the three, when it is ready to manage).
    const Atom managerSelection = XInternAtom(display, "WM_S0", False);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window root = DefaultRootWindow(display);
    bool ended = false;
    const auto owned = WaitFor("openbox to manage the screen", patience, [&] {
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (ended) return true;
        XWindowAttributes attributes{};
        if (XGetSelectionOwner(display, managerSelection) == None ||
            !XGetWindowAttributes(display, root, &attributes) ||
            !(attributes.all_event_masks & SubstructureRedirectMask))
            return false;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *value = nullptr;
        const bool checked = XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type,
                                                &format, &items, &after, &value) == Success &&
                             items == 1;
        if (value) XFree(value);
        return checked;
    });
    if (ended || !owned) {
        if (!ended) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

void StopWindowManager(pid_t &pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

void Minimise(Display *display, Window window) {
    XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
}

// A client message about the window, of the given type, carrying one value and the time.
void SendClientMessage(Display *display, Window target, Window window, const char *type, long value,
                       long mask) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = value;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, target, False, mask, &event);
    XSync(display, False);
}

void Restore(Display *display, Window window) {
    // As a taskbar does: the window manager is asked to make the window active again.
    SendClientMessage(display, DefaultRootWindow(display), window, "_NET_ACTIVE_WINDOW", 2,
                      SubstructureRedirectMask | SubstructureNotifyMask);
    XMapRaised(display, window);
    XSync(display, False);
}

bool IsMinimised(Display *display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsViewable;
}

void CloseBox(Display *display, Window window) {
    SendClientMessage(display, window, window, "WM_PROTOCOLS",
                      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)),
                      NoEventMask);
}

std::string WindowClass(Display *display, Window window) {
    XClassHint hint{};
    std::string name;
    if (XGetClassHint(display, window, &hint)) {
        if (hint.res_class) name = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return name;
}

namespace {

// A process's state letter and parent, from /proc; false if there is no such process.
bool ProcessState(pid_t pid, char &state, pid_t &parent) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    // The name in parentheses may itself hold spaces and parentheses.
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 > text.size()) return false;
    std::istringstream rest(text.substr(nameEnd + 2));
    return static_cast<bool>(rest >> state >> parent);
}

} // namespace

pid_t ChildRunning(pid_t parent, const std::string &program) {
    std::error_code error;
    const std::string wanted = std::filesystem::canonical(program, error).string();
    if (error) return -1;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        char state = 0;
        pid_t itsParent = 0;
        if (!ProcessState(pid, state, itsParent) || itsParent != parent || state == 'Z') continue;
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path() / "exe", unreadable).string() == wanted)
            return pid;
    }
    return -1;
}

bool ProcessEnded(pid_t pid) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    char state = 0;
    pid_t parent = 0;
    return !ProcessState(pid, state, parent) || state == 'Z' || state == 'X';
}

namespace {

// The program's exit code once it has ended, or -1 while it runs.
int Reap(Program &program) {
    int status = 0;
    if (program.pid <= 0 || waitpid(program.pid, &status, WNOHANG) != program.pid) return -1;
    program.pid = -1;
    program.endedAt = std::chrono::steady_clock::now();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int WaitForExit(Program &program, double seconds) {
    int code = -1;
    const auto ended =
        WaitFor("the program to end", seconds, [&] { return (code = Reap(program)) >= 0; });
    if (ended) return code;
    ADD_FAILURE() << ended.message();
    kill(program.pid, SIGKILL);
    waitpid(program.pid, nullptr, 0);
    program.pid = -1;
    return -1;
}

void ForgetProgram(Program &program) {
    if (program.pid > 0) {
        kill(program.pid, SIGKILL);
        waitpid(program.pid, nullptr, 0);
        program.pid = -1;
    }
    unlink(program.boxLog.c_str());
    unlink(program.errorLog.c_str());
}

bool Running(const Program &program) {
    siginfo_t info{};
    return program.pid > 0 &&
           waitid(P_PID, static_cast<id_t>(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

std::string ErrorText(const Program &program) {
    std::ifstream in(program.errorLog);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SaysXServerLost(const std::string &text) {
    return text.find("X connection to :") != std::string::npos ||
           text.find("fatal IO error") != std::string::npos;
}

std::vector<std::string> BoxesShown(const Program &program) {
    std::vector<std::string> boxes;
    std::ifstream in(program.boxLog);
    for (std::string line; std::getline(in, line);)
        boxes.push_back(line);
    return boxes;
}

namespace {

// Wine in the prefix, with Mono and Gecko off so that nothing asks to be downloaded, and the
// menu builder off so that nothing is written outside the prefix. Wine's debugging messages
// are off unless WINEDEBUG asks for some.
void UseWinePrefix(const std::string &prefix) {
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    setenv("WINEDEBUG", "-all", 0);
}

// Runs one of Wine's own tools in the prefix and waits for it; its exit code, or -1 if it
// did not end within the seconds.
int RunWineTool(const std::string &prefix, std::vector<std::string> command, double seconds,
                bool withoutDisplay) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        UseWinePrefix(prefix);
        if (withoutDisplay) unsetenv("DISPLAY");
        std::vector<char *> argv;
        for (auto &a : command)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Program tool;
    tool.pid = pid;
    return WaitForExit(tool, seconds);
}

} // namespace

std::string MakeWinePrefix() {
    char directory[] = "/tmp/rainfield-wine-XXXXXX";
    if (!mkdtemp(directory)) {
        ADD_FAILURE() << "could not make a folder for the Wine prefix";
        return {};
    }
    // Ten times the usual patience: Wine sets up a whole Windows installation here.
    const int code = RunWineTool(directory, {"wineboot", "--init"}, 10 * patience, true);
    // The session that set the prefix up has no display; the programs start their own.
    EndWineSession(directory);
    if (code != 0) {
        ADD_FAILURE() << "wineboot --init in " << directory << " gave " << code;
        std::string failed = directory;
        RemoveWinePrefix(failed);
        return {};
    }
    return directory;
}

void EndWineSession(const std::string &prefix) {
    if (prefix.empty()) return;
    RunWineTool(prefix, {"wineserver", "-k"}, patience, true);
    RunWineTool(prefix, {"wineserver", "-w"}, patience, true);
    // NOTE: a Wine process caught starting up as its wineserver ends can outlive it; the
    // prefix in its environment tells it, and it goes too.
    const auto stragglers = [&] {
        std::vector<pid_t> found;
        DIR *processes = opendir("/proc");
        if (!processes) return found;
        const std::string mark = "WINEPREFIX=" + prefix;
        while (const dirent *entry = readdir(processes)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) continue;
            std::ifstream in("/proc/" + std::to_string(pid) + "/environ");
            for (std::string variable; std::getline(in, variable, '\0');) {
                if (variable == mark) {
                    found.push_back(pid);
                    break;
                }
            }
        }
        closedir(processes);
        return found;
    };
    for (const pid_t pid : stragglers())
        kill(pid, SIGKILL);
    const auto gone = WaitFor("the Wine processes of " + prefix + " to end", patience,
                              [&] { return stragglers().empty(); });
    if (!gone) ADD_FAILURE() << gone.message();
}

void RemoveWinePrefix(std::string &prefix) {
    if (prefix.empty()) return;
    EndWineSession(prefix);
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("rm", "rm", "-rf", "--", prefix.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    prefix.clear();
}

std::string WindowsPath(const std::string &path) {
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

::testing::AssertionResult AnswerQuestion(Display *display, const std::string &caption,
                                          const char *key) {
    const Window box = WaitForWindow(display, caption, patience);
    if (box == 0) return ::testing::AssertionFailure() << "no question \"" << caption << "\"";
    PressKey(display, box, key);
    return WaitUntilGone(display, box, patience);
}

Window WaitForDrawnWindow(Display *display, const std::string &title) {
    const Window window = WaitForWindow(display, title, patience);
    if (window == 0) return 0;
    const auto drawn = WaitFor("a drawn frame in \"" + title + "\"", patience,
                               [&] { return LitPixels(Capture(display, window)) > 5000; });
    if (!drawn) {
        ADD_FAILURE() << drawn.message();
        return 0;
    }
    return window;
}

Program StartProgramAt(const std::string &binary, const std::string &winePrefix,
                       const std::vector<std::pair<std::string, std::string>> &environment) {
    const bool windows = binary.size() > 4 && binary.compare(binary.size() - 4, 4, ".exe") == 0;
    Program program;
    char errorTemplate[] = "/tmp/rainfield-stderr-XXXXXX";
    const int errorFd = mkstemp(errorTemplate);
    program.errorLog = errorTemplate;
    program.pid = fork();
    if (program.pid == 0) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        dup2(errorFd, 2);
        for (const auto &[name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (windows) {
            UseWinePrefix(winePrefix);
            execlp("wine", "wine", binary.c_str(), static_cast<char *>(nullptr));
        } else {
            execl(binary.c_str(), binary.c_str(), static_cast<char *>(nullptr));
        }
        _exit(127);
    }
    close(errorFd);
    return program;
}
