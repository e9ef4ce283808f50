// What the Windows layer does with a request for a display mode (windows_display.cpp), as one
// pure function of the display's mode list and the primary monitor's size: written without
// <windows.h>, so that the plain tree's unit tests walk it as a table.
#pragma once

// A display mode: its size in pixels and its colour depth in bits per pixel.
struct DisplayMode {
    int width = 0, height = 0, bits = 0;
};

enum class DisplayChoice {
    // The display lists the mode: it is switched, and given back at the end.
    Switch,
    // It does not, but the monitor holds the mode's size: nothing is switched, and a popup
    // made meanwhile covers the monitor with the mode's picture drawn at its own pixels.
    Emulate,
    // The monitor is smaller than the mode: the request is refused, and the program offers
    // its window.
    Offer,
};

// The choice for the mode wanted, among the count modes the display lists, on a primary
// monitor of monitorWidth x monitorHeight. Only the exact mode, depth too, is switched to: a
// listing at another depth is emulated, as Windows 8 and later refuse a program every depth
// under 32 bits whatever their lists say, and a switch at another depth is not what was asked.
DisplayChoice ChooseDisplayChange(const DisplayMode *modes, int count, const DisplayMode &wanted,
                                  int monitorWidth, int monitorHeight);
