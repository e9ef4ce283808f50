// The display-mode change (windows_layer.h): the mode switched where the display lists it,
// emulated where only the monitor's size allows it, refused where not even that.
//
// NOTE: Windows 8 and later refuse every depth under 32 bits to a program that declares them
// (the manifest does), and today's drivers list nothing under 640 x 480, so on a Windows PC
// the program's 512 x 384 at 16 bits is emulated; an old PC that lists it is switched.
#define RAINFIELD_WINDOWS_LAYER
#include "windows_layer.h"

#include "display_choice.h"

#include <array>

namespace {

// The mode emulated now, if any.
bool emulating = false;
DisplayMode emulated;

// The display's mode list, as EnumDisplaySettingsA gives it; the modes past its room are not
// looked at (drivers list some hundred).
std::array<DisplayMode, 2048> listed{};

int ListModes() {
    int count = 0;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    for (DWORD i = 0;
         count < static_cast<int>(listed.size()) && EnumDisplaySettingsA(nullptr, i, &mode); ++i) {
        listed[static_cast<size_t>(count++)] = {static_cast<int>(mode.dmPelsWidth),
                                                static_cast<int>(mode.dmPelsHeight),
                                                static_cast<int>(mode.dmBitsPerPel)};
    }
    return count;
}

} // namespace

RECT PrimaryMonitor() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info))
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return info.rcMonitor;
}

bool ModeEmulated() {
    return emulating;
}

int EmulatedWidth() {
    return emulated.width;
}

int EmulatedHeight() {
    return emulated.height;
}

LONG WINAPI RoutedChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags) {
    if (!mode) {
        // An emulated mode switched nothing, so there is nothing to give back.
        if (emulating) {
            emulating = false;
            return DISP_CHANGE_SUCCESSFUL;
        }
        return ChangeDisplaySettingsA(nullptr, flags);
    }
    DEVMODEA current{};
    current.dmSize = sizeof current;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current);
    const DisplayMode wanted{
        static_cast<int>((mode->dmFields & DM_PELSWIDTH) ? mode->dmPelsWidth : current.dmPelsWidth),
        static_cast<int>((mode->dmFields & DM_PELSHEIGHT) ? mode->dmPelsHeight
                                                          : current.dmPelsHeight),
        static_cast<int>((mode->dmFields & DM_BITSPERPEL) ? mode->dmBitsPerPel
                                                          : current.dmBitsPerPel)};
    const RECT monitor = PrimaryMonitor();
    switch (ChooseDisplayChange(listed.data(), ListModes(), wanted, monitor.right - monitor.left,
                                monitor.bottom - monitor.top)) {
    case DisplayChoice::Switch: return ChangeDisplaySettingsA(mode, flags);
    case DisplayChoice::Emulate:
        emulating = true;
        emulated = wanted;
        return DISP_CHANGE_SUCCESSFUL;
    case DisplayChoice::Offer: break;
    }
    return DISP_CHANGE_BADMODE;
}
