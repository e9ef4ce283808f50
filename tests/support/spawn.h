// Starting a helper program for a test (an X server, a window manager, one of Wine's tools)
// with nothing to read and its output thrown away.
#pragma once

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

// Forks and runs the command, found on PATH, with standard input, output and error on
// /dev/null; 'prepare' runs in the child just before. Its pid, or -1.
template <typename Prepare> pid_t SpawnQuietly(std::vector<std::string> command, Prepare prepare) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(nothing, 2);
    prepare();
    std::vector<char *> argv;
    for (auto &argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

inline pid_t SpawnQuietly(std::vector<std::string> command) {
    return SpawnQuietly(std::move(command), [] {});
}
