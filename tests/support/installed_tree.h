// What an installation under a plain prefix holds, as make install lays it out and the tarball
// carries it: each file below the prefix with its mode, in the order of their paths.
#pragma once

#include <ostream>
#include <string>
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
