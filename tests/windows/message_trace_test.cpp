// The Linux layer held against Wine, an implementation of Win32 that no one here wrote: one
// scripted run through the trace build of each platform, under the same window manager, and
// the messages the shell acts on, as they reached its window procedure, compared. Every
// difference is either mended in the layer or stands below with its reason (and in
// docs/windows.md).
#include "support/command.h"
#include "support/desktop.h"
#include "support/wait.h"
#include "support/wine_environment.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef RAINFIELD_TRACE_BINARY
#error "RAINFIELD_TRACE_BINARY must name the Linux trace build"
#endif
#ifndef RAINFIELD_WINDOWS_TRACE_BINARY
#error "RAINFIELD_WINDOWS_TRACE_BINARY must name the Windows trace build"
#endif

namespace {

// Who sends a message that the other does not.
enum class Sender { Linux, Wine, LinuxAndWineInSomeRuns };

struct AcceptedDifference {
    Sender sender;
    std::vector<std::string> messages; // a run of them, as recorded, without the opening's number
    std::vector<std::string> after;    // only where the run comes just after these; empty: anywhere
    const char *before;                // only where it comes just before this one; null: anywhere
    const char *reason;
    int opening = 0; // only in this opening of the window (1 the first); 0: in any
};

// Where the window comes to the front: activated, and, as it opens, brought to the front once
// more after its first showing (which gives an overlapped window its size; a popup heard it
// as it was made).
const std::vector<std::string> activated = {"WM_ACTIVATE minimised=0"};
const std::vector<std::string> shownAndBroughtToTheFront = {
    "WM_ACTIVATE minimised=0", "WM_SYSCOMMAND SC_SCREENSAVE", "WM_SYSCOMMAND SC_MONITORPOWER",
    "WM_SIZE 512x384 with context"};
const std::vector<std::string> popupShownAndBroughtToTheFront = {
    "WM_ACTIVATE minimised=0", "WM_SYSCOMMAND SC_SCREENSAVE", "WM_SYSCOMMAND SC_MONITORPOWER"};
const std::vector<std::string> screenSaverQuestion = {"WM_SYSCOMMAND SC_SCREENSAVE",
                                                      "WM_SYSCOMMAND SC_MONITORPOWER"};

// Kept in step with the list in docs/windows.md.
const AcceptedDifference acceptedDifferences[] = {
    {Sender::Linux, screenSaverQuestion, activated, nullptr,
     "X11 gives a program no notice before the screen saver starts, so the layer asks the "
     "window, whenever it comes to the front, whether it swallows the screen-saver and "
     "monitor-power commands, and holds the screen saver off while it is there"},
    {Sender::Linux, screenSaverQuestion, shownAndBroughtToTheFront, nullptr,
     "asked again, for the same reason, when the opening's SetForegroundWindow brings the "
     "window to the front"},
    {Sender::Linux, screenSaverQuestion, popupShownAndBroughtToTheFront, nullptr,
     "asked again, for the same reason, when the opening's SetForegroundWindow brings the "
     "fullscreen popup to the front"},
    {Sender::Wine,
     {"WM_ACTIVATE minimised=0"},
     {},
     "WM_SYSCOMMAND SC_MINIMIZE",
     "the window manager takes the X focus away before it iconifies the window, and Wine "
     "deactivates the window at once; SDL holds focus changes back for a moment and reports "
     "this one after the iconify, when the window is minimised and stays the active one"},
    {Sender::LinuxAndWineInSomeRuns,
     {"WM_ACTIVATE minimised=1"},
     {"WM_SIZE 0x0 with context"},
     nullptr,
     "Wine tells the window it is minimised only when it makes it the active window again, "
     "which it does in most runs but not all, so that the shell may draw on while minimised; "
     "the layer always tells it"},
};

struct Platform {
    const char *name;
    const char *binary;
    const char *yes, *no; // the keys that answer a question
};

// Linux's message boxes are SDL's: Return for the first button, Escape for the last. Wine's
// are Win32 dialogs, answered by their buttons' mnemonics. Xvfb's 1024 x 768 screen lacks the
// 512 x 384 mode: both layers emulate it for F1's fullscreen (Wine refuses the mode itself),
// the picture drawn at the screen's pixels, twice the program's.
const Platform linuxPlatform{"Linux", RAINFIELD_TRACE_BINARY, "Return", "Escape"};
const Platform winePlatform{"Wine", RAINFIELD_WINDOWS_TRACE_BINARY, "y", "n"};

class ScriptedRun {
  public:
    explicit ScriptedRun(const Platform &platform) : platform_(platform) {
        char trace[] = "/tmp/rainfield-trace-XXXXXX";
        close(mkstemp(trace));
        trace_ = trace;
    }
    ~ScriptedRun() {
        if (::testing::Test::HasFailure())
            std::printf("%s's standard error:\n%s\n", platform_.name, ErrorText(program_).c_str());
        ForgetProgram(program_);
        EndWineSession(winePrefix);
        StopWindowManager(manager_);
        if (display_) DisconnectDesktop(display_);
        StopXServer(server_);
        unlink(trace_.c_str());
    }

    // start, No, wait, F2 held 0.5 s, F3, F4, F7, F8, a click and a drag, minimise and restore,
    // F1 (to the emulated fullscreen), a click at the screen's centre, F2, the close box. Each
    // step waits until the program has taken the one before.
    void Script() {
        server_ = StartXvfb("1024x768x24");
        ASSERT_FALSE(server_.display.empty()) << "could not start Xvfb";
        UseXServer(server_);
        display_ = ConnectDesktop();
        ASSERT_NE(display_, nullptr);
        manager_ = StartWindowManager(display_);
        if (manager_ < 0) SKIP_UNLESS_CI("openbox could not manage the screen here");
        const bool windows = std::string(platform_.binary).ends_with(".exe");
        program_ = StartProgram({platform_.binary,
                                 winePrefix,
                                 {{"RAINFIELD_TRACE", windows ? WindowsPath(trace_) : trace_}}});

        ASSERT_TRUE(AnswerQuestion(display_, "Start FullScreen?", platform_.no));
        Window window = WaitForDrawnWindow(display_, "Purlen 1.2");
        ASSERT_NE(window, 0u);
        const Picture first = Capture(display_, window);
        ASSERT_TRUE(WaitFor("the picture to move", patience,
                            [&] { return Capture(display_, window).pixels != first.pixels; }));

        // Held for half a second: the repeat starts later, so one key-down.
        ASSERT_TRUE(Press(window, "F2", 1, 0.5));
        for (const char *key : {"F3", "F4", "F7", "F8"})
            ASSERT_TRUE(Press(window, key, 1, 0.1));

        // A click on the water, and a drag across it.
        PointerTo(display_, window, 256, 220);
        HoldButton(display_, true);
        ASSERT_TRUE(Traced("1 WM_LBUTTONDOWN 256,220"));
        HoldButton(display_, false);
        ASSERT_TRUE(Traced("1 WM_LBUTTONUP 256,220"));
        PointerTo(display_, window, 200, 270);
        HoldButton(display_, true);
        ASSERT_TRUE(Traced("1 WM_LBUTTONDOWN 200,270"));
        for (int x = 210; x <= 300; x += 10) {
            PointerTo(display_, window, x, 270);
            Pause(0.02);
        }
        ASSERT_TRUE(Traced("1 WM_MOUSEMOVE MK_LBUTTON"));
        HoldButton(display_, false);
        ASSERT_TRUE(Traced("1 WM_LBUTTONUP 300,270"));

        Minimise(display_, window);
        ASSERT_TRUE(WaitFor("the window minimised", patience,
                            [&] { return IsMinimised(display_, window); }));
        ASSERT_TRUE(Traced("1 WM_SIZE 0x0 with context"));
        Restore(display_, window);
        ASSERT_TRUE(WaitFor("the window restored", patience,
                            [&] { return !IsMinimised(display_, window); }));
        ASSERT_TRUE(Traced("1 WM_ACTIVATE minimised=0"));

        // F1 closes the window at once, so it is held until the window has gone.
        HoldKey(display_, window, "F1", true);
        ASSERT_TRUE(WaitUntilGone(display_, window, patience));
        HoldKey(display_, window, "F1", false);
        ASSERT_TRUE(Traced("1 WM_KEYDOWN F1"));
        window = WaitForDrawnWindow(display_, "Drissa v1.1");
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(WaitFor("the fullscreen window over the whole screen", patience, [&] {
            int x = 0, y = 0, width = 0, height = 0;
            WindowGeometry(display_, window, x, y, width, height);
            return x == 0 && y == 0 && width == 1024 && height == 768;
        }));
        // The screen's centre is the picture's. NOTE: Wine may drop a press that comes while
        // the window it makes is still being activated, so the click waits for the activation.
        ASSERT_TRUE(Traced("2 WM_ACTIVATE minimised=0"));
        PointerTo(display_, window, 512, 384);
        HoldButton(display_, true);
        ASSERT_TRUE(Traced("2 WM_LBUTTONDOWN 256,192"));
        HoldButton(display_, false);
        ASSERT_TRUE(Traced("2 WM_LBUTTONUP 256,192"));
        ASSERT_TRUE(Press(window, "F2", 2, 0.1));

        CloseBox(display_, window);
        EXPECT_EQ(WaitForExit(program_, patience), 0);
    }

    // The sequence, auto-repeated key-downs and a drag's moves collapsed to "one or more".
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const std::string &line : LinesOf(FileText(trace_))) {
            const bool repeats = line.find(" WM_KEYDOWN ") != std::string::npos ||
                                 line.find(" WM_MOUSEMOVE ") != std::string::npos;
            if (!messages.empty() && repeats && messages.back().rfind(line, 0) == 0) {
                if (!messages.back().ends_with("(one or more)"))
                    messages.back() += " (one or more)";
                continue;
            }
            messages.push_back(line);
        }
        return messages;
    }

  private:
    // Presses the key as a person does: held for the seconds and until the program has seen
    // it go down, then let go until it has seen it come up.
    ::testing::AssertionResult Press(Window window, const std::string &key, int opening,
                                     double seconds) {
        const auto start = std::chrono::steady_clock::now();
        HoldKey(display_, window, key.c_str(), true);
        const auto down = Traced(std::to_string(opening) + " WM_KEYDOWN " + key);
        const std::chrono::duration<double> held = std::chrono::steady_clock::now() - start;
        if (held.count() < seconds) Pause(seconds - held.count());
        HoldKey(display_, window, key.c_str(), false);
        if (!down) return down;
        return Traced(std::to_string(opening) + " WM_KEYUP " + key);
    }

    // Waits for this line to come in the trace after the ones already waited for.
    ::testing::AssertionResult Traced(const std::string &line) {
        return WaitFor("\"" + line + "\" in the " + platform_.name + " trace", patience, [&] {
            const auto lines = LinesOf(FileText(trace_));
            for (size_t i = seen_; i < lines.size(); ++i) {
                if (lines[i] == line) {
                    seen_ = i + 1;
                    return true;
                }
            }
            return false;
        });
    }

    Platform platform_;
    std::string trace_;
    size_t seen_ = 0;
    XServer server_;
    Display *display_ = nullptr;
    pid_t manager_ = -1;
    Program program_;
};

std::string WithoutOpening(const std::string &line) {
    const size_t space = line.find(' ');
    return space == std::string::npos ? line : line.substr(space + 1);
}

// Takes out of the platform's sequence the runs of the accepted differences, each only where
// it belongs and once there; how many runs each one took out.
std::vector<int> TakeOutAccepted(Sender platform, std::vector<std::string> &messages) {
    std::vector<int> taken(std::size(acceptedDifferences), 0);
    // Whether these stand in the sequence from this place on.
    const auto standAt = [&](size_t place, const std::vector<std::string> &run) {
        if (place + run.size() > messages.size()) return false;
        for (size_t k = 0; k < run.size(); ++k) {
            if (WithoutOpening(messages[place + k]) != run[k]) return false;
        }
        return true;
    };
    std::vector<std::string> kept;
    for (size_t i = 0; i < messages.size();) {
        size_t length = 0;
        for (size_t d = 0; d < std::size(acceptedDifferences) && length == 0; ++d) {
            const AcceptedDifference &a = acceptedDifferences[d];
            const size_t end = i + a.messages.size();
            const bool accepted =
                (a.sender == platform || a.sender == Sender::LinuxAndWineInSomeRuns) &&
                (a.opening == 0 || messages[i].starts_with(std::to_string(a.opening) + " ")) &&
                standAt(i, a.messages) && i >= a.after.size() &&
                standAt(i - a.after.size(), a.after) &&
                (!a.before || (end < messages.size() && WithoutOpening(messages[end]) == a.before));
            if (accepted) {
                length = a.messages.size();
                ++taken[d];
            }
        }
        if (length == 0) {
            kept.push_back(messages[i]);
            length = 1;
        }
        i += length;
    }
    messages = kept;
    return taken;
}

void Print(const char *name, const std::vector<std::string> &messages) {
    std::printf("%s:\n", name);
    for (const std::string &m : messages)
        std::printf("  %s\n", m.c_str());
}

TEST(MessageSequence, TheLayerGivesTheShellWhatWineGivesIt) {
    std::vector<std::string> sequences[2];
    const Platform *platforms[2] = {&linuxPlatform, &winePlatform};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(platforms[i]->name);
        ScriptedRun run(*platforms[i]);
        run.Script();
        sequences[i] = run.Messages();
        Print(platforms[i]->name, sequences[i]);
        if (HasFatalFailure() || IsSkipped()) return;
    }
    const Sender senders[2] = {Sender::Linux, Sender::Wine};
    std::vector<int> taken[2];
    for (int i = 0; i < 2; ++i)
        taken[i] = TakeOutAccepted(senders[i], sequences[i]);
    EXPECT_EQ(sequences[0], sequences[1]) << "the sequences differ beyond the accepted list";
    if (sequences[0] != sequences[1]) {
        Print("Linux, accepted differences taken out", sequences[0]);
        Print("Wine, accepted differences taken out", sequences[1]);
    }
    // A difference that no longer shows is no longer accepted: it comes off the list.
    for (size_t d = 0; d < std::size(acceptedDifferences); ++d) {
        const AcceptedDifference &a = acceptedDifferences[d];
        const int i = a.sender == Sender::Wine ? 1 : 0;
        EXPECT_GT(taken[i][d], 0) << testing::PrintToString(a.messages)
                                  << " no longer shows: take it off the list (" << a.reason << ")";
    }
}

[[maybe_unused]] const auto *prefix =
    ::testing::AddGlobalTestEnvironment(new WinePrefixEnvironment(RAINFIELD_WINDOWS_TRACE_BINARY));

} // namespace
