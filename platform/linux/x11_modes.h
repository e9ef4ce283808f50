// The screen's display mode through XRandR, on a connection that the caller owns: what one
// CRTC shows and the screen around it, the modes its outputs offer, and a change of mode that
// resizes the screen to fit. Shared by the platform layer and the display guardian; nothing
// here knows SDL.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "screen_mode.h"

#include <type_traits>

static_assert(std::is_same_v<RRCrtc, decltype(ScreenMode::crtc)> &&
                  std::is_same_v<RRMode, decltype(ScreenMode::mode)> &&
                  std::is_same_v<Rotation, decltype(ScreenMode::rotation)>,
              "ScreenMode holds XRandR's own numbers");
static_assert(RR_Rotate_0 == ScreenMode{}.rotation);

// True if the server speaks XRandR 1.3 or later, which everything below needs.
bool HasScreenModes(Display *display);
// What the primary output's CRTC shows now, or the first lit CRTC's when no output is
// primary; false if no CRTC is lit.
bool ReadScreenMode(Display *display, ScreenMode &now);
// What this CRTC shows now; false if it is gone or dark.
bool ReadCrtcMode(Display *display, RRCrtc crtc, ScreenMode &now);
// The first mode of this size that every output of the CRTC offers, as the screen would be
// with it: the CRTC in the same place, the screen resized around all lit CRTCs. False if
// there is none, or the screen cannot be made that size.
bool FindScreenMode(Display *display, const ScreenMode &now, int width, int height,
                    ScreenMode &target);
// Puts the target on the screen under a server grab, growing the screen before the CRTC
// changes and shrinking it after, so that every CRTC stays inside it. False, with the request
// that failed in 'failed', if the server refused one; the screen may then be half changed.
bool SetScreenMode(Display *display, const ScreenMode &target, const char *&failed);
// True if the screen shows exactly this: the CRTC's mode and place and the screen's size.
bool ScreenShows(Display *display, const ScreenMode &mode);
