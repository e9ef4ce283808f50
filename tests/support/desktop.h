// Drives the real program on an X server as a person would: finds its windows by title,
// focuses them, presses keys through XTest, reads their pixels, and watches the process.
#pragma once

#include "picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Xlib's own types, without its macros, which clash with the test framework's names.
struct _XDisplay;
using Display = _XDisplay;
using Window = unsigned long;

struct Program {
    pid_t pid = -1;
    std::string boxLog;                            // one line per message box: caption|text|buttons
    std::string errorLog;                          // its standard error
    std::chrono::steady_clock::time_point endedAt; // when WaitForExit saw it end
};

// Opens the display named by DISPLAY for the test; null if it cannot.
Display *ConnectDesktop();
// Closes it again.
void DisconnectDesktop(Display *display);
// Starts the built program with the message-box spy preloaded.
Program StartProgram();
// The same, as a shell starts a job: in a process group of its own. A crash is left to end
// it by its signal (a sanitizer would turn it into an exit), and it leaves no core file.
Program StartProgramAsJob();
// Waits up to the given seconds for a top-level window with exactly this title; 0, and a
// failure that says which window did not come, if none.
Window WaitForWindow(Display *display, const std::string &title, double seconds);
// Waits up to the given seconds for this window to go.
::testing::AssertionResult WaitUntilGone(Display *display, Window window, double seconds);
// How many top-level windows, shown or not, carry one of the program's two titles.
int OurWindows(Display *display);
// True while a top-level window with this title exists.
bool WindowExists(Display *display, const std::string &title);
// Gives the window the keyboard and presses and releases the key.
void PressKey(Display *display, Window window, const char *keyName);
// Presses or releases the key alone, to look at the window while it is held.
void HoldKey(Display *display, Window window, const char *keyName, bool down);
// Taps F2 into the window at a steady rate (held 0.1 s, then 0.05 s up) from a process of its
// own, so that it rains alike whatever other keys the test presses meanwhile; a held key
// would stop repeating as soon as another went down. And stops the taps.
pid_t StartRain(Display *display, Window window);
void StopRain(pid_t &rain);
// The window's size and position on the screen.
void WindowGeometry(Display *display, Window window, int &x, int &y, int &width, int &height);
// The screen's size now, as its current mode gives it.
void ScreenSize(Display *display, int &width, int &height);
// What the window shows now.
Picture Capture(Display *display, Window window);
// Puts the pointer over the window and waits until the cursor shown there is blank (hidden)
// or visible.
::testing::AssertionResult CursorBecomes(Display *display, Window window, bool hidden);
// Starts a window manager (openbox) on the display and waits until it manages the screen;
// -1 if it cannot. And ends it.
pid_t StartWindowManager(Display *display);
void StopWindowManager(pid_t &pid);
// Minimises the window and brings it back, through the window manager.
void Minimise(Display *display, Window window);
void Restore(Display *display, Window window);
bool IsMinimised(Display *display, Window window);
// Asks the window to close as a window manager's close box does.
void CloseBox(Display *display, Window window);
// The class the window gives the window manager (WM_CLASS), which a desktop entry's
// StartupWMClass names; empty if it gives none.
std::string WindowClass(Display *display, Window window);
// The child of the process that runs the program at this path, or -1 if none does.
pid_t ChildRunning(pid_t parent, const std::string &program);
// Whether the process has ended: reaped here (where a subreaper's adopted orphans come), a
// zombie that its parent has not reaped yet, or gone.
bool ProcessEnded(pid_t pid);
// Waits up to the given seconds for the program to end; its exit code or 128 + signal. -1,
// and a failure, if it was still running (it is killed then).
int WaitForExit(Program &program, double seconds);
// Kills the program if it still runs, and removes its logs.
void ForgetProgram(Program &program);
// Whether the program is still running; it is not reaped.
bool Running(const Program &program);
// What the program has written to its standard error so far.
std::string ErrorText(const Program &program);
// Whether the text holds Xlib's report of a lost server connection, in either of its two
// wordings: "X connection to :N broken (explicit kill or server shutdown)." when the read
// failed with EPIPE, "XIO:  fatal IO error N (...) on X server ":N"" otherwise.
bool SaysXServerLost(const std::string &text);
// The message boxes the program has shown so far.
std::vector<std::string> BoxesShown(const Program &program);
// Sleeps: for holding a key, never for waiting until something has happened.
void Pause(double seconds);

// Other programs than the one built here: the trace build, and Windows programs under Wine.
// One Wine prefix serves a whole test program; its Wine session is ended before the X server
// it ran on goes, so that the next test starts afresh on its own.

// Makes a Wine prefix in a temporary folder and brings Wine up in it, with no display (the
// first start takes tens of seconds); its path, or empty after a failure that says why.
std::string MakeWinePrefix();
// Ends every Wine process of the prefix, its wineserver with them, and waits until they are.
void EndWineSession(const std::string &prefix);
// Ends the prefix's session and removes the prefix.
void RemoveWinePrefix(std::string &prefix);
// A file's path as a Windows program under Wine names it: drive Z: is the root.
std::string WindowsPath(const std::string &path);
// Waits for the question with this caption, answers it with the key, and waits for it to go.
::testing::AssertionResult AnswerQuestion(Display *display, const std::string &caption,
                                          const char *key);
// Waits for the window with this title and for a drawn frame in it; 0, with a failure, if
// either does not come.
Window WaitForDrawnWindow(Display *display, const std::string &title);
// Starts the program at this path, a Windows one (.exe) under Wine in the prefix, with these
// additions to the environment; its standard error (with Wine's own) is kept.
Program StartProgramAt(const std::string &binary, const std::string &winePrefix = {},
                       const std::vector<std::pair<std::string, std::string>> &environment = {});
