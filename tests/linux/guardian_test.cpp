// The display guardian on its own, on Xorg with the dummy driver: started by hand as the
// program starts it, given orders as the program gives them, then left (as a program's end
// leaves it), told that the mode is back, or cut off from its X server. Each way ends with
// its own exit status (guardian.h), which says what it did. Every wait is for a condition,
// with the suite's patience; how fast it is lies with the benchmarks (bench/exit_bench).

// The test framework before Xlib, whose macros (None, Bool) clash with its names.
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include "guardian.h"
#include "x11_modes.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef RAINFIELD_GUARDIAN
#error "RAINFIELD_GUARDIAN must name the display guardian's program"
#endif

extern char **environ;

namespace {

struct Started {
    pid_t pid = -1;
    int orderFd = -1; // the write end of its order pipe
    int replyFd = -1; // the read end of its reply pipe
    bool ended = false;
    int exitCode = -1;
};

// A close-on-exec copy numbered 10 or more, so that the numbers 3 and 4 are free for the
// guardian's ends.
int High(int fd) {
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return high;
}

Started StartGuardian(const std::string &display) {
    Started g;
    int order[2] = {-1, -1}, reply[2] = {-1, -1};
    if (pipe2(order, O_CLOEXEC) != 0 || pipe2(reply, O_CLOEXEC) != 0) return g;
    const int orderRead = High(order[0]), replyWrite = High(reply[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, orderRead, 3);
    posix_spawn_file_actions_adddup2(&actions, replyWrite, 4);
    std::string program = RAINFIELD_GUARDIAN, three = "3", four = "4", name = display;
    char *arguments[] = {program.data(), three.data(), four.data(), name.data(), nullptr};
    if (posix_spawn(&g.pid, program.c_str(), &actions, nullptr, arguments, environ) != 0)
        g.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(orderRead);
    close(replyWrite);
    g.orderFd = order[1];
    g.replyFd = reply[0];
    return g;
}

void Send(Started &g, const void *data, size_t size) {
    ASSERT_EQ(write(g.orderFd, data, size), static_cast<ssize_t>(size));
}

void Watch(Started &g, const GuardianOrder &order) {
    char message[1 + sizeof order];
    message[0] = watchTag;
    std::memcpy(message + 1, &order, sizeof order);
    Send(g, message, sizeof message);
}

// Its one answer, once it has it: true for the ready byte, false if it closed the pipe first.
bool Ready(Started &g) {
    pollfd answer{g.replyFd, POLLIN, 0};
    char tag = 0;
    return poll(&answer, 1, static_cast<int>(patience * 1000)) == 1 &&
           read(g.replyFd, &tag, 1) == 1 && tag == readyTag;
}

// Leaves it as a program's end does: its order pipe closed without a word.
void Leave(Started &g) {
    close(g.orderFd);
    g.orderFd = -1;
}

// Waits for it to end, and takes its exit status.
::testing::AssertionResult Ends(Started &g) {
    return WaitFor("the guardian to end", patience, [&] {
        int status = 0;
        if (g.ended || g.pid <= 0 || waitpid(g.pid, &status, WNOHANG) != g.pid) return g.ended;
        g.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return g.ended = true;
    });
}

void Finish(Started &g) {
    if (g.orderFd >= 0) close(g.orderFd);
    if (g.replyFd >= 0) close(g.replyFd);
    if (!g.ended && g.pid > 0) {
        kill(g.pid, SIGKILL);
        waitpid(g.pid, nullptr, 0);
    }
    g = Started{};
}

class GuardianAlone : public ::testing::Test {
  protected:
    void SetUp() override {
        server = StartDummyXorg();
        if (server.display.empty())
            SKIP_UNLESS_CI("Xorg with the dummy driver could not start here");
        display = XOpenDisplay(server.display.c_str());
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(HasScreenModes(display));
        ASSERT_TRUE(ReadScreenMode(display, desktop));
        ASSERT_EQ(desktop.screenWidth, 1024);
        ASSERT_TRUE(FindScreenMode(display, desktop, 512, 384, small));
        ASSERT_TRUE(FindScreenMode(display, desktop, 640, 480, other));
    }
    void TearDown() override {
        Finish(guardian);
        if (display) XCloseDisplay(display);
        StopXServer(server);
    }

    // Puts a mode on the screen, as the program or someone else does.
    void Show(const ScreenMode &mode) {
        const char *failed = nullptr;
        ASSERT_TRUE(SetScreenMode(display, mode, failed)) << failed;
    }
    // A guardian watching the program's switch to 512 x 384, and the switch made.
    void SwitchWatched() {
        guardian = StartGuardian(server.display);
        Watch(guardian, {desktop, small});
        ASSERT_TRUE(Ready(guardian));
        Show(small);
    }
    ::testing::AssertionResult Shows(const ScreenMode &mode) {
        return WaitFor("the screen at " + std::to_string(mode.width) + " x " +
                           std::to_string(mode.height),
                       patience, [&] { return ScreenShows(display, mode); });
    }

    XServer server;
    Display *display = nullptr;
    ScreenMode desktop, small, other;
    Started guardian;
};

TEST_F(GuardianAlone, LeftWithItsModeOnTheScreenGivesTheDesktopBack) {
    SwitchWatched();
    Leave(guardian);
    EXPECT_TRUE(Shows(desktop));
    EXPECT_TRUE(Ends(guardian));
    EXPECT_EQ(guardian.exitCode, guardianGaveBackExit);
}

TEST_F(GuardianAlone, ALaterOrderReplacesTheFirst) {
    SwitchWatched();
    Watch(guardian, {desktop, other});
    Show(other);
    Leave(guardian);
    EXPECT_TRUE(Shows(desktop));
    EXPECT_TRUE(Ends(guardian));
    EXPECT_EQ(guardian.exitCode, guardianGaveBackExit);
}

TEST_F(GuardianAlone, AModeChosenBySomeoneElseIsLeftAlone) {
    SwitchWatched();
    Show(other);
    Leave(guardian);
    EXPECT_TRUE(Ends(guardian));
    EXPECT_EQ(guardian.exitCode, guardianNothingLeftExit);
    EXPECT_TRUE(ScreenShows(display, other));
}

TEST_F(GuardianAlone, ToldTheModeIsBackItEndsAndTouchesNothing) {
    SwitchWatched();
    Send(guardian, &doneTag, 1);
    EXPECT_TRUE(Ends(guardian));
    EXPECT_EQ(guardian.exitCode, guardianToldExit);
    // Told, it has gone without waiting for the pipe to close, and the screen is as it was.
    Leave(guardian);
    EXPECT_TRUE(ScreenShows(display, small));
}

TEST_F(GuardianAlone, LeftBeforeAnyOrderItEndsAtOnce) {
    guardian = StartGuardian(server.display);
    Leave(guardian);
    EXPECT_FALSE(Ready(guardian)) << "nothing to watch";
    EXPECT_TRUE(Ends(guardian));
    EXPECT_EQ(guardian.exitCode, guardianNothingLeftExit);
    EXPECT_TRUE(ScreenShows(display, desktop));
}

TEST_F(GuardianAlone, OutlivesTheTerminalsSignalsInASessionOfItsOwn) {
    SwitchWatched();
    EXPECT_EQ(getsid(guardian.pid), guardian.pid);
    // Each is pending before the pipe is closed, so it is taken first.
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
        kill(guardian.pid, signal);
    Leave(guardian);
    EXPECT_TRUE(Shows(desktop));
    EXPECT_TRUE(Ends(guardian));
    EXPECT_EQ(guardian.exitCode, guardianGaveBackExit) << "not ended by a signal";
}

TEST_F(GuardianAlone, EndsWhenItsXServerGoes) {
    SwitchWatched();
    XCloseDisplay(display);
    display = nullptr;
    StopXServer(server);
    EXPECT_TRUE(Ends(guardian));
    EXPECT_EQ(guardian.exitCode, guardianServerGoneExit);
}

} // namespace
