// The programs under test, started and watched as a shell would: their exit and its code,
// their standard error, and (for the program built here) the message boxes they show.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct Program {
    pid_t pid = -1;
    std::string boxLog;   // one line per message box: caption|text|buttons; the built program's
    std::string errorLog; // its standard error
    std::chrono::steady_clock::time_point endedAt; // when WaitForExit saw it end
};

// How a program is started.
struct Launch {
    // The program; empty for the one built here, which gets the message-box spy preloaded. A
    // Windows program (.exe) runs under Wine, in winePrefix.
    std::string binary = {};
    std::string winePrefix = {};
    // Added to the test's own environment; and taken out of it.
    std::vector<std::pair<std::string, std::string>> environment = {};
    std::vector<std::string> unset = {};
    // As a shell starts a job: in a process group of its own. A crash is left to end it by
    // its signal (a sanitizer would turn it into an exit), and it leaves no core file.
    bool asJob = false;
};

// Starts the program with the default signal handling a terminal gives.
Program StartProgram(const Launch &launch = {});
// Waits up to the given seconds for the program to end; its exit code or 128 + signal. -1,
// and a failure, if it was still running (it is killed then).
int WaitForExit(Program &program, double seconds);
// Kills the program if it still runs, and removes its logs.
void ForgetProgram(Program &program);
// Whether the program is still running; it is not reaped.
bool Running(const Program &program);
// What the program has written to its standard error so far.
std::string ErrorText(const Program &program);
// Whether the text holds Xlib's report of a lost server connection, in either of its two
// wordings: "X connection to :N broken (explicit kill or server shutdown)." when the read
// failed with EPIPE, "XIO:  fatal IO error N (...) on X server ":N"" otherwise.
bool SaysXServerLost(const std::string &text);
// The message boxes the built program has shown so far.
std::vector<std::string> BoxesShown(const Program &program);
// The child of the process that runs the program at this path, or -1 if none does.
pid_t ChildRunning(pid_t parent, const std::string &program);
// Whether the process runs no program any more: on its way out, a zombie that its parent has
// not reaped yet, or gone.
bool RunsNoProgram(pid_t pid);
// The processes whose environment holds this NAME=value: a mark given to a program, which
// every process it starts inherits.
std::vector<pid_t> ProcessesMarked(const std::string &mark);
// Whether the process has ended: reaped here (where a subreaper's adopted orphans come), or
// running no program.
bool ProcessEnded(pid_t pid);
