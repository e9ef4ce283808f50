// The packages that make package writes to dist/, checked with the tools of their ecosystems:
// the Debian package with lintian, desktop-file-validate and man, and its list of contents;
// the tarball's tree, and its program run from where it was unpacked, as the installed one is
// run (tests/release/install_test.cpp); and the Windows .zip, whose program carries its icon,
// version and manifest and, under Wine, asks its start question and runs.
#include "support/command.h"
#include "support/desktop.h"
#include "support/installed_program.h"
#include "support/installed_tree.h"
#include "support/wait.h"
#include "support/wine.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#ifndef RAINFIELD_DIST_DIR
#error "RAINFIELD_DIST_DIR must name the folder make package writes to"
#endif

namespace fs = std::filesystem;

namespace {

const std::string source = RAINFIELD_SOURCE_DIR;
const std::string version = RAINFIELD_VERSION;
const std::string deb =
    RAINFIELD_DIST_DIR "/rainfield_" RAINFIELD_VERSION "_" RAINFIELD_DEB_ARCHITECTURE ".deb";
const std::string tarballTop = "rainfield-" + version + "-linux-" RAINFIELD_SYSTEM_PROCESSOR;
const std::string zipTop = "rainfield-" + version + "-windows-x86_64";

// A package file that make package has written.
::testing::AssertionResult Made(const std::string &path) {
    if (fs::exists(path)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " is not there: make package makes it";
}

// A temporary folder, removed with the test.
// The Debian package unpacked into a folder.
struct Unpacked : TemporaryFolder {
    Unpacked() : TemporaryFolder("package") {
        const auto unpack = RunCommand({"dpkg-deb", "-x", deb, path}, patience);
        EXPECT_EQ(unpack.exitCode, 0) << unpack.output;
    }
};

TEST(DebianPackage, PassesLintian) {
    ASSERT_TRUE(Made(deb));
    // Every check lintian has, pedantic and experimental ones too; none may end in an error
    // or a warning.
    const auto lint = RunCommand({"lintian", "--fail-on", "error,warning", "--display-info",
                                  "--pedantic", "--display-experimental", deb},
                                 10 * patience);
    std::printf("lintian says:\n%s\n", lint.output.c_str());
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    for (const std::string &line : LinesOf(lint.output)) {
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
        EXPECT_NE(line.rfind("W: ", 0), 0u) << line;
    }
}

TEST(DebianPackage, HoldsTheExpectedFiles) {
    ASSERT_TRUE(Made(deb));
    const auto listing = RunCommand({"dpkg-deb", "-c", deb}, patience);
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    // "-rwxr-xr-x root/root 59712 2026-12-23 12:35 ./usr/games/rainfield"
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    for (const std::string &line : LinesOf(listing.output)) {
        std::istringstream words(line);
        std::string mode, owner, size, day, time, path;
        words >> mode >> owner >> size >> day >> time >> path;
        EXPECT_EQ(owner, "root/root") << line;
        if (mode[0] == 'd') {
            EXPECT_EQ(mode, "drwxr-xr-x") << line;
            folders.insert(path);
        } else {
            files[path] = mode;
        }
    }
    const std::map<std::string, std::string> expected = {
        {"./usr/games/rainfield", "-rwxr-xr-x"},
        {"./usr/lib/rainfield/rainfield-guardian", "-rwxr-xr-x"},
        {"./usr/share/applications/rainfield.desktop", "-rw-r--r--"},
        {"./usr/share/doc/rainfield/README.md.gz", "-rw-r--r--"},
        {"./usr/share/doc/rainfield/changelog.gz", "-rw-r--r--"},
        {"./usr/share/doc/rainfield/copyright", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/256x256/apps/rainfield.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/48x48/apps/rainfield.png", "-rw-r--r--"},
        {"./usr/share/man/man6/rainfield.6.gz", "-rw-r--r--"},
    };
    EXPECT_EQ(files, expected);
    // No folder but the ones these files are in.
    std::set<std::string> needed;
    for (const auto &[path, mode] : expected) {
        for (fs::path folder = fs::path(path).parent_path(); folder != ".";
             folder = folder.parent_path())
            needed.insert(folder.string() + "/");
    }
    EXPECT_EQ(folders, needed);
}

TEST(DebianPackage, ControlFields) {
    ASSERT_TRUE(Made(deb));
    const auto fields = RunCommand({"dpkg-deb", "-f", deb, "Package", "Version", "Architecture",
                                    "Section", "Priority", "Maintainer", "Depends", "Recommends"},
                                   patience);
    ASSERT_EQ(fields.exitCode, 0) << fields.output;
    std::map<std::string, std::string> field;
    for (const std::string &line : LinesOf(fields.output)) {
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) field[line.substr(0, colon)] = line.substr(colon + 2);
    }
    EXPECT_EQ(field["Package"], "rainfield");
    EXPECT_EQ(field["Version"], version);
    EXPECT_EQ(field["Architecture"], RAINFIELD_DEB_ARCHITECTURE);
    EXPECT_EQ(field["Section"], "games");
    EXPECT_EQ(field["Priority"], "optional");
    EXPECT_EQ(field["Maintainer"], "rainfield developers <rainfield@example.org>");
    // Worked out from the libraries the program links, with libGL, which SDL opens at run
    // time; the core fonts are recommended, as Debian has font packages named.
    for (const char *library : {"libc6", "libsdl2-2.0-0", "libopengl0", "libglu1-mesa | libglu1",
                                "libx11-6", "libxrandr2", "libgl1"}) {
        EXPECT_NE(field["Depends"].find(library), std::string::npos)
            << library << " in " << field["Depends"];
    }
    EXPECT_EQ(field["Depends"].find("xfonts"), std::string::npos) << field["Depends"];
    EXPECT_EQ(field["Recommends"], "xfonts-base");
}

TEST(DebianPackage, DesktopEntryIsValid) {
    ASSERT_TRUE(Made(deb));
    const Unpacked tree;
    const std::string entry = tree.path + "/usr/share/applications/rainfield.desktop";
    const auto check = RunCommand({"desktop-file-validate", entry}, patience);
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.output, "") << "desktop-file-validate says:\n" << check.output;
    const std::string text = FileText(entry);
    for (const char *line : {"\nCategories=Game;Amusement;\n", "\nExec=rainfield\n",
                             "\nIcon=rainfield\n", "\nComment="})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(DebianPackage, ManualPageShowsWithoutWarnings) {
    ASSERT_TRUE(Made(deb));
    const Unpacked tree;
    const std::string page = tree.path + "/usr/share/man/man6/rainfield.6.gz";
    const std::vector<std::pair<std::string, std::string>> plain = {
        {"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"LC_ALL", "C.UTF-8"}};
    // What groff warns of goes to standard error, the page itself to standard output.
    const auto warnings =
        RunCommand({"sh", "-c", "man -l --warnings \"$0\" > /dev/null", page}, patience, plain);
    EXPECT_EQ(warnings.exitCode, 0);
    EXPECT_EQ(warnings.output, "") << "man warns:\n" << warnings.output;
    const auto shown = RunCommand({"man", "-l", page}, patience, plain);
    for (const char *part :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "EXIT STATUS", "ENVIRONMENT", "FILES",
          "Start FullScreen?", "F8", "rainfield-guardian"})
        EXPECT_NE(shown.output.find(part), std::string::npos) << part << " in:\n" << shown.output;
    // The README beside it, shipped alone: its links to the pages of docs/ made plain text.
    const auto readme =
        RunCommand({"gzip", "-dc", tree.path + "/usr/share/doc/rainfield/README.md.gz"}, patience);
    EXPECT_EQ(readme.exitCode, 0) << readme.output;
    EXPECT_EQ(ShippedReadmeProblems(readme.output, FileText(source + "/README.md")), "");
    // The changelog beside it: Debian's form, the newest entry at the package's version.
    const auto changelog =
        RunCommand({"gzip", "-dc", tree.path + "/usr/share/doc/rainfield/changelog.gz"}, patience);
    EXPECT_EQ(changelog.output.rfind("rainfield (" + version + ") ", 0), 0u) << changelog.output;
}

// The tarball unpacked into a folder, and the program, guardian and desktop entry in it.
class Tarball : public InstalledProgramTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Made(tarball));
        const auto unpack = RunCommand({"tar", "-xzf", tarball, "-C", folder.path}, patience);
        ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
    }
    const std::string tarball = std::string(RAINFIELD_DIST_DIR "/") + tarballTop + ".tar.gz";
    TemporaryFolder folder{"package"};
    const ProgramTree tree = UnderPrefix("the tarball", folder.path + "/" + tarballTop);
};

TEST_F(Tarball, HoldsThePlainPrefixTree) {
    // One folder, holding what make install puts under a prefix.
    std::vector<std::string> top;
    for (const auto &entry : fs::directory_iterator(folder.path))
        top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{tarballTop});
    EXPECT_EQ(FilesBelow(folder.path + "/" + tarballTop), plainInstallation);
    EXPECT_EQ(ShippedReadmeProblems(
                  FileText(folder.path + "/" + tarballTop + "/share/doc/rainfield/README.md"),
                  FileText(source + "/README.md")),
              "");
}

TEST_F(Tarball, ProgramRunsInAWindowAndEndsWithEsc) {
    ASSERT_NO_FATAL_FAILURE(Connect(StartXvfb("1024x768x24")));
    RunInAWindowToEsc(tree);
}

TEST_F(Tarball, ProgramKilledFullscreenTheGuardianBesideItGivesTheDisplayBack) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(ConnectDummyXorg());
    KillFullscreen(tree);
}

class WindowsZip : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Made(zip));
        const auto unpack = RunCommand({"unzip", "-q", zip, "-d", folder.path}, patience);
        ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
        program = folder.path + "/" + zipTop + "/rainfield.exe";
    }
    void TearDown() override {
        if (HasFailure() && run.pid > 0)
            std::printf("Wine's standard error:\n%s\n", ErrorText(run).c_str());
        ForgetProgram(run);
        EndWineSession(winePrefix);
        if (display) DisconnectDesktop(display);
        StopXServer(server);
        RemoveWinePrefix(winePrefix);
    }
    const std::string zip = std::string(RAINFIELD_DIST_DIR "/") + zipTop + ".zip";
    TemporaryFolder folder{"package"};
    std::string program;
    // For running it under Wine.
    std::string winePrefix;
    XServer server;
    Display *display = nullptr;
    Program run;
};

TEST_F(WindowsZip, HoldsTheProgramWithItsReadmeAndTheLicence) {
    const auto listing = RunCommand({"unzip", "-Z1", zip}, patience);
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    std::set<std::string> files;
    for (const std::string &line : LinesOf(listing.output)) {
        if (!line.empty() && line.back() != '/') files.insert(line);
    }
    EXPECT_EQ(files, (std::set<std::string>{zipTop + "/rainfield.exe", zipTop + "/README.txt",
                                            zipTop + "/LICENSE.txt"}));
    const std::string top = folder.path + "/" + zipTop;
    EXPECT_EQ(FileText(top + "/LICENSE.txt"), FileText(source + "/LICENSE"));
}

TEST_F(WindowsZip, ReadmeSaysWhatItIsHowToRunItAndTheKeys) {
    const std::string readme = FileText(folder.path + "/" + zipTop + "/README.txt");
    EXPECT_EQ(readme.rfind("rainfield " + version + ", for Windows\n", 0), 0u)
        << "the name, version and platform first:\n"
        << readme;
    for (const char *part : {"run rainfield.exe", "Windows (7 or\nlater)", "OpenGL 1.1 driver",
                             "512 x 384", "LICENSE.txt"})
        EXPECT_NE(readme.find(part), std::string::npos) << part << " in:\n" << readme;
    // Each key of the program with the project's README's words, on a line of its own.
    const auto keys = KeysOfTheReadme(FileText(source + "/README.md"));
    EXPECT_EQ(keys.size(), 9u) << "the eight keys and the pointer";
    const std::vector<std::string> lines = TextLines(readme);
    for (const auto &[key, does] : keys) {
        const std::string start = "  " + key + " ";
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string &l) {
            return l.rfind(start, 0) == 0 && l.find_first_not_of(' ', start.size()) == l.find(does);
        });
        EXPECT_NE(line, lines.end()) << "the line \"  " << key << "  " << does << "\"";
    }
    // Plain text for a Windows user: no Markdown, no link to pages it does not hold, no build.
    for (const char *part : {"`", "|", "#", "](", "docs/", "make ", "cmake", "apt"})
        EXPECT_EQ(readme.find(part), std::string::npos) << part << " in:\n" << readme;
    for (const std::string &line : lines)
        EXPECT_LE(line.size(), 92u) << line;
}

TEST_F(WindowsZip, ProgramCarriesItsIconVersionAndManifest) {
    // The program's resources, as a resource script.
    const auto resources =
        RunCommand({"x86_64-w64-mingw32-windres", "-i", program, "-O", "rc"}, patience);
    ASSERT_EQ(resources.exitCode, 0) << resources.output;
    const std::string &rc = resources.output;
    // The icon's group, at 256 (written 0), 48, 32 and 16 pixels a side.
    EXPECT_NE(rc.find("1 14 /* RT_GROUP_ICON */"), std::string::npos);
    EXPECT_NE(rc.find("Has 4 elements"), std::string::npos);
    for (const char *size : {"\"\\000\\000\\000\\000\"", "\"\\060\\060\\000\\000\"",
                             "\"\\040\\040\\000\\000\"", "\"\\020\\020\\000\\000\""})
        EXPECT_NE(rc.find(size), std::string::npos) << "an icon of the size " << size;
    const auto [major, minor, patch] = [&] {
        int a = 0, b = 0, c = 0;
        std::sscanf(version.c_str(), "%d.%d.%d", &a, &b, &c);
        return std::tuple{a, b, c};
    }();
    const std::string numbers =
        std::to_string(major) + ", " + std::to_string(minor) + ", " + std::to_string(patch) + ", 0";
    const std::vector<std::string> versionParts = {"FILEVERSION " + numbers,
                                                   "PRODUCTVERSION " + numbers,
                                                   "VALUE \"ProductName\", \"rainfield\"",
                                                   "VALUE \"FileVersion\", \"" + version + "\"",
                                                   "VALUE \"ProductVersion\", \"" + version + "\"",
                                                   "VALUE \"FileDescription\", ",
                                                   "VALUE \"LegalCopyright\", ",
                                                   "VALUE \"OriginalFilename\", \"rainfield.exe\""};
    for (const std::string &part : versionParts)
        EXPECT_NE(rc.find(part), std::string::npos) << part;
    // The manifest: run as the one who starts it, on Windows 7, 8, 8.1, and 10 and 11.
    EXPECT_NE(rc.find("1 24 /* RT_MANIFEST */"), std::string::npos);
    for (const char *part :
         {"level=\"\"asInvoker\"\"", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(rc.find(part), std::string::npos) << part;
}

TEST_F(WindowsZip, ProgramUnderWineAsksItsStartQuestionAndRuns) {
    winePrefix = MakeWinePrefix();
    ASSERT_FALSE(winePrefix.empty());
    server = StartXvfb("1024x768x24");
    ASSERT_FALSE(server.display.empty()) << "could not start Xvfb";
    UseXServer(server);
    display = ConnectDesktop();
    ASSERT_NE(display, nullptr);
    run = StartProgram({.binary = program, .winePrefix = winePrefix});
    ASSERT_TRUE(AnswerQuestion(display, "Start FullScreen?", "n"));
    const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
    ASSERT_NE(window, 0u);
    PressKey(display, window, "Escape");
    EXPECT_EQ(WaitForExit(run, patience), 0);
}

} // namespace
