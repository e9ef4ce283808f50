// The frame rate of a trace build as the desktop benchmarks measure it. The trace build writes
// its buffer swaps so far, with the milliseconds since the first, to the file RAINFIELD_FRAMES
// names, about four times a second (tests/support/message_trace.cpp); a run starts it, answers
// its start box with a key, lets it draw a second to warm up, and counts the swaps of a
// measured interval after that. Mesa and the X server are whatever the display names.
#pragma once

#include "support/desktop.h"

#include <string>
#include <vector>

// One run of a trace build.
struct FrameRun {
    std::string binary = {};       // the Linux trace build, or the Windows one (.exe) under Wine
    std::string winePrefix = {};   // where a Windows program runs
    const char *answer = "Escape"; // the key that answers "Start FullScreen?"
};

// What the run gave: frames per second, 0 if it did not come up to draw; and the size of the
// window it drew in, as it was at the end of the interval.
struct FrameRate {
    double perSecond = 0.0;
    int width = 0, height = 0;
};

// Runs the program on the display for the seconds after its warm-up, ends it with Escape, and
// gives its rate.
FrameRate MeasureFrameRate(Display *display, const FrameRun &run, double seconds);

// The benchmark's arguments, [rounds >= 1] [seconds > 0], each left at the value given when
// absent; false, with the usage on standard error, when they are out of range.
bool ReadRoundsAndSeconds(int argc, char **argv, const char *name, int &rounds, double &seconds);

// The middle one of the values (the upper of the two middle ones, for an even count); 0 for
// none.
double Median(std::vector<double> values);
