// The Windows program's sound under Wine: with no audio device (Wine's audio drivers held
// off, so that waveOutGetNumDevs finds none) F9 leaves the program running on, silent, and
// saying so once on its standard error.
#include "support/command.h"
#include "support/desktop_fixture.h"
#include "support/wait.h"
#include "support/wine_environment.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
    const auto saysSo = [&] {
        int said = 0;
        for (const std::string &line : LinesOf(ErrorText(program)))
            said += line.rfind("rainfield: no sound, running on silent (", 0) == 0;
        return said;
    };
    PressKey(display, window, "F9");
    EXPECT_TRUE(
        WaitFor("the program to say it has no sound", patience, [&] { return saysSo() == 1; }));
    const Picture before = Capture(display, window);
    EXPECT_TRUE(WaitFor("the picture to move after F9", patience,
                        [&] { return Capture(display, window).pixels != before.pixels; }));
    // Asked again, it tries again and says nothing more.
    PressKey(display, window, "F9");
    const Picture later = Capture(display, window);
    EXPECT_TRUE(WaitFor("the picture to move after F9 again", patience,
                        [&] { return Capture(display, window).pixels != later.pixels; }));
    EXPECT_EQ(saysSo(), 1);
    EXPECT_NE(ErrorText(program).find("(waveOutGetNumDevs: no audio device)"), std::string::npos);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(program, patience), 0);
}

[[maybe_unused]] const auto *prefix =
    ::testing::AddGlobalTestEnvironment(new WinePrefixEnvironment(RAINFIELD_WINDOWS_BINARY));

} // namespace
