// For test programs that run Windows programs under Wine: one Wine prefix for the whole run,
// as the first start in a prefix is slow, removed again at its end.
#pragma once

#include "wine.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>

// The run's prefix, once the environment is up.
inline std::string winePrefix;

class WinePrefixEnvironment : public ::testing::Environment {
  public:
    // The Windows program the run needs, which make windows builds.
    explicit WinePrefixEnvironment(std::string program) : program_(std::move(program)) {}
    void SetUp() override {
        if (access(program_.c_str(), R_OK) != 0)
            FAIL() << program_ << " is not there: make windows builds it";
        winePrefix = MakeWinePrefix();
        ASSERT_FALSE(winePrefix.empty());
    }
    void TearDown() override { RemoveWinePrefix(winePrefix); }

  private:
    std::string program_;
};
