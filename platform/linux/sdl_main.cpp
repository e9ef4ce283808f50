// The process entry: brings the platform up, runs the program's WinMain and gives back its
// exit code. Command line and environment are not passed on: the program reads neither.
#include "sdl_platform.h"

int main() {
    if (!PlatformStartup()) return 1;
    char noCommandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, noCommandLine, SW_SHOW);
    PlatformShutdown();
    return exitCode;
}
