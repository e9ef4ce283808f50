// The program as people install it: make install under a prefix in a temporary DESTDIR, and
// the Debian package unpacked into a folder. Each tree holds what it should, and the program
// run from it works: windowed to the end, and on a server that really switches, fullscreen
// and then killed, when the guardian installed with it gives the display back.
#include "support/command.h"
#include "support/desktop_test.h"
#include "support/installed_tree.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/prctl.h>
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

// One installation of each kind for the whole run.
struct Tree {
    const char *name = "";
    std::string root = {};    // where it was put
    std::string program = {}; // the program in it
    std::string guardian = {};
    std::string desktopEntry = {};
};
Tree installed{"make install"}, unpacked{"the Debian package"};

class Installations : public ::testing::Environment {
  public:
    void SetUp() override {
        installRoot.emplace("install");
        installed.root = installRoot->path;
        const auto install = Installer("install", installed.root);
        ASSERT_EQ(install.exitCode, 0) << install.output;
        const std::string top = installed.root + prefix;
        installed.program = top + "/bin/rainfield";
        installed.guardian = top + "/lib/rainfield/rainfield-guardian";
        installed.desktopEntry = top + "/share/applications/rainfield.desktop";

        const std::string deb =
            std::string(RAINFIELD_DIST_DIR "/rainfield_" RAINFIELD_VERSION "_") +
            RAINFIELD_DEB_ARCHITECTURE ".deb";
        ASSERT_TRUE(fs::exists(deb)) << deb << " is not there: make package makes it";
        debRoot.emplace("deb");
        unpacked.root = debRoot->path;
        const auto unpack = RunCommand({"dpkg-deb", "-x", deb, unpacked.root}, patience);
        ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
        unpacked.program = unpacked.root + "/usr/games/rainfield";
        unpacked.guardian = unpacked.root + "/usr/lib/rainfield/rainfield-guardian";
        unpacked.desktopEntry = unpacked.root + "/usr/share/applications/rainfield.desktop";
    }
    void TearDown() override {
        installRoot.reset();
        debRoot.reset();
    }

  private:
    std::optional<TemporaryFolder> installRoot, debRoot;
};

[[maybe_unused]] const auto *environment = ::testing::AddGlobalTestEnvironment(new Installations);

TEST(Install, PutsTheExpectedTreeUnderThePrefix) {
    // Nothing outside the prefix, and below it exactly this.
    std::vector<InstalledFile> expected;
    for (const InstalledFile &file : plainInstallation)
        expected.push_back({prefix.substr(1) + "/" + file.path, file.mode});
    EXPECT_EQ(FilesBelow(installed.root), expected);

    const std::string top = installed.root + prefix;
    EXPECT_EQ(FileText(installed.desktopEntry), FileText(source + "/data/rainfield.desktop"));
    for (const char *size : {"256", "48"}) {
        EXPECT_EQ(
            FileText(top + "/share/icons/hicolor/" + size + "x" + size + "/apps/rainfield.png"),
            FileText(source + "/data/icons/rainfield-" + size + ".png"))
            << size;
    }
    EXPECT_EQ(FileText(top + "/share/doc/rainfield/README.md"), FileText(source + "/README.md"));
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

// The value of a key in a desktop entry's main group.
std::string DesktopValue(const std::string &entry, const std::string &key) {
    for (const std::string &line : LinesOf(FileText(entry))) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

class InstalledProgram : public DesktopTest {
  protected:
    void TearDown() override {
        if (HasFailure()) std::printf("its standard error:\n%s\n", ErrorText(program).c_str());
        DesktopTest::TearDown();
    }
};

TEST_F(InstalledProgram, RunsInAWindowAndEndsWithEsc) {
    Connect(StartXvfb("1024x768x24"));
    for (const Tree *tree : {&installed, &unpacked}) {
        SCOPED_TRACE(tree->name);
        program = StartProgram({.binary = tree->program});
        Answer("Start FullScreen?", "Escape");
        const Window window = WaitForDrawnWindow(display, "Purlen 1.2");
        ASSERT_NE(window, 0u);
        // The desktop knows the running window for the installed entry's by its class.
        EXPECT_EQ(WindowClass(display, window), DesktopValue(tree->desktopEntry, "StartupWMClass"));
        PressKey(display, window, "Escape");
        EXPECT_EQ(WaitForExit(program, patience), 0);
        ForgetProgram(program);
    }
}

TEST_F(InstalledProgram, KilledFullscreenItsInstalledGuardianGivesTheDisplayBack) {
    // The guardian outlives the program; orphaned, it comes here, to be seen to end.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const XServer xorg = StartDummyXorg();
    if (xorg.display.empty()) SKIP_UNLESS_CI("Xorg with the dummy driver could not start here");
    Connect(xorg);
    for (const Tree *tree : {&installed, &unpacked}) {
        SCOPED_TRACE(tree->name);
        program = StartProgram({.binary = tree->program});
        Answer("Start FullScreen?", "Return");
        ASSERT_NE(WaitForDrawnWindow(display, "Purlen 1.2"), 0u);
        EXPECT_TRUE(ScreenBecomes(display, 512, 384, patience));
        pid_t guardian = -1;
        ASSERT_TRUE(
            WaitFor("the guardian installed with the program (" + tree->guardian + ")", patience,
                    [&] { return (guardian = ChildRunning(program.pid, tree->guardian)) > 0; }));
        kill(program.pid, SIGKILL);
        EXPECT_EQ(WaitForExit(program, patience), 128 + SIGKILL);
        EXPECT_TRUE(ScreenBecomes(display, 1024, 768, patience));
        EXPECT_TRUE(
            WaitFor("the guardian to end", patience, [&] { return ProcessEnded(guardian); }));
        ForgetProgram(program);
    }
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
