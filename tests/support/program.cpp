#include "program.h"

#include "command.h"
#include "wait.h"
#include "wine.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef RAINFIELD_BINARY
#error "RAINFIELD_BINARY must name the program under test"
#endif

namespace {

bool EndsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

Program StartProgram(const Launch &launch) {
    const bool built = launch.binary.empty();
    const std::string binary = built ? RAINFIELD_BINARY : launch.binary;
    Program program;
    char boxTemplate[] = "/tmp/rainfield-boxes-XXXXXX";
    char errorTemplate[] = "/tmp/rainfield-stderr-XXXXXX";
    if (built) {
        close(mkstemp(boxTemplate));
        program.boxLog = boxTemplate;
    }
    const int errorFd = mkstemp(errorTemplate);
    program.errorLog = errorTemplate;
    program.pid = fork();
    if (program.pid == 0) {
        // As from a terminal: a test runner started in the background has SIGINT ignored,
        // and the program would inherit that.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        dup2(errorFd, 2);
        for (const auto &[name, value] : launch.environment)
            setenv(name.c_str(), value.c_str(), 1);
        for (const std::string &name : launch.unset)
            unsetenv(name.c_str());
        if (built) {
            setenv("RAINFIELD_MSGBOX_LOG", boxTemplate, 1);
            setenv("LD_PRELOAD", RAINFIELD_SPY, 1);
        }
        // The spy is not instrumented; that is fine for a sanitizer build of the program.
        setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
        if (launch.asJob) {
            setpgid(0, 0);
            setenv("ASAN_OPTIONS",
                   "detect_leaks=0:verify_asan_link_order=0:handle_segv=0:handle_abort=0", 1);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
        }
        if (EndsWith(binary, ".exe")) {
            UseWinePrefix(launch.winePrefix);
            execlp("wine", "wine", binary.c_str(), static_cast<char *>(nullptr));
        } else {
            execl(binary.c_str(), binary.c_str(), static_cast<char *>(nullptr));
        }
        _exit(127);
    }
    close(errorFd);
    // Here as well as in the child, so that the group stands whichever of the two runs first.
    if (launch.asJob && program.pid > 0) setpgid(program.pid, program.pid);
    return program;
}

namespace {

// The program's exit code once it has ended, or -1 while it runs.
int Reap(Program &program) {
    int status = 0;
    if (program.pid <= 0 || waitpid(program.pid, &status, WNOHANG) != program.pid) return -1;
    program.pid = -1;
    program.endedAt = std::chrono::steady_clock::now();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int WaitForExit(Program &program, double seconds) {
    // A pid of -1 (no program started, or one already reaped) would make the kill below one
    // of every process this user has.
    if (program.pid <= 0) {
        ADD_FAILURE() << "no running program to wait for (pid " << program.pid << ")";
        return -1;
    }
    int code = -1;
    const auto ended =
        WaitFor("the program to end", seconds, [&] { return (code = Reap(program)) >= 0; });
    if (ended) return code;
    ADD_FAILURE() << ended.message();
    kill(program.pid, SIGKILL);
    waitpid(program.pid, nullptr, 0);
    program.pid = -1;
    return -1;
}

void ForgetProgram(Program &program) {
    if (program.pid > 0) {
        kill(program.pid, SIGKILL);
        waitpid(program.pid, nullptr, 0);
        program.pid = -1;
    }
    unlink(program.boxLog.c_str());
    unlink(program.errorLog.c_str());
}

bool Running(const Program &program) {
    siginfo_t info{};
    return program.pid > 0 &&
           waitid(P_PID, static_cast<id_t>(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

std::string ErrorText(const Program &program) {
    return FileText(program.errorLog);
}

bool SaysXServerLost(const std::string &text) {
    return text.find("X connection to :") != std::string::npos ||
           text.find("fatal IO error") != std::string::npos;
}

std::vector<std::string> BoxesShown(const Program &program) {
    return LinesOf(FileText(program.boxLog));
}

pid_t ChildRunning(pid_t parent, const std::string &program) {
    std::error_code error;
    const std::string wanted = std::filesystem::canonical(program, error).string();
    if (error) return -1;
    // The children of the process's main thread, which is the one that starts programs.
    const std::string id = std::to_string(parent);
    std::ifstream children("/proc/" + id + "/task/" + id + "/children");
    for (pid_t child = 0; children >> child;) {
        std::error_code unreadable;
        const auto running =
            std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", unreadable);
        if (running.string() == wanted) return child;
    }
    return -1;
}

bool RunsNoProgram(pid_t pid) {
    // A zombie, like a process that is gone, has no program file any more.
    std::error_code gone;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", gone).empty();
}

bool ProcessEnded(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == pid || RunsNoProgram(pid);
}

std::vector<pid_t> ProcessesMarked(const std::string &mark) {
    std::vector<pid_t> marked;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(in, variable, '\0')) {
            if (variable == mark && !RunsNoProgram(std::stoi(name))) {
                marked.push_back(std::stoi(name));
                break;
            }
        }
    }
    return marked;
}
