// The frame rate of the Windows program under Wine against the Linux program, on the same
// private Xvfb and the same Mesa: the trace builds of both, which count their buffer swaps,
// run in turn a few times, each left to draw for some seconds after a second of warming up.
// Windowed, what separates them is Wine's cost per GL call. Fullscreen, Wine refuses Xvfb the
// 512 x 384 mode and the Windows layer emulates it: the frame drawn at the screen's pixels
// (platform/windows/windows_scale.cpp), whose cost grows with the screen on a software
// renderer; so the Windows program runs windowed and fullscreen on a screen of 1024 x 768 and
// one of 1920 x 1080, with the medians and the fullscreen's share of the windowed rate. There
// is no goal; only a run that did not come up to draw fails the benchmark.
#include "frame_rate.h"

#include "support/wine.h"
#include "support/xserver.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef RAINFIELD_WINDOWS_TRACE_BINARY
#error "RAINFIELD_WINDOWS_TRACE_BINARY must name the Windows trace build"
#endif

namespace {

enum Way { linuxWindowed, wineWindowed, wineFullscreen, ways };

// Measures each way on the screen, alternated round by round so that drift in the machine's
// load hits all alike; false if a run did not come up to draw.
bool MeasureScreen(const char *geometry, int rounds, double seconds, const std::string &prefix) {
    XServer server = StartXvfb(geometry);
    if (server.display.empty()) {
        std::fprintf(stderr, "wine_frame_bench: StartXvfb could not start Xvfb with a %s screen\n",
                     geometry);
        return false;
    }
    UseXServer(server);
    Display *display = ConnectDesktop();
    if (!display) {
        std::fprintf(stderr, "wine_frame_bench: XOpenDisplay could not open %s\n",
                     server.display.c_str());
        StopXServer(server);
        return false;
    }
    const FrameRun runs[ways] = {{RAINFIELD_BINARY, {}, "Escape"},
                                 {RAINFIELD_WINDOWS_TRACE_BINARY, prefix, "n"},
                                 {RAINFIELD_WINDOWS_TRACE_BINARY, prefix, "y"}};
    std::vector<double> rates[ways];
    std::printf("%s screen\n%-6s %14s %14s %16s %8s %8s\n", geometry, "round", "Linux fps",
                "Wine fps", "Wine full fps", "Wine/L", "full/win");
    for (int round = 1; round <= rounds; ++round) {
        double rate[ways] = {};
        for (int w = 0; w < ways; ++w) {
            rate[w] = MeasureFrameRate(display, runs[w], seconds).perSecond;
            rates[w].push_back(rate[w]);
        }
        std::printf("%-6d %14.1f %14.1f %16.1f %8.3f %8.3f\n", round, rate[0], rate[1], rate[2],
                    rate[0] > 0.0 ? rate[1] / rate[0] : 0.0,
                    rate[1] > 0.0 ? rate[2] / rate[1] : 0.0);
    }
    double median[ways] = {};
    for (int w = 0; w < ways; ++w)
        median[w] = Median(rates[w]);
    std::printf("%-6s %14.1f %14.1f %16.1f %8.3f %8.3f\n", "median", median[0], median[1],
                median[2], median[0] > 0.0 ? median[1] / median[0] : 0.0,
                median[1] > 0.0 ? median[2] / median[1] : 0.0);
    // Wine's session goes before the X server it ran on.
    EndWineSession(prefix);
    DisconnectDesktop(display);
    StopXServer(server);
    return median[0] > 0.0 && median[1] > 0.0 && median[2] > 0.0;
}

} // namespace

int main(int argc, char **argv) {
    int rounds = 3;
    double seconds = 5.0;
    if (!ReadRoundsAndSeconds(argc, argv, "wine_frame_bench", rounds, seconds)) return 2;
    if (access(RAINFIELD_WINDOWS_TRACE_BINARY, R_OK) != 0) {
        std::fprintf(stderr, "wine_frame_bench: %s is not there: make windows builds it\n",
                     RAINFIELD_WINDOWS_TRACE_BINARY);
        return 1;
    }
    std::string prefix = MakeWinePrefix();
    if (prefix.empty()) {
        std::fprintf(stderr, "wine_frame_bench: MakeWinePrefix made no Wine prefix\n");
        return 1;
    }
    bool drawn = true;
    for (const char *geometry : {"1024x768x24", "1920x1080x24"})
        drawn = MeasureScreen(geometry, rounds, seconds, prefix) && drawn;
    RemoveWinePrefix(prefix);
    return drawn ? 0 : 1;
}
