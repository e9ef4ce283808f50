// For test programs that drive the platform layer itself: a private Xvfb of the given screen,
// with the layer started on it for the whole run.
#pragma once

#include "sdl_platform.h"
#include "xserver.h"

#include <gtest/gtest.h>
#include <string>

class PlatformEnvironment : public ::testing::Environment {
  public:
    explicit PlatformEnvironment(std::string screen) : screen_(std::move(screen)) {}
    void SetUp() override {
        server_ = StartXvfb(screen_);
        ASSERT_FALSE(server_.display.empty()) << "could not start Xvfb";
        UseXServer(server_);
        ASSERT_TRUE(PlatformStartup());
    }
    void TearDown() override {
        PlatformShutdown();
        StopXServer(server_);
    }

  private:
    std::string screen_;
    XServer server_;
};

// For a test program's whole run, registered at namespace scope: the layer up on a private
// Xvfb of this screen.
inline ::testing::Environment *UsePlatform(const char *screen) {
    return ::testing::AddGlobalTestEnvironment(new PlatformEnvironment(screen));
}
