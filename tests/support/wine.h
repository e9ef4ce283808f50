// Windows programs under Wine: a prefix of the test's own in a temporary folder (never the
// user's ~/.wine), and its Wine session ended before the X server it ran on goes, so that the
// next test starts afresh.
#pragma once

#include <string>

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
