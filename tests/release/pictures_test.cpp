// The pictures of the rain: the ones make run takes where there is no display (through the
// script that takes them, into a folder of the test's own, and through make run's own script,
// into the build tree), and the ones committed from such a run for the README and the icon.
// Each shows the surface shaded by its ripples (a flat frame measures 0) and a drop in the air.
#include "picture_file.h"
#include "support/command.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef RAINFIELD_SOURCE_DIR
#error "RAINFIELD_SOURCE_DIR must name the source tree"
#endif

namespace {

// What the tests of the program take for a surface that ripples shade.
constexpr double shaded = 20.0;

std::vector<Picture> Read(const std::string &path) {
    std::string error;
    auto frames = ReadPictures(path, error);
    EXPECT_FALSE(frames.empty()) << error;
    return frames;
}

// The still picture and the animation of a run without a display, in this folder.
void ExpectRain(const std::string &folder) {
    const auto still = Read(folder + "/rainfield.png");
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].width, 512);
    EXPECT_EQ(still[0].height, 384);
    EXPECT_GT(ShadingSteps(still[0]), shaded) << "the still picture shows a flat surface";
    EXPECT_GE(DropLines(still[0]), 1) << "the still picture shows no drop";

    // The animation's colours are reduced to a palette, which shades some frames more: only
    // its drops are read off it.
    const auto animation = Read(folder + "/rainfield.gif");
    EXPECT_EQ(animation.size(), 30u);
    int withDrops = 0;
    for (const Picture &frame : animation) {
        EXPECT_EQ(frame.width, 512);
        EXPECT_EQ(frame.height, 384);
        withDrops += DropLines(frame) >= 1;
    }
    EXPECT_GE(withDrops, 1) << "no frame of the animation shows a drop";
    std::printf("still picture: shading %.1f per mille, %d drop lines; animation: %d of %zu "
                "frames with a drop\n",
                ShadingSteps(still[0]), DropLines(still[0]), withDrops, animation.size());
}

TEST(Pictures, MakeRunWithoutADisplaySavesRain) {
    const TemporaryFolder folder("pictures");
    ASSERT_FALSE(folder.path.empty());
    // The script waits for the program's windows and for a shaded frame itself, each with a
    // deadline; this is the deadline for all of it.
    const auto run = RunCommand(
        {"bash", RAINFIELD_SOURCE_DIR "/scripts/headless-run.sh", RAINFIELD_BINARY, folder.path},
        10 * patience);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::printf("%s", run.output.c_str());
    ExpectRain(folder.path);
}

// The tree make run runs the program of, build/, with the pictures of an earlier run taken
// away (they would pass for this one's); empty where this build is not that tree.
std::string MakeRunTree() {
    const std::string build = RAINFIELD_SOURCE_DIR "/build";
    std::error_code error;
    if (!std::filesystem::equivalent(RAINFIELD_BUILD_DIR, build, error)) return "";
    for (const char *name : {"/rainfield.png", "/rainfield.gif"}) {
        std::filesystem::remove(build + name, error);
        EXPECT_FALSE(std::filesystem::exists(build + name))
            << build + name << ": " << error.message();
    }
    return build;
}

// What make run runs once it has built: scripts/run.sh, which runs the program of build/ and,
// with no display, leaves its pictures there.
TEST(MakeRun, WithoutADisplaySavesRainInTheBuildTree) {
    const std::string build = MakeRunTree();
    if (build.empty()) GTEST_SKIP() << "make run runs build/'s program, not this build's";
    ASSERT_FALSE(::testing::Test::HasFailure());
    const auto run = RunCommand(
        {"env", "-u", "DISPLAY", "SKIP_DEPS=1", "bash", RAINFIELD_SOURCE_DIR "/scripts/run.sh"},
        10 * patience);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::printf("%s", run.output.c_str());
    EXPECT_NE(run.output.find("No display here"), std::string::npos) << run.output;
    ExpectRain(build);
}

// Where no frame shows a drop line (drops of another colour than the measure looks for, say),
// make run still ends with its pictures: the middle frame as the still one, and a line that
// says no frame showed the rain well. The measure is made to see no drop in any frame.
TEST(MakeRun, WithNoFrameShowingADropSavesTheMiddleFrameAndSaysSo) {
    const std::string build = MakeRunTree();
    if (build.empty()) GTEST_SKIP() << "make run runs build/'s program, not this build's";
    ASSERT_FALSE(::testing::Test::HasFailure());
    const TemporaryFolder folder("no-drops");
    ASSERT_FALSE(folder.path.empty());
    const std::string measure = folder.path + "/measure";
    std::ofstream(measure) << "#!/bin/sh\n'" << build
                           << "/tools/picture_measure' \"$@\" | awk '{ $4 = 0; print }'\n";
    std::filesystem::permissions(measure, std::filesystem::perms::owner_all);
    const auto run = RunCommand(
        {"env", "-u", "DISPLAY", "SKIP_DEPS=1", "bash", RAINFIELD_SOURCE_DIR "/scripts/run.sh"},
        10 * patience, {{"RAINFIELD_PICTURE_MEASURE", measure}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("rainfield: no frame showed the rain well"), std::string::npos)
        << run.output;
    const auto still = Read(build + "/rainfield.png");
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].width, 512);
    EXPECT_EQ(still[0].height, 384);
    EXPECT_GT(LitPixels(still[0]), 5000) << "the still picture is a frame of the window";
    EXPECT_EQ(Read(build + "/rainfield.gif").size(), 30u);
}

TEST(Pictures, CommittedPicturesShowRain) {
    const auto readme = Read(RAINFIELD_SOURCE_DIR "/docs/rainfield.png");
    ASSERT_EQ(readme.size(), 1u);
    EXPECT_EQ(readme[0].width, 512);
    EXPECT_EQ(readme[0].height, 384);
    EXPECT_GT(ShadingSteps(readme[0]), shaded) << "the README's picture shows a flat surface";
    // Made by scripts/make-pictures.sh, and made again after a change of the drops' colour.
    EXPECT_GE(DropLines(readme[0]), 1) << "the README's picture shows no drop of dropColour";

    // The icon: the surface alone, square, on a transparent ground (read as black), at each
    // size the desktop and Windows ask for.
    struct Icon {
        const char *file;
        std::vector<int> sizes;
    };
    for (const Icon &icon : {Icon{"rainfield-256.png", {256}}, Icon{"rainfield-48.png", {48}},
                             Icon{"rainfield.ico", {256, 48, 32, 16}}}) {
        SCOPED_TRACE(icon.file);
        const auto frames = Read(std::string(RAINFIELD_SOURCE_DIR "/data/icons/") + icon.file);
        ASSERT_EQ(frames.size(), icon.sizes.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].width, icon.sizes[i]);
            EXPECT_EQ(frames[i].height, icon.sizes[i]);
            EXPECT_EQ(frames[i].pixels.front(), 0u) << "a corner of the ground is transparent";
            EXPECT_GT(LitPixels(frames[i]), frames[i].width * frames[i].height / 8);
            EXPECT_GT(ShadingSteps(frames[i]), shaded) << "the icon shows a flat surface";
        }
    }
}

} // namespace
