// The frame rate of the Windows program under Wine against the Linux program, on the same
// private Xvfb and the same Mesa: the trace builds of both, which count their buffer swaps,
// run in turn a few times, each windowed and left to draw for some seconds after a second of
// warming up. What separates them is Wine's cost per GL call; there is no goal.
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

int main(int argc, char **argv) {
    int rounds = 3;
    double seconds = 5.0;
    if (!ReadRoundsAndSeconds(argc, argv, "wine_frame_bench", rounds, seconds)) return 2;
    if (access(RAINFIELD_WINDOWS_TRACE_BINARY, R_OK) != 0) {
        std::fprintf(stderr, "wine_frame_bench: %s is not there: make windows builds it\n",
                     RAINFIELD_WINDOWS_TRACE_BINARY);
        return 1;
    }
    XServer server = StartXvfb("1024x768x24");
    if (server.display.empty()) {
        std::fprintf(stderr, "wine_frame_bench: could not start Xvfb\n");
        return 1;
    }
    UseXServer(server);
    Display *display = ConnectDesktop();
    std::string prefix = MakeWinePrefix();
    if (!display || prefix.empty()) {
        std::fprintf(stderr, "wine_frame_bench: no display or no Wine prefix\n");
        StopXServer(server);
        return 1;
    }

    const FrameRun runs[2] = {{RAINFIELD_BINARY, {}, "Escape"},
                              {RAINFIELD_WINDOWS_TRACE_BINARY, prefix, "n"}};
    std::vector<double> rates[2];
    std::printf("%-6s %14s %14s %8s\n", "round", "Linux fps", "Wine fps", "ratio");
    // Alternated, so that drift in the machine's load hits both alike.
    for (int round = 1; round <= rounds; ++round) {
        double rate[2] = {};
        for (int p = 0; p < 2; ++p) {
            rate[p] = MeasureFrameRate(display, runs[p], seconds).perSecond;
            rates[p].push_back(rate[p]);
        }
        std::printf("%-6d %14.1f %14.1f %8.3f\n", round, rate[0], rate[1],
                    rate[0] > 0.0 ? rate[1] / rate[0] : 0.0);
    }
    const double linuxRate = Median(rates[0]), wineRate = Median(rates[1]);
    std::printf("%-6s %14.1f %14.1f %8.3f\n", "median", linuxRate, wineRate,
                linuxRate > 0.0 ? wineRate / linuxRate : 0.0);

    RemoveWinePrefix(prefix);
    DisconnectDesktop(display);
    StopXServer(server);
    return linuxRate > 0.0 && wineRate > 0.0 ? 0 : 1;
}
