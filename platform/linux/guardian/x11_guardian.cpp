// Starting the display guardian and speaking to it.
//
// It is started by fork and exec. Xlib is not safe to call in a forked child of a threaded
// process, and SDL and Mesa run threads, so the child makes only async-signal-safe calls
// (dup2, close_range, execv, _exit) until the helper's own program replaces it and opens an
// X connection of its own. Every signal is blocked across the fork, so no handler of the
// program runs in the child and no signal sent to the program's process group (Ctrl-\ at the
// terminal) can end the child before the helper has left that group; the helper unblocks
// them once it ignores the ones it must outlive. Its order pipe is the only line to it: the
// write end is close-on-exec and held by the program alone, so it reads end of file exactly
// when the program is gone.
#include "x11_guardian.h"

#include "sdl_platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

std::array<char, 4096> guardianProgram{};

namespace {

// The guardian's part of the layer's state.
GuardianState &guardian = layer.guardian;

// How long a new guardian may take to say it is watching: a loaded machine is slow to start
// a program, an instrumented one slower.
constexpr int answerMilliseconds = 10000;
// How long a dismissed guardian may take to end before it is left for later.
constexpr int endMilliseconds = 1000;

// The order pipe's and the reply pipe's numbers in the guardian, as its command line says.
constexpr int guardianOrderFd = 3;
constexpr int guardianReplyFd = 4;

// Writes the whole buffer; false if the guardian is gone. SIGPIPE is held off and dropped
// meanwhile: a write to a guardian that has died must not end the program.
bool Send(const void *data, size_t size) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    ssize_t written = 0;
    do {
        written = write(guardian.orderFd, data, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE) {
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written == static_cast<ssize_t>(size);
}

bool SendOrder(const GuardianOrder &order) {
    char message[1 + sizeof order];
    message[0] = watchTag;
    std::memcpy(message + 1, &order, sizeof order);
    return Send(message, sizeof message);
}

// Waits up to the given time for the process to end, and reaps it; -1 in pid once it has.
void Reap(pid_t &pid, int milliseconds) {
    if (pid <= 0) return;
    if (milliseconds > 0) {
        const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (process >= 0) {
            pollfd ended{process, POLLIN, 0};
            while (poll(&ended, 1, milliseconds) < 0 && errno == EINTR) {
            }
            close(process);
        }
    }
    const pid_t reaped = waitpid(pid, nullptr, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno == ECHILD)) pid = -1;
}

#ifndef RAINFIELD_HELPER_FROM_PROGRAM
#error "RAINFIELD_HELPER_FROM_PROGRAM must give the guardian's directory from the program's"
#endif

// The guardian is where an installation puts it, as seen from the program's own directory
// (the build tree is laid out the same way): the program's directory and the helper's come
// from one package, so nothing on the search path can stand in for it.
bool FindGuardianProgram() {
    if (guardianProgram[0]) return true;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    char *slash = length > 0 ? std::strrchr(self, '/') : nullptr;
    if (!slash) {
        SDL_SetError("ChangeDisplaySettingsA: readlink(/proc/self/exe) failed: %s",
                     std::strerror(errno));
        return false;
    }
    *slash = '\0';
    const int needed = std::snprintf(guardianProgram.data(), guardianProgram.size(), "%s/%s/%s",
                                     self, RAINFIELD_HELPER_FROM_PROGRAM, guardianFileName);
    if (needed < 0 || needed >= static_cast<int>(guardianProgram.size())) {
        guardianProgram[0] = '\0';
        SDL_SetError("ChangeDisplaySettingsA: the program's directory name is too long");
        return false;
    }
    return true;
}

// The same file, as a close-on-exec descriptor numbered 10 or more, out of the way of the
// numbers the child gives its descriptors.
int High(int fd) {
    if (fd < 0) return -1;
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return high;
}

void CloseAll(std::initializer_list<int> fds) {
    for (int fd : fds) {
        if (fd >= 0) close(fd);
    }
}

// Forks and execs the guardian; its pid, with the write end of its order pipe in guardian.orderFd
// and the read end of its reply pipe in replyFd, or -1.
pid_t StartGuardian(const char *displayName, int &replyFd) {
    int order[2] = {-1, -1}, reply[2] = {-1, -1};
    if (pipe2(order, O_CLOEXEC) != 0 || pipe2(reply, O_CLOEXEC) != 0) {
        SDL_SetError("ChangeDisplaySettingsA: pipe2 failed: %s", std::strerror(errno));
        CloseAll({order[0], order[1]});
        return -1;
    }
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const char *failed = devNull < 0 ? "open(/dev/null)" : nullptr;
    const int orderRead = High(order[0]);
    const int replyWrite = High(reply[1]);
    const int nothing = High(devNull);
    if (!failed && (orderRead < 0 || replyWrite < 0 || nothing < 0))
        failed = "fcntl(F_DUPFD_CLOEXEC)";
    if (failed) {
        SDL_SetError("ChangeDisplaySettingsA: %s failed: %s", failed, std::strerror(errno));
        CloseAll({orderRead, replyWrite, nothing, order[1], reply[0]});
        return -1;
    }
    // Everything the child needs is made before the fork.
    char orderArgument[] = {static_cast<char>('0' + guardianOrderFd), '\0'};
    char replyArgument[] = {static_cast<char>('0' + guardianReplyFd), '\0'};
    std::array<char, 256> display{};
    std::snprintf(display.data(), display.size(), "%s", displayName);
    char *const arguments[] = {guardianProgram.data(), orderArgument, replyArgument, display.data(),
                               nullptr};

    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(orderRead, guardianOrderFd);
        dup2(replyWrite, guardianReplyFd);
        dup2(nothing, 0);
        close_range(guardianReplyFd + 1, ~0U, 0);
        execv(guardianProgram.data(), arguments);
        _exit(127);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    CloseAll({orderRead, replyWrite, nothing});
    if (pid < 0) {
        SDL_SetError("ChangeDisplaySettingsA: fork failed: %s", std::strerror(forkError));
        CloseAll({order[1], reply[0]});
        return -1;
    }
    guardian.orderFd = order[1];
    replyFd = reply[0];
    return pid;
}

// The guardian's one answer: true once it says it is watching, false if it ends first or
// stays silent too long.
bool AwaitReady(int replyFd) {
    pollfd answer{replyFd, POLLIN, 0};
    int ready = 0;
    while ((ready = poll(&answer, 1, answerMilliseconds)) < 0 && errno == EINTR) {
    }
    char tag = 0;
    ssize_t n = 0;
    if (ready > 0) {
        while ((n = read(replyFd, &tag, 1)) < 0 && errno == EINTR) {
        }
    }
    return n == 1 && tag == readyTag;
}

// Closes the order pipe and gives the guardian a while to end; one that has not is reaped at
// the next switch.
void LetGuardianGo() {
    CloseAll({guardian.orderFd});
    guardian.orderFd = -1;
    Reap(guardian.pid, endMilliseconds);
    if (guardian.pid > 0) guardian.unreaped = guardian.pid;
    guardian.pid = -1;
}

} // namespace

pid_t GuardianProcess() {
    return guardian.pid;
}

bool WatchSwitch(const GuardianOrder &order, const char *displayName) {
    Reap(guardian.unreaped, 0);
    if (guardian.pid > 0) {
        if (SendOrder(order)) return true;
        // It has gone, on its own or killed: another one takes over.
        LetGuardianGo();
    }
    if (!FindGuardianProgram()) return false;
    int replyFd = -1;
    guardian.pid = StartGuardian(displayName, replyFd);
    if (guardian.pid < 0) return false;
    const bool ready = SendOrder(order) && AwaitReady(replyFd);
    close(replyFd);
    if (ready) return true;

    kill(guardian.pid, SIGKILL);
    CloseAll({guardian.orderFd});
    guardian.orderFd = -1;
    int status = 0;
    waitpid(guardian.pid, &status, 0);
    guardian.pid = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        SDL_SetError("ChangeDisplaySettingsA: cannot run the display guardian %s",
                     guardianProgram.data());
    } else {
        SDL_SetError("ChangeDisplaySettingsA: the display guardian %s did not start watching",
                     guardianProgram.data());
    }
    return false;
}

void DismissGuardian() {
    if (guardian.pid <= 0) return;
    Send(&doneTag, 1);
    LetGuardianGo();
}

void LeaveToGuardian() {
    if (guardian.pid <= 0) return;
    CloseAll({guardian.orderFd});
    guardian.orderFd = -1;
    guardian.pid = -1;
}
