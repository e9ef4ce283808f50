// The frame rate of the Linux program fullscreen where the display has no 512 x 384 mode,
// against its rate in its window. There the layer emulates the mode: the program draws its
// frame at the output's own pixels, in the largest 4:3 rectangle the screen holds
// (platform/linux/sdl_scale.cpp), so its clear, its drawing and its swap cost with the
// screen's size on a software renderer (llvmpipe, which Xvfb gets from Mesa). So the trace
// build, which counts its swaps, runs on private Xvfb screens of 1024 x 768, 1920 x 1080 and
// 2560 x 1440 at 24 bits: windowed and fullscreen in turn, a few rounds, each left to draw for
// some seconds after a second of warming up, with the medians and their ratio per screen. The
// benchmark pins itself, and so the programs it starts, to four of the processors it may run
// on, as llvmpipe uses as many threads as it sees processors. The goals: fullscreen at no less
// than 0.8 of the windowed rate up to 1920 x 1080, 0.7 at 2560 x 1440; each screen is told as
// meeting its goal or not, and only a run that did not come up to draw, or a window not of the
// size its way should give, fails the benchmark.
#include "frame_rate.h"

#include "support/xserver.h"

#include <cstdio>
#include <sched.h>
#include <string>
#include <vector>

namespace {

// The processors the benchmark keeps to.
constexpr int pinnedProcessors = 4;

// The size the program draws at, in its window and in the emulated mode alike.
constexpr int drawnWidth = 512, drawnHeight = 384;

enum Way { windowed, fullscreen, ways };

struct Screen {
    const char *geometry = nullptr; // as Xvfb's -screen takes it
    double goal = 0.8;              // the least share of the windowed rate fullscreen should keep
    XServer server = {};
    Display *display = nullptr;
    int width = 0, height = 0;
    std::vector<double> rates[ways] = {};
};

// Disconnects from the screens' servers and ends them.
void StopScreens(Screen (&screens)[3]) {
    for (Screen &screen : screens) {
        if (screen.display) DisconnectDesktop(screen.display);
        screen.display = nullptr;
        StopXServer(screen.server);
    }
}

// Starts the screen's Xvfb and connects to it; false, having said which call failed, if either
// could not be done.
bool StartScreen(Screen &screen) {
    screen.server = StartXvfb(screen.geometry);
    if (screen.server.display.empty()) {
        std::fprintf(stderr, "fullscreen_bench: StartXvfb could not start Xvfb with a %s screen\n",
                     screen.geometry);
        return false;
    }
    UseXServer(screen.server);
    screen.display = ConnectDesktop();
    if (!screen.display) {
        std::fprintf(stderr, "fullscreen_bench: XOpenDisplay could not open %s\n",
                     screen.server.display.c_str());
        return false;
    }
    ScreenSize(screen.display, screen.width, screen.height);
    return true;
}

// Whether the run drew in a window of the size that way should give; says so if not.
bool SizedAsExpected(const Screen &screen, Way way, const FrameRate &rate) {
    if (rate.perSecond <= 0.0) return true; // told of already, by what it waited for in vain
    const int width = way == fullscreen ? screen.width : drawnWidth;
    const int height = way == fullscreen ? screen.height : drawnHeight;
    if (rate.width == width && rate.height == height) return true;
    std::fprintf(stderr,
                 "fullscreen_bench: %s on the %d x %d screen, WindowGeometry gives a %d x %d "
                 "window, not %d x %d\n",
                 way == fullscreen ? "fullscreen" : "windowed", screen.width, screen.height,
                 rate.width, rate.height, width, height);
    return false;
}

// Keeps the benchmark, and every program it starts, to the first four of the processors it
// may run on; says which, or why not.
void PinProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::perror("fullscreen_bench: sched_getaffinity");
        return;
    }
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    std::string list;
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < pinnedProcessors; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &pinned);
        if (taken++ > 0) list += ',';
        list += std::to_string(cpu);
    }
    if (sched_setaffinity(0, sizeof pinned, &pinned) != 0) {
        std::perror("fullscreen_bench: sched_setaffinity");
        return;
    }
    std::printf("pinned to processors %s\n", list.c_str());
}

double Ratio(double fullscreenRate, double windowedRate) {
    return windowedRate > 0.0 ? fullscreenRate / windowedRate : 0.0;
}

} // namespace

int main(int argc, char **argv) {
    int rounds = 3;
    double seconds = 3.0;
    if (!ReadRoundsAndSeconds(argc, argv, "fullscreen_bench", rounds, seconds)) return 2;
    PinProcessors();
    Screen screens[3] = {{"1024x768x24", 0.8}, {"1920x1080x24", 0.8}, {"2560x1440x24", 0.7}};
    for (Screen &screen : screens) {
        if (!StartScreen(screen)) {
            StopScreens(screens);
            return 1;
        }
    }

    // "Start FullScreen?" answered No, and Yes.
    const FrameRun runs[ways] = {{RAINFIELD_BINARY, {}, "Escape"},
                                 {RAINFIELD_BINARY, {}, "Return"}};
    bool sized = true;
    std::printf("%-10s %-6s %14s %16s %8s\n", "screen", "round", "windowed fps", "fullscreen fps",
                "ratio");
    // Alternated, so that drift in the machine's load hits both ways and both screens alike.
    for (int round = 1; round <= rounds; ++round) {
        for (Screen &screen : screens) {
            UseXServer(screen.server);
            double rate[ways] = {};
            for (int way = windowed; way < ways; ++way) {
                const FrameRate measured = MeasureFrameRate(screen.display, runs[way], seconds);
                sized = SizedAsExpected(screen, static_cast<Way>(way), measured) && sized;
                rate[way] = measured.perSecond;
                screen.rates[way].push_back(rate[way]);
            }
            std::printf("%4dx%-5d %-6d %14.1f %16.1f %8.3f\n", screen.width, screen.height, round,
                        rate[windowed], rate[fullscreen], Ratio(rate[fullscreen], rate[windowed]));
        }
    }
    bool drawn = true;
    for (const Screen &screen : screens) {
        const double windowedRate = Median(screen.rates[windowed]);
        const double fullscreenRate = Median(screen.rates[fullscreen]);
        drawn = drawn && windowedRate > 0.0 && fullscreenRate > 0.0;
        std::printf("%4dx%-5d %-6s %14.1f %16.1f %8.3f\n", screen.width, screen.height, "median",
                    windowedRate, fullscreenRate, Ratio(fullscreenRate, windowedRate));
    }
    for (const Screen &screen : screens) {
        const double ratio =
            Ratio(Median(screen.rates[fullscreen]), Median(screen.rates[windowed]));
        std::printf("%d x %d: fullscreen draws %.3f of the windowed rate: %s the goal of %.1f\n",
                    screen.width, screen.height, ratio, ratio >= screen.goal ? "meets" : "MISSES",
                    screen.goal);
    }

    StopScreens(screens);
    return drawn && sized ? 0 : 1;
}
