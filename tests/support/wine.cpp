#include "wine.h"

#include "program.h"
#include "spawn.h"
#include "wait.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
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

bool RelayDisplayChanges(const std::string &prefix) {
    const int code =
        RunWineTool(prefix,
                    {"wine", "reg", "add", "HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude",
                     "/t", "REG_SZ", "/d", "user32.ChangeDisplaySettingsA", "/f"},
                    patience, true);
    // Its session writes the registry out as it ends; programs started later read it there.
    EndWineSession(prefix);
    if (code != 0)
        ADD_FAILURE() << "wine reg add ...\\Debug /v RelayInclude in " << prefix << " gave "
                      << code;
    return code == 0;
}

namespace {

// What follows the marker in the line up to the end, the next space or the given stop, or
// empty if the marker is not there.
std::string After(const std::string &line, const std::string &marker, char stop = ' ') {
    const size_t at = line.find(marker);
    if (at == std::string::npos) return {};
    const size_t from = at + marker.size();
    return line.substr(from, line.find_first_of(std::string(" ") + stop, from) - from);
}

std::string FlagsNamed(const std::string &hex) {
    const unsigned long flags = std::strtoul(hex.c_str(), nullptr, 16);
    if (flags == 0) return "0";
    if (flags == 4) return "CDS_FULLSCREEN";
    return "0x" + hex;
}

} // namespace

std::vector<DisplayChange> DisplayChanges(const std::string &debugOutput) {
    std::vector<DisplayChange> changes;
    // The calls still running, by Wine's number of the thread that made them (the digits
    // before the first colon of each of its lines): where in changes each stands, with the
    // flags and whether a mode record was given.
    struct Running {
        size_t index = 0;
        std::string flags = {};
        bool record = false;
        std::string mode = {};
    };
    std::map<std::string, Running> running;
    const auto describe = [&](const Running &call) {
        changes[call.index].call = "ChangeDisplaySettingsA(" +
                                   (call.record ? "&{" + call.mode + "}" : std::string("NULL")) +
                                   ", " + FlagsNamed(call.flags) + ")";
    };
    std::istringstream in(debugOutput);
    for (std::string line; std::getline(in, line);) {
        const std::string thread = line.substr(0, line.find(':'));
        const auto call = running.find(thread);
        if (line.find(":Call user32.ChangeDisplaySettingsA(") != std::string::npos) {
            // 0024:Call user32.ChangeDisplaySettingsA(0021fbc0,00000004) ret=140001a98
            const std::string record = After(line, "ChangeDisplaySettingsA(", ',');
            const std::string flags = After(line, "ChangeDisplaySettingsA(" + record + ",", ')');
            changes.push_back({});
            running[thread] = {changes.size() - 1, flags,
                               std::strtoul(record.c_str(), nullptr, 16) != 0, "?"};
            describe(running[thread]);
        } else if (call != running.end() &&
                   line.find(":Ret  user32.ChangeDisplaySettingsA()") != std::string::npos) {
            changes[call->second.index].result = After(line, "retval=");
            running.erase(call);
        } else if (call != running.end() &&
                   line.find(":trace:system:trace_devmode ") != std::string::npos) {
            std::string mode = line.substr(line.find("trace_devmode ") + 14);
            while (!mode.empty() && mode.back() == ' ')
                mode.pop_back();
            call->second.mode = mode;
            describe(call->second);
        } else if (call != running.end() &&
                   line.find(":trace:system:add_monitor L") != std::string::npos) {
            changes[call->second.index].wineLines.push_back(line);
        } else if (line.find(":err:") != std::string::npos ||
                   line.find(":warn:") != std::string::npos) {
            // Another thread's error counts too, if it came while a call ran.
            for (const auto &[other, each] : running)
                changes[each.index].wineLines.push_back(line);
        }
    }
    return changes;
}
