// The program's sound as the tests hear it: the raw sound a file sink wrote, read back as
// interleaved stereo floats for support/onsets.h, and the program run on without sound,
// silent and saying so once.
#pragma once

#include "command.h"
#include "desktop.h"
#include "program.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The file's raw sound, of 32-bit float samples (SDL's disk driver) or of 16-bit signed ones
// (ALSA's file plugin), in the float samples the onsets are found in.
inline std::vector<float> FloatSoundIn(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> sound(bytes.size() / sizeof(float));
    std::memcpy(sound.data(), bytes.data(), sound.size() * sizeof(float));
    return sound;
}
inline std::vector<float> Int16SoundIn(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> sound(bytes.size() / 2);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        std::int16_t sample = 0;
        std::memcpy(&sample, &bytes[2 * i], 2);
        sound[i] = sample / 32768.0f;
    }
    return sound;
}

// How many times the program has said on its standard error that it runs on silent.
inline int TimesSaidSilent(const Program &program) {
    int said = 0;
    for (const std::string &line : LinesOf(ErrorText(program)))
        said += line.rfind("rainfield: no sound, running on silent (", 0) == 0;
    return said;
}

// Presses F9 in the window of a program that can have no sound, and expects it to say so
// once and run on (its picture moves); then presses F9 `again` times more, and expects it to
// run on with not a word more.
inline void ExpectF9RunsOnSilent(Display *display, Window window, const Program &program,
                                 int again) {
    PressKey(display, window, "F9");
    EXPECT_TRUE(WaitFor("the program to say it has no sound", patience,
                        [&] { return TimesSaidSilent(program) == 1; }));
    const Picture before = Capture(display, window);
    EXPECT_TRUE(WaitFor("the picture to move after F9", patience,
                        [&] { return Capture(display, window).pixels != before.pixels; }));
    for (int i = 0; i < again; ++i)
        PressKey(display, window, "F9");
    const Picture later = Capture(display, window);
    EXPECT_TRUE(WaitFor("the picture to move after F9 again", patience,
                        [&] { return Capture(display, window).pixels != later.pixels; }));
    EXPECT_EQ(TimesSaidSilent(program), 1) << ErrorText(program);
}
