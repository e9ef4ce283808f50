// The main of every test program. CTest sees a program, not its cases, and would report one
// whose cases skipped as passed; so the exit code says so: 77 (CTest's SKIP_RETURN_CODE on
// every test, tests/CMakeLists.txt) when no case failed and at least one skipped. The skipped
// cases are printed at the end with their reasons, and, where CTest names a folder for them
// in RAINFIELD_SKIPPED_DIR, written to <program>.txt there for make test's closing list.
// A test program that needs something for its whole run registers a GoogleTest environment
// at namespace scope.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int skippedExitCode = 77;

// The messages of a result's parts that skipped, or that failed, on one line.
std::string PartMessages(const ::testing::TestResult &result, bool skipped) {
    std::string messages;
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult &part = result.GetTestPartResult(i);
        if (skipped ? !part.skipped() : !part.failed()) continue;
        if (!messages.empty()) messages += "; ";
        // FAIL()'s message starts with a line of its own that says only that.
        std::string message = part.message();
        if (message.starts_with("Failed\n")) message.erase(0, 7);
        messages += message;
    }
    for (char &c : messages) {
        if (c == '\n') c = ' ';
    }
    return messages;
}

// The reasons a result gives for skipping. GoogleTest skips every case, saying nothing, when
// the whole run's set-up (an environment: the Windows program missing) failed: that failure
// is the reason.
std::string SkipReason(const ::testing::TestResult &result) {
    std::string reason = PartMessages(result, true);
    if (!reason.empty()) return reason;
    const ::testing::TestResult &setUp = ::testing::UnitTest::GetInstance()->ad_hoc_test_result();
    reason = PartMessages(setUp, false);
    return reason.empty() ? "no reason given" : "the run's set-up failed: " + reason;
}

// "skipped: Suite.Case (reason)", for every case that skipped; a skip in a whole-run set-up
// counts for the program.
std::vector<std::string> SkippedLines(const std::string &program) {
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    std::vector<std::string> lines;
    const ::testing::TestResult &setUp = unit.ad_hoc_test_result();
    if (setUp.Skipped()) lines.push_back(program + " (" + SkipReason(setUp) + ")");
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &info = *suite.GetTestInfo(t);
            if (!info.should_run() || !info.result()->Skipped()) continue;
            lines.push_back(std::string(suite.name()) + "." + info.name() + " (" +
                            SkipReason(*info.result()) + ")");
        }
    }
    for (std::string &line : lines)
        line = "skipped: " + line;
    return lines;
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::string program = std::filesystem::path(argv[0]).stem().string();
    const char *folder = std::getenv("RAINFIELD_SKIPPED_DIR");
    std::filesystem::path record;
    if (folder && *folder) {
        record = std::filesystem::path(folder) / (program + ".txt");
        // An earlier run's list is not this one's.
        std::error_code ignored;
        std::filesystem::remove(record, ignored);
    }

    const int result = RUN_ALL_TESTS();
    const std::vector<std::string> skipped = SkippedLines(program);
    for (const std::string &line : skipped)
        std::printf("%s\n", line.c_str());
    if (!skipped.empty() && !record.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(record.parent_path(), ignored);
        std::ofstream file(record);
        for (const std::string &line : skipped)
            file << line << '\n';
        if (!file) std::fprintf(stderr, "could not write %s\n", record.string().c_str());
    }
    std::fflush(stdout);
    if (result != 0) return result;
    return skipped.empty() ? 0 : skippedExitCode;
}
