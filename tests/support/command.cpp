/*
 * Runs a program in a forked child with its output sent into a pipe, and polls until it ends or
 * its time is up. Each poll empties the pipe before it asks for the child's end, so a child that
 * writes more than the pipe holds is not left blocked. The rest makes and removes scratch folders
 * and reads text back whole or by line.
 */
#include "command.h"
#include "wait.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

CommandResult RunCommand(const std::vector<std::string> &command, double seconds,
                         const std::vector<std::pair<std::string, std::string>> &environment) {
    CommandResult result;
    int out[2] = {-1, -1};
    if (command.empty() || pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot run an empty command or make its pipe";
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork for " << command[0] << ": " << std::strerror(errno);
        close(out[0]);
        close(out[1]);
        return result;
    }
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        // As from a terminal: a test runner started in the background has SIGINT ignored.
        std::signal(SIGINT, SIG_DFL);
        for (const auto &[name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char *> argv;
        for (const auto &word : command)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails; _exit keeps the forked copy from running the test runner's
        // exit handlers or flushing its buffers twice.
        _exit(127);
    }
    close(out[1]);
    // Without this, read would block on a silent child and the time limit could not take effect.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    bool ended = false;
    const auto drain = [&] {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<size_t>(n));
    };
    std::string what = command[0];
    // The length is checked before each word is added, so the last one may carry the text past
    // 200.
    for (size_t i = 1; i < command.size() && what.size() < 200; ++i)
        what += " " + command[i];
    const auto done = WaitFor(what + " to end", seconds, [&] {
        drain();
        ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended;
    });
    if (!done) {
        ADD_FAILURE() << done.message() << "; it wrote:\n" << result.output;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Takes what was written between the last poll and the end.
    drain();
    close(out[0]);
    // Exit 3 gives 3; death by signal 9 gives 137.
    if (ended) result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

TemporaryFolder::TemporaryFolder(const char *what) {
    std::string name = std::string("/tmp/rainfield-") + what + "-XXXXXX";
    // mkdtemp fills in the X's in place, so name then holds the real path.
    if (mkdtemp(name.data())) {
        path = name;
    } else {
        ADD_FAILURE() << "mkdtemp " << name << ": " << std::strerror(errno);
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code error;
    if (!path.empty()) std::filesystem::remove_all(path, error);
}

std::string FileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> LinesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b", with no empty line after the last line end.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
