// The layer's message boxes: the buttons and icon a style asks for, and what happens where
// no box can be shown at all (no display here, and SDL's video never started).
#include "sdl_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks how a style is decoded, through MessageBoxButtons and MessageBoxIconFlags, then calls
// MessageBoxA without a display and compares its answer and its text. ShownWithoutABox collects
// that text by pointing descriptor 2 at a temporary file during the call.
TEST(SdlMessageBox, ButtonsAndIconsOfEachStyle) {
    struct Case {
        UINT style;
        int count;
        std::array<int, 2> answers;
        Uint32 icon;
    };
    for (const Case &c :
         {Case{MB_OK | MB_ICONEXCLAMATION, 1, {IDOK, 0}, SDL_MESSAGEBOX_WARNING},
          Case{MB_OK | MB_ICONSTOP, 1, {IDOK, 0}, SDL_MESSAGEBOX_ERROR},
          Case{MB_OK | MB_ICONINFORMATION, 1, {IDOK, 0}, SDL_MESSAGEBOX_INFORMATION},
          Case{MB_YESNO | MB_ICONQUESTION, 2, {IDYES, IDNO}, SDL_MESSAGEBOX_INFORMATION},
          Case{MB_YESNO | MB_ICONEXCLAMATION, 2, {IDYES, IDNO}, SDL_MESSAGEBOX_WARNING},
          Case{MB_OK, 1, {IDOK, 0}, 0}}) {
        // Zeroed for each case, so a one-button style has to leave the second entry at 0 to equal
        // {IDOK, 0}.
        std::array<int, 2> answers{};
        EXPECT_EQ(MessageBoxButtons(c.style, answers), c.count) << c.style;
        EXPECT_EQ(answers, c.answers) << c.style;
        EXPECT_EQ(MessageBoxIconFlags(c.style), c.icon) << c.style;
    }
}

// What MessageBoxA wrote to standard error, and answered.
std::string ShownWithoutABox(UINT style, int &answer) {
    char path[] = "/tmp/rainfield-msgbox-XXXXXX";
    const int file = mkstemp(path);
    // Text still buffered from earlier goes to the real standard error, not into the file.
    std::fflush(stderr);
    // Keeps the real standard error open, since dup2 closes what descriptor 2 held.
    const int saved = dup(2);
    dup2(file, 2);
    answer = MessageBoxA(nullptr, "Program Will Now Close.", "ERROR", style);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    // A fresh open reads from the beginning; the offset of the first descriptor moved on with the
    // writing.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    return text;
}

// NOTE: with no display SDL 2.26 starts zenity where it is installed (as on every GNOME
// machine), and zenity, failing at once, would pass for a box closed without a choice. So each
// case is held with no zenity on the search path and with a stand-in of the test's own there,
// which fails as zenity does without a display.
TEST(SdlMessageBox, WithoutADisplayTheTextGoesToStandardErrorWithWhy) {
    unsetenv("DISPLAY");
    char folder[] = "/tmp/rainfield-zenity-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string zenity = std::string(folder) + "/zenity";
    std::ofstream(zenity) << "#!/bin/sh\necho \"(zenity): Gtk-WARNING **: cannot open display: "
                             "\" >&2\nexit 1\n";
    ASSERT_EQ(chmod(zenity.c_str(), 0755), 0);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    struct Case {
        UINT style;
        int answer; // the cautious one
    };
    for (const bool withZenity : {false, true}) {
        // Without it, the search path is a folder that does not exist.
        setenv("PATH", withZenity ? folder : "/nonexistent", 1);
        for (const Case &c :
             {Case{MB_OK | MB_ICONSTOP, IDOK}, Case{MB_YESNO | MB_ICONQUESTION, IDNO}}) {
            SCOPED_TRACE(std::string(withZenity ? "a zenity on the path" : "no zenity") +
                         ", style " + std::to_string(c.style));
            int answer = 0;
            const std::string text = ShownWithoutABox(c.style, answer);
            EXPECT_EQ(answer, c.answer);
            const std::string start = "ERROR: Program Will Now Close. (no message box: ";
            EXPECT_EQ(text.rfind(start, 0), 0u) << text;
            EXPECT_NE(text.find("XOpenDisplay"), std::string::npos)
                << "the reason names the display's call: " << text;
            EXPECT_EQ(text.substr(text.size() - 2), ")\n") << text;
        }
    }
    setenv("PATH", path.c_str(), 1);
    unlink(zenity.c_str());
    rmdir(folder);
}

} // namespace
