// Other programs run to their end from a test (installers, package tools, scripts), and the
// files they leave.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CommandResult {
    int exitCode = -1;  // or 128 + signal; -1 if it did not end in time (it is killed then)
    std::string output; // its standard output and standard error, as they came
};

// Runs the command (its first word found on the search path) with these additions to the
// environment, and waits up to the seconds for it, with a failure that names it if it does not
// end in time.
CommandResult RunCommand(const std::vector<std::string> &command, double seconds,
                         const std::vector<std::pair<std::string, std::string>> &environment = {});

// A folder of the test's own, /tmp/rainfield-<what>-XXXXXX, taken away with all it holds when
// it goes; its path is empty, with a failure, if it could not be made.
struct TemporaryFolder {
    explicit TemporaryFolder(const char *what);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    std::string path;
};

// The whole content of the file; empty if it cannot be read.
std::string FileText(const std::string &path);
// The lines of a text, without their line ends.
std::vector<std::string> LinesOf(const std::string &text);
