// The frame rate of the Linux program fullscreen where the display has no 512 x 384 mode,
// against its rate in its window. There the layer emulates the mode: the program still draws
// 512 x 384, in the corner of a drawable as large as the screen, and at each swap the layer
// copies that corner zoomed up over the whole screen (platform/linux/sdl_scale.cpp). That
// copy, the program's clearing of a screen-sized buffer and its swap are what fullscreen
// costs beyond the window, and on a software renderer
// (llvmpipe, which Xvfb gets from Mesa) they grow with the screen. So the trace build, which
// counts its swaps, runs on private Xvfb screens of 1024 x 768 and 1920 x 1080 at 24 bits:
// windowed and fullscreen in turn, a few rounds, each left to draw for some seconds after a
// second of warming up, with the medians and their ratio per screen. The goal is fullscreen at
// no less than 0.8 of the windowed rate; each screen is told as meeting it or not, and only a
// run that did not come up to draw, or a window not of the size its way should give, fails the
// benchmark.
#include "frame_rate.h"

#include "support/xserver.h"

#include <cstdio>
#include <vector>

namespace {

// The least share of the windowed rate that fullscreen should keep.
constexpr double goal = 0.8;

// The size the program draws at, in its window and in the emulated mode alike.
constexpr int drawnWidth = 512, drawnHeight = 384;

enum Way { windowed, fullscreen, ways };

struct Screen {
    const char *geometry = nullptr; // as Xvfb's -screen takes it
    XServer server = {};
    Display *display = nullptr;
    int width = 0, height = 0;
    std::vector<double> rates[ways] = {};
};

// Disconnects from the screens' servers and ends them.
void StopScreens(Screen (&screens)[2]) {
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

double Ratio(double fullscreenRate, double windowedRate) {
    return windowedRate > 0.0 ? fullscreenRate / windowedRate : 0.0;
}

} // namespace

int main(int argc, char **argv) {
    int rounds = 3;
    double seconds = 3.0;
    if (!ReadRoundsAndSeconds(argc, argv, "fullscreen_bench", rounds, seconds)) return 2;
    Screen screens[2] = {{"1024x768x24"}, {"1920x1080x24"}};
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
                    screen.width, screen.height, ratio, ratio >= goal ? "meets" : "MISSES", goal);
    }

    StopScreens(screens);
    return drawn && sized ? 0 : 1;
}
