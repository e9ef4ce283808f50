/*
 * Starts X servers as child processes on display numbers they choose themselves, and ends them
 * again. Both start functions go through one helper, which learns the number over a pipe, so a
 * filled-in display means the server has reported itself. Each XServer owns its process and any
 * temporary directory until StopXServer, which also cleans up after a failed start.
 */
#include "xserver.h"
#include "poll.h"
#include "spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the server with -displayfd and reads back the number it chose.
XServer StartWithDisplayFd(std::vector<std::string> arguments) {
    XServer server;
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) return server;
    arguments.push_back("-displayfd");
    arguments.push_back(std::to_string(fds[1]));
    const pid_t pid = SpawnQuietly(arguments, [&] {
        close(fds[0]);
        // In a process group of its own, the server is not hit by a Ctrl-C meant for the test.
        setpgid(0, 0);
    });
    // With this copy left open, a server that dies early would give no end of file, and the read
    // below would wait out its timeout.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return server;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on to the newline; the 30 seconds bound each
    // wait, not the whole.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
        char buffer[32] = {};
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    server.pid = pid;
    // Without its newline a number may be cut short: "1" could be the start of "12".
    if (number.empty() || number.find('\n') == std::string::npos) {
        StopXServer(server);
        return server;
    }
    number.erase(number.find('\n'));
    server.display = ":" + number;
    return server;
}

void RemoveDirectory(std::string &directory) {
    if (directory.empty()) return;
    for (const char *name : {"/dummy.conf", "/Xorg.log", "/Xorg.log.old"})
        unlink((directory + name).c_str());
    rmdir(directory.c_str());
    directory.clear();
}

} // namespace

XServer StartXvfb(const std::string &screen) {
    return StartWithDisplayFd({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
}

XServer StartDummyXorg() {
    char directory[] = "/tmp/rainfield-xorg-XXXXXX";
    if (!mkdtemp(directory)) return {};
    const std::string config = std::string(directory) + "/dummy.conf";
    FILE *file = std::fopen(config.c_str(), "w");
    if (!file) return {};
    // Both modes come to about 60 Hz, within the monitor's ranges: 65.00 MHz / (1344 * 806) and
    // 16.25 MHz / (672 * 403).
    std::fputs("Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n  VideoRam 16384\n"
               "EndSection\n"
               "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5-100\n"
               "  VertRefresh 5-200\n"
               "  Modeline \"1024x768\" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync\n"
               "  Modeline \"512x384\" 16.25 512 524 592 672 384 385 388 403 -hsync -vsync\n"
               "EndSection\n"
               "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
               "  Monitor \"monitor\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
               "    Depth 24\n    Modes \"1024x768\" \"512x384\"\n  EndSubSection\n"
               "EndSection\n",
               file);
    std::fclose(file);
    const std::string log = std::string(directory) + "/Xorg.log";
    XServer server = StartWithDisplayFd({"Xorg", "-config", config, "-logfile", log, "-noreset",
                                         "-nolisten", "tcp", "-novtswitch", "-sharevts"});
    server.directory = directory;
    // The helper's own cleanup ran before the directory was recorded, so a failed start removes it
    // here.
    if (server.display.empty()) RemoveDirectory(server.directory);
    return server;
}

void StopXServer(XServer &server) {
    if (server.pid > 0) {
        // Asked to end, a server closes its clients' connections first; one that does not
        // end on its own is killed.
        kill(server.pid, SIGTERM);
        // waitpid gives 0 while the server runs and its pid once it is reaped.
        if (!PollUntil(10, [&] { return waitpid(server.pid, nullptr, WNOHANG) == server.pid; })) {
            kill(server.pid, SIGKILL);
            waitpid(server.pid, nullptr, 0);
        }
    }
    server.pid = -1;
    server.display.clear();
    RemoveDirectory(server.directory);
}

void UseXServer(const XServer &server) {
    setenv("DISPLAY", server.display.c_str(), 1);
}
