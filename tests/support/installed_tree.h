// What an installation under a plain prefix holds, as make install lays it out and the tarball
// carries it: each file below the prefix with its mode, in the order of their paths; where
// the program, its guardian and its desktop entry are in an installed tree; and what the README
// installed alone, or a package's text for its platform, must say.
#pragma once

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

struct InstalledFile {
    std::string path;
    unsigned mode = 0;
    bool operator==(const InstalledFile &) const = default;
};

inline const std::vector<InstalledFile> plainInstallation = {
    {"bin/rainfield", 0755},
    {"lib/rainfield/rainfield-guardian", 0755},
    {"share/applications/rainfield.desktop", 0644},
    {"share/doc/rainfield/README.md", 0644},
    {"share/doc/rainfield/copyright", 0644},
    {"share/icons/hicolor/256x256/apps/rainfield.png", 0644},
    {"share/icons/hicolor/48x48/apps/rainfield.png", 0644},
    {"share/man/man6/rainfield.6.gz", 0644},
};

// Printed as "path mode", for a failure that shows the difference.
inline void PrintTo(const InstalledFile &file, std::ostream *out) {
    *out << file.path << " " << std::oct << file.mode << std::dec;
}

// The files below the folder (not the folders), with their modes, in the order of their paths.
inline std::vector<InstalledFile> FilesBelow(const std::string &root) {
    std::vector<InstalledFile> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (entry.is_directory()) continue;
        struct stat status {};
        lstat(entry.path().c_str(), &status);
        files.push_back({std::filesystem::relative(entry.path(), root).string(),
                         static_cast<unsigned>(status.st_mode & 07777)});
    }
    std::sort(files.begin(), files.end(),
              [](const InstalledFile &a, const InstalledFile &b) { return a.path < b.path; });
    return files;
}

// The program, its guardian and its desktop entry, where one installation has put them.
struct ProgramTree {
    const char *name = ""; // what put them there, for a failure to name
    std::string program = {};
    std::string guardian = {};
    std::string desktopEntry = {};
};

// The ones below a plain prefix, at this folder.
inline ProgramTree UnderPrefix(const char *name, const std::string &top) {
    return {name, top + "/bin/rainfield", top + "/lib/rainfield/rainfield-guardian",
            top + "/share/applications/rainfield.desktop"};
}

// The lines of a text, without their ends.
inline std::vector<std::string> TextLines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The keys and what they do, as the project's README gives them in its table.
inline std::vector<std::pair<std::string, std::string>> KeysOfTheReadme(const std::string &readme) {
    std::vector<std::pair<std::string, std::string>> keys;
    const std::vector<std::string> lines = TextLines(readme);
    const auto start = std::find(lines.begin(), lines.end(), "| Key | Does |");
    if (start == lines.end() || start + 2 > lines.end()) return keys;
    const auto trimmed = [](const std::string &cell) {
        const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : cell.substr(first, last - first + 1);
    };
    for (auto line = start + 2; line != lines.end() && line->rfind('|', 0) == 0; ++line) {
        const size_t second = line->find('|', 1), third = line->find('|', second + 1);
        if (second == std::string::npos || third == std::string::npos) break;
        keys.emplace_back(trimmed(line->substr(1, second - 1)),
                          trimmed(line->substr(second + 1, third - second - 1)));
    }
    return keys;
}

// What is wrong with the README as it is installed alone (make install, the tarball, the
// Debian package), against the project's: it must hold no picture and no link to a file it is
// not shipped with (the pages of docs/), only to the web or within itself; it must name each
// page the project's README links, as plain text; and every line of the project's README
// that links nothing and is not empty must be there, in the same order, the key table among
// them. Empty when nothing is wrong.
inline std::string ShippedReadmeProblems(const std::string &shipped, const std::string &source) {
    std::string problems;
    if (shipped.find("![") != std::string::npos) problems += "a picture is left in it\n";
    const std::regex link(R"(\]\(([^)]*)\))");
    for (std::sregex_iterator at(shipped.begin(), shipped.end(), link), end; at != end; ++at) {
        const std::string target = (*at)[1];
        if (target.rfind('#', 0) != 0 && target.find(':') == std::string::npos)
            problems += "a link to " + target + ", which is not shipped beside it\n";
    }
    for (std::sregex_iterator at(source.begin(), source.end(), link), end; at != end; ++at) {
        const std::string target = (*at)[1];
        if (target.rfind("docs/", 0) == 0 && target.find(".md") != std::string::npos &&
            shipped.find(target) == std::string::npos)
            problems += "no mention of " + target + "\n";
    }
    const std::vector<std::string> lines = TextLines(shipped);
    auto next = lines.begin();
    for (const std::string &line : TextLines(source)) {
        if (line.empty() || line.find("](") != std::string::npos) continue;
        const auto found = std::find(next, lines.end(), line);
        if (found == lines.end()) {
            problems += "the line \"" + line + "\" missing or out of order\n";
            continue;
        }
        next = found + 1;
    }
    if (KeysOfTheReadme(shipped).size() != 9 || KeysOfTheReadme(shipped) != KeysOfTheReadme(source))
        problems += "not the README's table of the eight keys and the pointer\n";
    return problems;
}
