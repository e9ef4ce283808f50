// Drives the real program on an X server as a person would: finds its windows by title,
// focuses them, presses keys through XTest, reads their pixels and the screen's size, and
// runs a window manager. Starting and watching the program itself: program.h.
#pragma once

#include "picture.h"
#include "program.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>

// Xlib's own types, without its macros, which clash with the test framework's names.
struct _XDisplay;
using Display = _XDisplay;
using Window = unsigned long;

// Opens the display named by DISPLAY for the test; null if it cannot.
Display *ConnectDesktop();
// Closes it again.
void DisconnectDesktop(Display *display);
// Waits up to the given seconds for a top-level window with exactly this title; 0, and a
// failure that says which window did not come, if none.
Window WaitForWindow(Display *display, const std::string &title, double seconds);
// Waits up to the given seconds for this window to go.
::testing::AssertionResult WaitUntilGone(Display *display, Window window, double seconds);
// How many top-level windows, shown or not, carry one of the program's two titles.
int OurWindows(Display *display);
// True while a top-level window with this title exists.
bool WindowExists(Display *display, const std::string &title);
// How long a key is pressed, as a finger holds it: the program reads keys once a frame, and on
// a loaded machine a frame can take over 0.1 s (scripts/headless-run.sh holds its keys as
// long). X repeats a key only after 0.66 s, so a press is one key-down.
inline constexpr double keyHoldSeconds = 0.25;
// F2's taps for rain are the one exception: they set the rain's pace, some seven drops a
// second, and a tap a frame misses only misses a drop; held keyHoldSeconds they would give
// half the rain.
inline constexpr double rainTapDownSeconds = 0.1, rainTapUpSeconds = 0.05;
// Gives the window the keyboard and presses and releases the key, held keyHoldSeconds.
void PressKey(Display *display, Window window, const char *keyName);
// Presses or releases the key alone, to look at the window while it is held.
void HoldKey(Display *display, Window window, const char *keyName, bool down);
// Taps F2 into the window at a steady rate (rainTapDownSeconds, then rainTapUpSeconds up)
// from a process of its own, so that it rains alike whatever other keys the test presses
// meanwhile; a held key would stop repeating as soon as another went down. And stops the taps.
pid_t StartRain(Display *display, Window window);
void StopRain(pid_t &rain);
// Moves the pointer to a point of the window, from its top-left corner, through XTest; and
// presses or releases its left button there, as xdotool's mousemove, mousedown and mouseup do.
void PointerTo(Display *display, Window window, int x, int y);
void HoldButton(Display *display, bool down);
// Clicks at the point of a calm surface and waits for the splash: shown there before anywhere
// around it, and centred within 5 of the program's pixels of it, each 'scale' of the window's
// (a zoomed picture's are larger); a failure that says where it showed if not.
::testing::AssertionResult ClickSplashesThere(Display *display, Window window, int x, int y,
                                              double scale = 1.0);
// The window's size and position on the screen.
void WindowGeometry(Display *display, Window window, int &x, int &y, int &width, int &height);
// Whether the window is this size; whether it stands at the screen's top-left corner.
::testing::AssertionResult IsSized(Display *display, Window window, int width, int height);
::testing::AssertionResult IsAtCorner(Display *display, Window window);
// Presses F1 in the window and waits for it to go and for the one reopened under the second
// title; that one, or 0 with a failure.
Window SwitchWithF1(Display *display, Window window);
// The screen's size now, as its current mode gives it.
void ScreenSize(Display *display, int &width, int &height);
// What the window shows now; or only its rows from firstRow on, 'rows' of them, which is
// quicker to read, for a test that must see every frame.
Picture Capture(Display *display, Window window, int firstRow = 0, int rows = -1);
// Puts the pointer over the window and waits until the cursor shown there is blank (hidden)
// or visible, as XFixes tells what the screen shows.
::testing::AssertionResult CursorBecomes(Display *display, Window window, bool hidden);
// Takes the pointer for the test's connection (an active grab on the root, the cursor left to
// the windows), so that no program sees it move or cross into a window: CursorBecomes then
// reads the cursor a window has before any pointer event reaches it, as a compositor that tells
// a window of the pointer only once the mouse moves (KWin) shows it. False if it cannot.
bool HoldPointer(Display *display);
// Starts a window manager (openbox) on the display and waits until it manages the screen;
// -1 if it cannot. And ends it.
pid_t StartWindowManager(Display *display);
void StopWindowManager(pid_t &pid);
// Minimises the window and brings it back, through the window manager.
void Minimise(Display *display, Window window);
void Restore(Display *display, Window window);
bool IsMinimised(Display *display, Window window);
// Minimises the window as a person does with the window manager, waits until it is, restores
// it and waits until it is back.
::testing::AssertionResult MinimiseAndRestore(Display *display, Window window);
// Asks the window to close as a window manager's close box does.
void CloseBox(Display *display, Window window);
// The class the window gives the window manager (WM_CLASS), which a desktop entry's
// StartupWMClass names; empty if it gives none.
std::string WindowClass(Display *display, Window window);
// Sleeps: for holding a key, never for waiting until something has happened.
void Pause(double seconds);

// Waits for the question with this caption, answers it with the key, and waits for it to go.
::testing::AssertionResult AnswerQuestion(Display *display, const std::string &caption,
                                          const char *key);
// Waits for the window to show a drawn frame (over 5,000 lit pixels), and gives it; a
// failure if none comes.
Picture DrawnPicture(Display *display, Window window);
// Waits for the window with this title and for a drawn frame in it; 0, with a failure, if
// either does not come.
Window WaitForDrawnWindow(Display *display, const std::string &title);
// Waits until the screen is this size.
::testing::AssertionResult ScreenBecomes(Display *display, int width, int height, double seconds);
