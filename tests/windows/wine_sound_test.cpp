// The Windows program's sound under Wine: with no audio device (Wine's audio drivers held
// off, so that waveOutGetNumDevs finds none) F9 leaves the program running on, silent, and
// saying so once on its standard error; with ALSA's file plugin for a device, each splash is
// heard where it should be.
#include "../../sound/sound.h"
#include "support/command.h"
#include "support/desktop_fixture.h"
#include "support/onsets.h"
#include "support/sound_heard.h"
#include "support/wait.h"
#include "support/wine_environment.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifndef RAINFIELD_WINDOWS_BINARY
#error "RAINFIELD_WINDOWS_BINARY must name the Windows program under test"
#endif

namespace {

class WineSoundTest : public DesktopTest {
  protected:
    void TearDown() override {
        if (HasFailure()) std::printf("Wine's standard error:\n%s\n", ErrorText(program).c_str());
        ForgetProgram(program);
        EndWineSession(winePrefix);
        DesktopTest::TearDown();
    }
};

TEST_F(WineSoundTest, WithNoDeviceF9LeavesItRunningOnSilentAndSayingSoOnce) {
    Connect(StartXvfb("1024x768x24"));
    program = StartProgram(
        {RAINFIELD_WINDOWS_BINARY,
         winePrefix,
         {{"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv=d"}}});
    Answer("Start FullScreen?", "n");
    const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
    ASSERT_NE(window, 0u);
    // Asked again, it tries again and says nothing more.
    ExpectF9RunsOnSilent(display, window, program, 1);
    EXPECT_NE(ErrorText(program).find("(waveOutGetNumDevs: no audio device)"), std::string::npos);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

// Through ALSA's file plugin (Wine's ALSA driver, PulseAudio's held off), which writes what
// would be played: each splash of the trace build's record at its frame of sound.
TEST_F(WineSoundTest, WithAFileSinkEachSplashIsHeardAtItsFrame) {
    TemporaryFolder folder("wine-sound");
    const std::string sound = folder.path + "/sound.raw", splashes = folder.path + "/splashes",
                      config = folder.path + "/asound.conf";
    std::ofstream(config) << "</usr/share/alsa/alsa.conf>\n"
                          << "pcm.!default { type file slave.pcm \"null\" file \"" << sound
                          << "\" format \"raw\" }\n";
    Connect(StartXvfb("1024x768x24"));
    program = StartProgram({RAINFIELD_WINDOWS_TRACE_BINARY,
                            winePrefix,
                            {{"WINEDEBUG", "-all"},
                             {"WINEDLLOVERRIDES", "winepulse.drv=d"},
                             {"ALSA_CONFIG_PATH", config},
                             {"RAINFIELD_SOUNDS", WindowsPath(splashes)}}});
    Answer("Start FullScreen?", "n");
    const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
    ASSERT_NE(window, 0u);
    PressKey(display, window, "F9");
    rain = StartRain(display, window);
    EXPECT_TRUE(WaitFor("20 splashes heard", patience,
                        [&] { return LinesOf(FileText(splashes)).size() >= 20; }));
    StopRain(rain);
    PressKey(display, window, "F9");
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);

    // 16-bit stereo at the synthesis's rate, from the stream's first frame.
    const std::vector<float> heard = Int16SoundIn(sound);
    std::vector<std::int64_t> frames;
    for (const std::string &line : LinesOf(FileText(splashes)))
        frames.push_back(std::stoll(line));
    EXPECT_GE(frames.size(), 20u);
    // NOTE: on a loaded machine Wine's refill of waveOut may fall behind the device, and Wine
    // then plays silence, which moves every later frame of the stream on; so each splash is
    // looked for from its frame to half a second after it. (The synthesis's own test holds
    // each onset to its frame exactly.)
    for (std::int64_t frame : SplashesUnheard(heard, frames, soundRate / 2))
        ADD_FAILURE() << "no onset for the splash to be heard at frame " << frame;
    EXPECT_GT(heard.size() / 2, static_cast<std::size_t>(frames.back()))
        << "sound written up to the last splash";
}

[[maybe_unused]] const auto *prefix =
    ::testing::AddGlobalTestEnvironment(new WinePrefixEnvironment(RAINFIELD_WINDOWS_BINARY));

} // namespace
