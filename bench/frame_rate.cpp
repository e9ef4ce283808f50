/*
 * Starts a trace build that writes its counts to a temporary file, and polls that file for two
 * samples while the program runs. The rate comes from the difference between them, so start-up and
 * warm-up are left out. A step that fails skips the later ones but still reaches the clean-up,
 * with the rate left at 0.
 */
#include "frame_rate.h"

#include "support/wait.h"
#include "support/wine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

struct Sample {
    long frames = 0;
    long long milliseconds = 0;
};

// The first count written at or after the time, if there is one yet.
bool CountAt(const std::string &path, long long milliseconds, Sample &sample) {
    // Opened anew at each poll and read from the top, so counts added since the last look are
    // found; the caller's sample is written only on success.
    std::ifstream in(path);
    Sample s;
    while (in >> s.frames >> s.milliseconds) {
        if (s.milliseconds >= milliseconds) {
            sample = s;
            return true;
        }
    }
    return false;
}

} // namespace

FrameRate MeasureFrameRate(Display *display, const FrameRun &run, double seconds) {
    char frames[] = "/tmp/rainfield-frames-XXXXXX";
    close(mkstemp(frames));
    const bool windows = run.binary.ends_with(".exe");
    Program program =
        StartProgram({run.binary,
                      run.winePrefix,
                      {{"RAINFIELD_FRAMES", windows ? WindowsPath(frames) : frames}}});
    FrameRate rate;
    const Window box = WaitForWindow(display, "Start FullScreen?", patience);
    if (box) {
        PressKey(display, box, run.answer);
        const Window window = WaitForWindow(display, "Purlen 1.2", patience);
        Sample first, last;
        const long long span = static_cast<long long>(seconds * 1000.0);
        if (window &&
            WaitFor("a second of frames", patience, [&] { return CountAt(frames, 1000, first); }) &&
            WaitFor("the frames of the measurement", seconds + patience,
                    [&] { return CountAt(frames, first.milliseconds + span, last); })) {
            // Divided by the time between the two samples, not by the span asked for, as the
            // second may come later than that: 183 frames over 3050 ms give 60.0 per second.
            rate.perSecond = 1000.0 * static_cast<double>(last.frames - first.frames) /
                             static_cast<double>(last.milliseconds - first.milliseconds);
            // The size has to be read before Escape ends the program and its window.
            int x = 0, y = 0;
            WindowGeometry(display, window, x, y, rate.width, rate.height);
        }
        if (window) PressKey(display, window, "Escape");
    }
    WaitForExit(program, patience);
    ForgetProgram(program);
    unlink(frames);
    return rate;
}

bool ReadRoundsAndSeconds(int argc, char **argv, const char *name, int &rounds, double &seconds) {
    if (argc > 1) rounds = std::atoi(argv[1]);
    if (argc > 2) seconds = std::atof(argv[2]);
    // Text that is no number was read as 0, so it is refused here too.
    if (rounds >= 1 && seconds > 0.0) return true;
    std::fprintf(stderr, "usage: %s [rounds >= 1] [seconds > 0]\n", name);
    return false;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
