// The real program's sound on Linux, through SDL2's disk driver, which writes what it would
// play to a file with no sound card: off until F9, each splash heard where it landed, F9 again
// stops it; and a program with no way to play that runs on, silent, and says so once.
#include "../../sound/sound.h"
#include "support/command.h"
#include "support/desktop_fixture.h"
#include "support/onsets.h"
#include "support/sound_heard.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t bytesPerFrame = soundChannels * sizeof(float);

std::int64_t FileSize(const std::string &path) {
    struct stat s {};
    return stat(path.c_str(), &s) == 0 ? static_cast<std::int64_t>(s.st_size) : -1;
}

// Whether the process holds the file open, as /proc shows its descriptors.
bool HoldsOpen(pid_t pid, const std::string &path) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR *fds = opendir(folder.c_str());
    if (!fds) return false;
    bool open = false;
    while (const dirent *entry = readdir(fds)) {
        char target[PATH_MAX] = {};
        const std::string link = folder + "/" + entry->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) > 0 && path == target) open = true;
    }
    closedir(fds);
    return open;
}

struct HandedSplash {
    std::int64_t frame;
    float pan;
};
std::vector<HandedSplash> SplashesIn(const std::string &path) {
    std::vector<HandedSplash> splashes;
    for (const std::string &line : LinesOf(FileText(path))) {
        std::istringstream fields(line);
        HandedSplash s{};
        if (fields >> s.frame >> s.pan) splashes.push_back(s);
    }
    return splashes;
}

// The milliseconds of the last line the trace build wrote to its frames file; -1 before one.
long long MillisecondsDrawn(const std::string &path) {
    long long frames = 0, ms = -1;
    std::istringstream in(FileText(path));
    while (in >> frames >> ms) {
    }
    return ms;
}

class SoundProgramTest : public DesktopTest {
  protected:
    Window StartWindowed(const Launch &launch) {
        Connect(StartXvfb("1024x768x24"));
        if (HasFatalFailure()) return 0;
        program = StartProgram(launch);
        Answer("Start FullScreen?", "Escape");
        return WaitForDrawnWindow(display, "Purlen 1.2");
    }
};

TEST_F(SoundProgramTest, F9PlaysEachSplashWhereItLandedAndF9AgainStopsIt) {
    TemporaryFolder folder("sound");
    const std::string sound = folder.path + "/sound.raw", splashes = folder.path + "/splashes",
                      frames = folder.path + "/frames";
    const Window window = StartWindowed({.binary = RAINFIELD_TRACE_BINARY,
                                         .environment = {{"SDL_AUDIODRIVER", "disk"},
                                                         {"SDL_DISKAUDIOFILE", sound},
                                                         {"RAINFIELD_SOUNDS", splashes},
                                                         {"RAINFIELD_FRAMES", frames}}});
    ASSERT_NE(window, 0u);

    // Before the key: the timer's drops land, one a second, and nothing is opened or heard.
    ASSERT_TRUE(WaitFor("2.5 s of frames drawn", patience,
                        [&] { return MillisecondsDrawn(frames) >= 2500; }));
    EXPECT_EQ(FileSize(sound), -1) << "an audio device was opened before F9";
    EXPECT_TRUE(SplashesIn(splashes).empty());

    PressKey(display, window, "F9");
    ASSERT_TRUE(WaitFor("the sound to be written", patience, [&] { return FileSize(sound) > 0; }))
        << ErrorText(program);
    // Rain as F2 tapped gives it, with the loud bed it raises, for some seconds of sound.
    rain = StartRain(display, window);
    ASSERT_TRUE(WaitFor("6 s of sound", patience,
                        [&] { return FileSize(sound) >= 6 * soundRate * bytesPerFrame; }));
    StopRain(rain);
    PressKey(display, window, "F9");
    EXPECT_TRUE(WaitFor("the audio device closed after F9 again", patience,
                        [&] { return !HoldsOpen(program.pid, sound); }));
    const std::int64_t written = FileSize(sound);
    // The rain goes on, silent; then Esc ends it as ever.
    const long long stoppedAt = MillisecondsDrawn(frames);
    EXPECT_TRUE(WaitFor("frames drawn after the sound stopped", patience,
                        [&] { return MillisecondsDrawn(frames) > stoppedAt; }));
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_EQ(FileSize(sound), written) << "sound written after F9 stopped it";

    // Each splash has its onset in the sound, by frame of sound (the disk driver runs faster
    // than the clock, so wall time would not tell): at the frame it was handed over for, one
    // block on from the sound rendered by the frame it landed in.
    // NOTE: SDL's audio thread writes silence while the device is still paused, between its
    // opening and the unpausing that follows at once; on a loaded machine it may write a block
    // of it first, which moves every later frame of the file on by that block. So each onset
    // may stand up to a block after its frame, but by the same amount for every splash.
    const std::vector<float> heard = FloatSoundIn(sound);
    const std::vector<std::int64_t> onsets = FindOnsets(heard);
    const std::vector<HandedSplash> handed = SplashesIn(splashes);
    const auto heardFrames = static_cast<std::int64_t>(heard.size() / soundChannels);
    int checked = 0, placed = 0;
    // The least and the most an onset came after its frame, of the splashes heard alone.
    std::int64_t lateness[2] = {0, 0};
    int timed = 0;
    for (const HandedSplash &s : handed) {
        if (s.frame < 0 || s.frame + onsetWindow > heardFrames) continue;
        ++checked;
        // A splash just after another may be heard in the other's onset.
        std::int64_t earliest = s.frame;
        for (const HandedSplash &t : handed) {
            if (t.frame < earliest && earliest - t.frame <= onsetGap) earliest = t.frame;
        }
        std::int64_t onset = -1;
        for (std::int64_t o : onsets) {
            if (onset < 0 && o >= earliest - onsetWindow && o <= s.frame + soundBlock) onset = o;
        }
        if (onset >= 0 && earliest == s.frame) {
            const std::int64_t late = onset - s.frame;
            lateness[0] = timed == 0 ? late : std::min(lateness[0], late);
            lateness[1] = timed == 0 ? late : std::max(lateness[1], late);
            ++timed;
        }
        std::int64_t nearest = -1;
        for (std::int64_t o : onsets) {
            if (nearest < 0 || std::abs(o - s.frame) < std::abs(nearest - s.frame)) nearest = o;
        }
        EXPECT_GE(onset, 0) << "no onset for the splash handed over at frame " << s.frame
                            << "; the nearest onset is at " << nearest;
        // Where it landed: the side it landed on the louder, in its first 5 ms, when no other
        // splash sounds then.
        bool alone = true;
        for (const HandedSplash &t : handed)
            alone = alone && (&t == &s || std::abs(t.frame - s.frame) > soundRate / 30);
        if (onset < 0 || !alone || std::abs(s.pan) < 0.5f) continue;
        double left = 0.0, right = 0.0;
        for (std::int64_t i = onset; i < onset + soundRate / 200; ++i) {
            left += static_cast<double>(heard[2 * i]) * heard[2 * i];
            right += static_cast<double>(heard[2 * i + 1]) * heard[2 * i + 1];
        }
        ++placed;
        EXPECT_GT((s.pan < 0.0f ? left / right : right / left), 2.0)
            << "the splash at frame " << s.frame << " with pan " << s.pan;
    }
    EXPECT_LE(lateness[1] - lateness[0], onsetWindow)
        << "the splashes heard from " << lateness[0] << " to " << lateness[1]
        << " frames after their frames: not each at its own";
    EXPECT_GE(checked, 10) << "splashes heard";
    EXPECT_GE(timed, 5) << "splashes heard with no other just before";
    EXPECT_GE(placed, 1) << "splashes well to one side";
}

// The energy of frames [from, to) of the sound written so far.
double EnergyOf(const std::string &path, std::int64_t from, std::int64_t to) {
    const std::vector<float> sound = FloatSoundIn(path);
    double energy = 0.0;
    for (std::int64_t i = from * soundChannels;
         i < to * soundChannels && i < static_cast<std::int64_t>(sound.size()); ++i)
        energy += static_cast<double>(sound[i]) * sound[i];
    return energy;
}

TEST_F(SoundProgramTest, SilentWhileMinimised) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(Connect(StartXvfb("1024x768x24")));
    manager = StartWindowManager(display);
    if (manager < 0) SKIP_UNLESS_CI("openbox could not manage the screen here");
    TemporaryFolder folder("sound");
    const std::string sound = folder.path + "/sound.raw", splashes = folder.path + "/splashes";
    program = StartProgram({.binary = RAINFIELD_TRACE_BINARY,
                            .environment = {{"SDL_AUDIODRIVER", "disk"},
                                            {"SDL_DISKAUDIOFILE", sound},
                                            {"RAINFIELD_SOUNDS", splashes}}});
    Answer("Start FullScreen?", "Escape");
    const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
    ASSERT_NE(window, 0u);
    PressKey(display, window, "F9");
    const auto framesWritten = [&] { return FileSize(sound) / bytesPerFrame; };
    // The timer's drops heard, and the bed they raise going on between them.
    ASSERT_TRUE(WaitFor("two splashes heard", patience, [&] {
        const auto s = SplashesIn(splashes);
        return s.size() >= 2 && framesWritten() > s[1].frame + soundRate / 2;
    }));
    const std::int64_t asked = framesWritten();
    EXPECT_GT(EnergyOf(sound, asked - soundRate / 4, asked), 0.0) << "the rain heard before";
    Minimise(display, window);
    ASSERT_TRUE(WaitFor("the window to be minimised", patience,
                        [&] { return IsMinimised(display, window); }));
    // No frame is drawn: silentAfterFrames after the last, the sound stops and stays stopped.
    // The program hears of the minimise a little after the screen shows it, later still on a
    // loaded machine, and draws until then: the silence is looked for within two seconds of
    // sound after that, and must then last a whole second.
    const std::int64_t minimised = framesWritten();
    const std::int64_t latest = minimised + silentAfterFrames + 2 * soundRate;
    ASSERT_TRUE(WaitFor("three seconds of sound written after the minimise", 4 * patience,
                        [&] { return framesWritten() >= latest + soundRate; }));
    std::int64_t silentFrom = -1;
    for (std::int64_t at = minimised; at <= latest && silentFrom < 0; at += soundBlock) {
        if (EnergyOf(sound, at, at + soundRate) == 0.0) silentFrom = at;
    }
    EXPECT_GE(silentFrom, 0) << "no second of silence began within "
                             << (latest - minimised) / soundRate << " s of the minimise";
    EXPECT_GT(silentFrom, minimised) << "silent before the minimise";
    Restore(display, window);
    ASSERT_TRUE(WaitFor("the window to be restored", patience,
                        [&] { return !IsMinimised(display, window); }));
    const std::int64_t restored = framesWritten();
    ASSERT_TRUE(WaitFor("a splash heard after the restore", patience, [&] {
        const auto s = SplashesIn(splashes);
        return s.back().frame > restored && framesWritten() > s.back().frame + soundBlock;
    }));
    EXPECT_GT(EnergyOf(sound, restored, framesWritten()), 0.0) << "the rain heard again";
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

struct NoSound {
    const char *name;
    const char *driver;
    const char *file;
};
const NoSound noSounds[] = {
    {"NoSuchDriver", "no-such-driver", "unused"},
    {"ADeviceThatFailsToOpen", "disk", "/nonexistent/sound.raw"},
};

class SoundProgramWithout : public SoundProgramTest,
                            public ::testing::WithParamInterface<NoSound> {};

TEST_P(SoundProgramWithout, ItRunsOnSilentAndSaysSoOnce) {
    const NoSound &c = GetParam();
    const Window window = StartWindowed(
        {.environment = {{"SDL_AUDIODRIVER", c.driver}, {"SDL_DISKAUDIOFILE", c.file}}});
    ASSERT_NE(window, 0u);
    // It runs on: frames are still drawn, and the key asks again without a word more.
    ExpectF9RunsOnSilent(display, window, program, 2);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
    EXPECT_EQ(BoxesShown(program).size(), 1u) << "no box but the start's";
}

INSTANTIATE_TEST_SUITE_P(EachWay, SoundProgramWithout, ::testing::ValuesIn(noSounds),
                         [](const ::testing::TestParamInfo<NoSound> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
