// The program run from a tree it was installed or unpacked into, as a person runs it there:
// windowed to the end, and, on a server that really switches, fullscreen and then killed, when
// the guardian that came with it gives the display back.
#pragma once

#include "command.h"
#include "desktop_fixture.h"
#include "installed_tree.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/prctl.h>

// The value of a key in a desktop entry's main group.
inline std::string DesktopValue(const std::string &entry, const std::string &key) {
    for (const std::string &line : LinesOf(FileText(entry))) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

class InstalledProgramTest : public DesktopTest {
  protected:
    void TearDown() override {
        if (HasFailure() && !program.errorLog.empty())
            std::printf("its standard error:\n%s\n", ErrorText(program).c_str());
        DesktopTest::TearDown();
    }

    // On the test's Xvfb (Connect first): No to the start question, a drawn window whose class
    // is the one the tree's desktop entry names, and exit 0 on Esc.
    void RunInAWindowToEsc(const ProgramTree &tree) {
        SCOPED_TRACE(tree.name);
        program = StartProgram({.binary = tree.program});
        ASSERT_NO_FATAL_FAILURE(Answer("Start FullScreen?", "Escape"));
        const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
        ASSERT_NE(window, 0u);
        // The desktop knows the running window for the installed entry's by its class.
        EXPECT_EQ(WindowClass(display, window), DesktopValue(tree.desktopEntry, "StartupWMClass"));
        PressKey(display, window, "Escape");
        EXPECT_EQ(WaitForExit(program, patience), 0);
        ForgetProgram(program);
    }

    // On the dummy Xorg at 1024 × 768 (Connect first): Yes to the start question, the screen at
    // 512 × 384 and the tree's guardian running beside the program; after SIGKILL, the screen
    // back at 1024 × 768 and the guardian ended.
    void KillFullscreen(const ProgramTree &tree) {
        SCOPED_TRACE(tree.name);
        // The guardian outlives the program; orphaned, it comes here, to be seen to end.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        program = StartProgram({.binary = tree.program});
        ASSERT_NO_FATAL_FAILURE(Answer("Start FullScreen?", "Return"));
        ASSERT_NE(WaitForDrawnWindow(display, "Purlen 1.2"), 0u);
        EXPECT_TRUE(ScreenBecomes(display, 512, 384, patience));
        pid_t guardian = -1;
        ASSERT_TRUE(
            WaitFor("the guardian installed with the program (" + tree.guardian + ")", patience,
                    [&] { return (guardian = ChildRunning(program.pid, tree.guardian)) > 0; }));
        kill(program.pid, SIGKILL);
        EXPECT_EQ(WaitForExit(program, patience), 128 + SIGKILL);
        EXPECT_TRUE(ScreenBecomes(display, 1024, 768, patience));
        EXPECT_TRUE(
            WaitFor("the guardian to end", patience, [&] { return ProcessEnded(guardian); }));
        ForgetProgram(program);
    }
};
