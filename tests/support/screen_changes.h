// Changes of an X screen's mode, as XRandR tells them to one connection, and a change made by
// hand. Kept apart from
// desktop.h: XRandR's headers bring XRender's Picture, which desktop.h has its own meaning for.
#pragma once

struct _XDisplay;

// From now on the connection is told of every change of the screen's mode; what it was told
// before is dropped.
void WatchScreenChanges(_XDisplay *display);
// How many changes it has been told of since, up to what the server has done by now.
int ScreenChangesSince(_XDisplay *display);
// Asks the server to show the screen at the size, as xrandr -s does; false if it has no such
// size or refuses. The change may show a moment later.
bool SetScreenSize(_XDisplay *display, int width, int height);
