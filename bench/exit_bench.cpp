// How soon the ways out end: the latencies that docs/figures.md's "within a second" rests
// on, each measured a few times on the real program, with the median and the worst of the
// runs. The tests only wait for these things, with the suite's patience; here they are timed.
//   display back after SIGKILL: fullscreen on Xorg's dummy driver, from the kill of the
//     program to the screen at the desktop's size again (the guardian's give-back);
//   guardian gone after the X server: from the SIGTERM that ends the server to the guardian's
//     end (the program left running);
//   guardian gone after Esc: from the Esc key's press, fullscreen, to the guardian's end (the
//     program gives the mode back, tells the guardian, and it ends);
//   exit without a display: from the program's start, with DISPLAY empty or naming no
//     server, to its end;
//   exit after losing the X server: windowed on Xvfb, from the SIGTERM that ends the server to
//     the program's end.
// Processes are timed through pidfds, which tell a process's end as it happens whether or not
// it is a child of this one; the screen is looked at every millisecond.
#include "support/desktop.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef RAINFIELD_GUARDIAN
#error "RAINFIELD_GUARDIAN must name the display guardian's program"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// A descriptor that becomes readable when the process ends, or -1.
int WatchEnd(pid_t pid) {
    return pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
}

// Milliseconds from the time until the watched process ends; -1 if it does not within the
// patience. Closes the descriptor.
double EndsAfter(int process, Clock::time_point from) {
    if (process < 0) return -1.0;
    pollfd ended{process, POLLIN, 0};
    const int ready = poll(&ended, 1, static_cast<int>(patience * 1000));
    const double milliseconds = ready == 1 ? MillisecondsSince(from) : -1.0;
    close(process);
    return milliseconds;
}

// Milliseconds from the time until the screen is this size, looked at every millisecond; -1
// if it does not become so within the patience.
double ScreenAfter(Display *display, int width, int height, Clock::time_point from) {
    const auto end = from + std::chrono::duration<double>(patience);
    while (Clock::now() < end) {
        int w = 0, h = 0;
        ScreenSize(display, w, h);
        if (w == width && h == height) return MillisecondsSince(from);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1.0;
}

// The program fullscreen on a 512 x 384 screen and drawing, and its guardian's pid; -1 if it
// did not come so far (the program is then forgotten).
pid_t OpenFullscreen(Display *display, Program &program, Window &window) {
    program = StartProgram();
    window = 0;
    pid_t guardian = -1;
    if (AnswerQuestion(display, "Start FullScreen?", "Return") &&
        (window = WaitForWindow(display, "Purlen 1.2", patience)) != 0 &&
        ScreenBecomes(display, 512, 384, patience) && PollUntil(patience, [&] {
            return (guardian = ChildRunning(program.pid, RAINFIELD_GUARDIAN)) > 0;
        })) {
        DrawnPicture(display, window);
        return guardian;
    }
    ForgetProgram(program);
    return -1;
}

struct Figures {
    const char *what;
    std::vector<double> milliseconds; // one per run; -1 where it did not happen
};

// The run that killed the program fullscreen; the display back is timed.
double DisplayBackAfterKill(Display *display) {
    Program program;
    Window window = 0;
    const pid_t guardian = OpenFullscreen(display, program, window);
    if (guardian < 0) return -1.0;
    const int guardianEnd = WatchEnd(guardian);
    const auto killed = Clock::now();
    kill(program.pid, SIGKILL);
    const double back = ScreenAfter(display, 1024, 768, killed);
    WaitForExit(program, patience);
    ForgetProgram(program);
    // The next run starts with this one's guardian gone.
    EndsAfter(guardianEnd, killed);
    return back;
}

double GuardianGoneAfterEsc(Display *display) {
    Program program;
    Window window = 0;
    const pid_t guardian = OpenFullscreen(display, program, window);
    if (guardian < 0) return -1.0;
    const int guardianEnd = WatchEnd(guardian);
    // Pressed, and seen by the server, when the call returns; let go once timed.
    HoldKey(display, window, "Escape", true);
    const double gone = EndsAfter(guardianEnd, Clock::now());
    HoldKey(display, window, "Escape", false);
    WaitForExit(program, patience);
    ForgetProgram(program);
    ScreenBecomes(display, 1024, 768, patience);
    return gone;
}

// A server of its own for each run, as the run ends it.
double GuardianGoneAfterXServer() {
    XServer server = StartDummyXorg();
    if (server.display.empty()) return -1.0;
    UseXServer(server);
    Display *display = ConnectDesktop();
    double gone = -1.0;
    if (display) {
        Program program;
        Window window = 0;
        const pid_t guardian = OpenFullscreen(display, program, window);
        DisconnectDesktop(display);
        if (guardian > 0) {
            const int guardianEnd = WatchEnd(guardian);
            const auto told = Clock::now();
            kill(server.pid, SIGTERM);
            gone = EndsAfter(guardianEnd, told);
            WaitForExit(program, patience);
            ForgetProgram(program);
        }
    }
    StopXServer(server);
    return gone;
}

double ExitWithoutDisplay(const char *where) {
    setenv("DISPLAY", where, 1);
    const auto started = Clock::now();
    Program program = StartProgram();
    const double ended = EndsAfter(WatchEnd(program.pid), started);
    const int code = WaitForExit(program, patience);
    ForgetProgram(program);
    return code == 1 ? ended : -1.0;
}

double ExitAfterLosingXServer() {
    XServer server = StartXvfb("1024x768x24");
    if (server.display.empty()) return -1.0;
    UseXServer(server);
    Display *display = ConnectDesktop();
    double ended = -1.0;
    if (display) {
        Program program = StartProgram();
        const bool windowed = AnswerQuestion(display, "Start FullScreen?", "Escape");
        const Window window = windowed ? WaitForDrawnWindow(display, "Purlen 1.2") : 0;
        DisconnectDesktop(display);
        if (window) {
            const int programEnd = WatchEnd(program.pid);
            const auto told = Clock::now();
            kill(server.pid, SIGTERM);
            ended = EndsAfter(programEnd, told);
            if (WaitForExit(program, patience) != 1) ended = -1.0;
        }
        ForgetProgram(program);
    }
    StopXServer(server);
    return ended;
}

// Median and worst of the runs; false if any run did not get there.
bool Report(const Figures &figures) {
    std::vector<double> sorted = figures.milliseconds;
    std::sort(sorted.begin(), sorted.end());
    const bool complete = !sorted.empty() && sorted.front() >= 0.0;
    std::printf("%-44s", figures.what);
    if (complete) {
        std::printf(" %9.1f ms %9.1f ms  (", sorted[sorted.size() / 2], sorted.back());
        for (size_t i = 0; i < figures.milliseconds.size(); ++i)
            std::printf("%s%.1f", i ? ", " : "", figures.milliseconds[i]);
        std::printf(")\n");
    } else {
        std::printf(" did not happen in every run (patience %.0f s)\n", patience);
    }
    return complete;
}

} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (runs < 1) {
        std::fprintf(stderr, "usage: exit_bench [runs >= 1]\n");
        return 2;
    }
    std::vector<Figures> all = {{"display back after SIGKILL (the guardian)", {}},
                                {"guardian gone after Esc", {}},
                                {"guardian gone after the X server's end", {}},
                                {"exit without a display (DISPLAY empty)", {}},
                                {"exit without a display (DISPLAY=:191)", {}},
                                {"exit after losing the X server", {}}};

    XServer xorg = StartDummyXorg();
    if (xorg.display.empty()) {
        std::fprintf(stderr, "exit_bench: Xorg with the dummy driver could not start\n");
        return 1;
    }
    UseXServer(xorg);
    Display *display = ConnectDesktop();
    if (!display) {
        std::fprintf(stderr, "exit_bench: cannot connect to %s\n", xorg.display.c_str());
        StopXServer(xorg);
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        all[0].milliseconds.push_back(DisplayBackAfterKill(display));
        all[1].milliseconds.push_back(GuardianGoneAfterEsc(display));
    }
    DisconnectDesktop(display);
    StopXServer(xorg);
    for (int run = 0; run < runs; ++run) {
        all[2].milliseconds.push_back(GuardianGoneAfterXServer());
        all[3].milliseconds.push_back(ExitWithoutDisplay(""));
        all[4].milliseconds.push_back(ExitWithoutDisplay(":191"));
        all[5].milliseconds.push_back(ExitAfterLosingXServer());
    }

    std::printf("%-44s %12s %12s  (runs)\n", "latency", "median", "worst");
    bool complete = true;
    for (const Figures &figures : all)
        complete = Report(figures) && complete;
    return complete ? 0 : 1;
}
