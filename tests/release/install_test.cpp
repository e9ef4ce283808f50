// The program as people install it: make install under a prefix in a temporary DESTDIR, and
// the Debian package unpacked into a folder. Each tree holds what it should, and the program
// run from it works: windowed to the end, and on a server that really switches, fullscreen
// and then killed, when the guardian installed with it gives the display back.
#include "support/command.h"
#include "support/installed_program.h"
#include "support/installed_tree.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

#ifndef RAINFIELD_SOURCE_DIR
#error "RAINFIELD_SOURCE_DIR must name the source tree, RAINFIELD_BUILD_DIR the build tree"
#endif

namespace fs = std::filesystem;

namespace {

const std::string source = RAINFIELD_SOURCE_DIR;
const std::string prefix = "/opt/rainfield";

// make install's and make uninstall's own script, which the two run after building.
CommandResult Installer(const char *action, const std::string &destdir) {
    return RunCommand({"bash", source + "/scripts/install.sh", action, RAINFIELD_BUILD_DIR, prefix},
                      10 * patience, {{"DESTDIR", destdir}});
}

// One installation of each kind for the whole run: where make install put its tree, and the
// program, guardian and desktop entry in it and in the unpacked Debian package.
std::string installRoot;
ProgramTree installed, unpacked;

class Installations : public ::testing::Environment {
  public:
    void SetUp() override {
        installFolder.emplace("install");
        installRoot = installFolder->path;
        const auto install = Installer("install", installRoot);
        ASSERT_EQ(install.exitCode, 0) << install.output;
        installed = UnderPrefix("make install", installRoot + prefix);

        const std::string deb =
            std::string(RAINFIELD_DIST_DIR "/rainfield_" RAINFIELD_VERSION "_") +
            RAINFIELD_DEB_ARCHITECTURE ".deb";
        ASSERT_TRUE(fs::exists(deb)) << deb << " is not there: make package makes it";
        debFolder.emplace("deb");
        const std::string root = debFolder->path;
        const auto unpack = RunCommand({"dpkg-deb", "-x", deb, root}, patience);
        ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
        unpacked = {"the Debian package", root + "/usr/games/rainfield",
                    root + "/usr/lib/rainfield/rainfield-guardian",
                    root + "/usr/share/applications/rainfield.desktop"};
    }
    void TearDown() override {
        installFolder.reset();
        debFolder.reset();
    }

  private:
    std::optional<TemporaryFolder> installFolder, debFolder;
};

[[maybe_unused]] const auto *environment = ::testing::AddGlobalTestEnvironment(new Installations);

TEST(Install, PutsTheExpectedTreeUnderThePrefix) {
    // Nothing outside the prefix, and below it exactly this.
    std::vector<InstalledFile> expected;
    for (const InstalledFile &file : plainInstallation)
        expected.push_back({prefix.substr(1) + "/" + file.path, file.mode});
    EXPECT_EQ(FilesBelow(installRoot), expected);

    const std::string top = installRoot + prefix;
    EXPECT_EQ(FileText(installed.desktopEntry), FileText(source + "/data/rainfield.desktop"));
    for (const char *size : {"256", "48"}) {
        EXPECT_EQ(
            FileText(top + "/share/icons/hicolor/" + size + "x" + size + "/apps/rainfield.png"),
            FileText(source + "/data/icons/rainfield-" + size + ".png"))
            << size;
    }
    // The README, shipped alone: its links to the pages of docs/ made plain text.
    EXPECT_EQ(ShippedReadmeProblems(FileText(top + "/share/doc/rainfield/README.md"),
                                    FileText(source + "/README.md")),
              "");
    // The copyright file in Debian's form, with the notice of LICENSE.
    const std::string licence = FileText(source + "/LICENSE");
    const size_t notice = licence.find("Copyright (c) ");
    ASSERT_NE(notice, std::string::npos);
    const std::string holder =
        licence.substr(notice + 14, licence.find('\n', notice) - notice - 14);
    const std::string copyright = FileText(top + "/share/doc/rainfield/copyright");
    EXPECT_NE(copyright.find("\nCopyright: " + holder + "\nLicense: Expat\n"), std::string::npos)
        << copyright;
    const auto manual =
        RunCommand({"gzip", "-dc", top + "/share/man/man6/rainfield.6.gz"}, patience);
    EXPECT_EQ(manual.output.rfind(".TH RAINFIELD 6 ", 0), 0u) << manual.output;
    EXPECT_NE(manual.output.find("\"rainfield " RAINFIELD_VERSION "\""), std::string::npos);
}

TEST(Install, UninstallTakesAwayWhatItPutAndNothingElse) {
    const TemporaryFolder folder("uninstall");
    const std::string &root = folder.path;
    // Other programs' files in the folders it shares with them.
    const std::string top = root + prefix;
    for (const char *other : {"/bin/other", "/share/man/man6/other.6.gz"}) {
        fs::create_directories(fs::path(top + other).parent_path());
        std::ofstream(top + other) << "another program's\n";
    }
    const auto install = Installer("install", root);
    ASSERT_EQ(install.exitCode, 0) << install.output;
    ASSERT_EQ(FilesBelow(root).size(), plainInstallation.size() + 2);

    const auto uninstall = Installer("uninstall", root);
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.output;
    const std::vector<InstalledFile> left = {
        {prefix.substr(1) + "/bin/other", 0644},
        {prefix.substr(1) + "/share/man/man6/other.6.gz", 0644}};
    EXPECT_EQ(FilesBelow(root), left);
    // Its own folders go; the shared ones stay.
    EXPECT_FALSE(fs::exists(top + "/lib/rainfield"));
    EXPECT_FALSE(fs::exists(top + "/share/doc/rainfield"));
    EXPECT_TRUE(fs::is_directory(top + "/share/applications"));
    // A second time there is nothing left to take.
    EXPECT_EQ(Installer("uninstall", root).exitCode, 0);
    EXPECT_EQ(FilesBelow(root), left);
}

class InstalledProgram : public InstalledProgramTest {};

TEST_F(InstalledProgram, RunsInAWindowAndEndsWithEsc) {
    ASSERT_NO_FATAL_FAILURE(Connect(StartXvfb("1024x768x24")));
    for (const ProgramTree *tree : {&installed, &unpacked})
        ASSERT_NO_FATAL_FAILURE(RunInAWindowToEsc(*tree));
}

TEST_F(InstalledProgram, KilledFullscreenItsInstalledGuardianGivesTheDisplayBack) {
    ASSERT_NO_SKIP_OR_FATAL_FAILURE(ConnectDummyXorg());
    for (const ProgramTree *tree : {&installed, &unpacked})
        ASSERT_NO_FATAL_FAILURE(KillFullscreen(*tree));
}

TEST(InstallDeps, WithoutAptGetStopsAtOnceNamingOtherSystemsPackages) {
    // A search path that has bash and nothing else.
    const TemporaryFolder folder("no-apt");
    const std::string &bin = folder.path;
    fs::create_symlink("/bin/bash", bin + "/bash");
    const auto run = RunCommand({"bash", source + "/scripts/install-deps.sh", "build", "run"},
                                patience, {{"PATH", bin}});
    EXPECT_EQ(run.exitCode, 1);
    for (const char *said :
         {"this machine has no apt-get", "have not been tried", "Fedora: sudo dnf install ",
          "SDL2-devel", "Arch:   sudo pacman -S --needed ", "sdl2", "SKIP_DEPS=1"})
        EXPECT_NE(run.output.find(said), std::string::npos) << said << " in:\n" << run.output;
    EXPECT_EQ(run.output.find("command not found"), std::string::npos) << run.output;
}

} // namespace
