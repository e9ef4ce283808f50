#include "wine.h"

#include "program.h"
#include "spawn.h"
#include "wait.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs one of Wine's own tools in the prefix and waits for it; its exit code, or -1 if it
// did not end within the seconds.
int RunWineTool(const std::string &prefix, std::vector<std::string> command, double seconds,
                bool withoutDisplay) {
    const pid_t pid = SpawnQuietly(std::move(command), [&] {
        UseWinePrefix(prefix);
        if (withoutDisplay) unsetenv("DISPLAY");
    });
    Program tool;
    tool.pid = pid;
    return WaitForExit(tool, seconds);
}

} // namespace

// Wine in the prefix, with Mono and Gecko off so that nothing asks to be downloaded, and the
// menu builder off so that nothing is written outside the prefix. Wine's debugging messages
// are off unless WINEDEBUG asks for some.
void UseWinePrefix(const std::string &prefix) {
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    setenv("WINEDEBUG", "-all", 0);
}

std::string MakeWinePrefix() {
    char directory[] = "/tmp/rainfield-wine-XXXXXX";
    if (!mkdtemp(directory)) {
        ADD_FAILURE() << "could not make a folder for the Wine prefix";
        return {};
    }
    // Ten times the usual patience: Wine sets up a whole Windows installation here.
    const int code = RunWineTool(directory, {"wineboot", "--init"}, 10 * patience, true);
    // The session that set the prefix up has no display; the programs start their own.
    EndWineSession(directory);
    if (code != 0) {
        ADD_FAILURE() << "wineboot --init in " << directory << " gave " << code;
        std::string failed = directory;
        RemoveWinePrefix(failed);
        return {};
    }
    return directory;
}

void EndWineSession(const std::string &prefix) {
    if (prefix.empty()) return;
    RunWineTool(prefix, {"wineserver", "-k"}, patience, true);
    RunWineTool(prefix, {"wineserver", "-w"}, patience, true);
    // NOTE: a Wine process caught starting up as its wineserver ends can outlive it; the
    // prefix in its environment tells it, and it goes too.
    const auto stragglers = [&] {
        std::vector<pid_t> found;
        DIR *processes = opendir("/proc");
        if (!processes) return found;
        const std::string mark = "WINEPREFIX=" + prefix;
        while (const dirent *entry = readdir(processes)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) continue;
            std::ifstream in("/proc/" + std::to_string(pid) + "/environ");
            for (std::string variable; std::getline(in, variable, '\0');) {
                if (variable == mark) {
                    found.push_back(pid);
                    break;
                }
            }
        }
        closedir(processes);
        return found;
    };
    for (const pid_t pid : stragglers())
        kill(pid, SIGKILL);
    const auto gone = WaitFor("the Wine processes of " + prefix + " to end", patience,
                              [&] { return stragglers().empty(); });
    if (!gone) ADD_FAILURE() << gone.message();
}

void RemoveWinePrefix(std::string &prefix) {
    if (prefix.empty()) return;
    EndWineSession(prefix);
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("rm", "rm", "-rf", "--", prefix.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    prefix.clear();
}

std::string WindowsPath(const std::string &path) {
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}
