// Windows programs under Wine: a prefix of the test's own in a temporary folder (never the
// user's ~/.wine), and its Wine session ended before the X server it ran on goes, so that the
// next test starts afresh.
#pragma once

#include <string>
#include <vector>

// Makes a Wine prefix in a temporary folder and brings Wine up in it, with no display (the
// first start takes tens of seconds); its path, or empty after a failure that says why.
std::string MakeWinePrefix();
// Ends every Wine process of the prefix, its wineserver with them, and waits until they are.
void EndWineSession(const std::string &prefix);
// Ends the prefix's session and removes the prefix.
void RemoveWinePrefix(std::string &prefix);
// Points Wine at the prefix for this process and its children, with Mono and Gecko off so
// that nothing asks to be downloaded, and nothing written outside the prefix.
void UseWinePrefix(const std::string &prefix);
// A file's path as a Windows program under Wine names it: drive Z: is the root.
std::string WindowsPath(const std::string &path);

// Wine's debugging messages that tell the display changes a program asks for: its errors, the
// relay of the calls let through by RelayDisplayChanges with their results, and its "system"
// channel, which tells the mode asked for and the monitor Wine takes the screen to be after it.
inline constexpr const char *displayChangeDebugging = "-all,err+all,+relay,+system";
// Has Wine in the prefix relay ChangeDisplaySettingsA alone, under displayChangeDebugging;
// false, with a failure that says why, if it could not be set.
bool RelayDisplayChanges(const std::string &prefix);
// One call of ChangeDisplaySettingsA a program made, as Wine's debugging messages tell it.
struct DisplayChange {
    // The call with its arguments: the mode record as Wine read it, or NULL, and the flags;
    // "ChangeDisplaySettingsA(NULL, 0)" for instance.
    std::string call;
    // What it gave back, in hexadecimal as Wine's relay writes it (00000000 is
    // DISP_CHANGE_SUCCESSFUL), or empty if it never returned.
    std::string result;
    // Wine's own lines while the call ran: its errors and warnings, and the monitor it took
    // the screen to be once the mode was set.
    std::vector<std::string> wineLines;
};
// The program's calls of ChangeDisplaySettingsA, in order, in Wine's debugging messages taken
// under displayChangeDebugging.
std::vector<DisplayChange> DisplayChanges(const std::string &debugOutput);
