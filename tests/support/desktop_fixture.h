// The fixture of the tests that drive a real program on an X server of their own: the server,
// the test's connection to it, the program, and the window manager and the steady rain a test
// may ask for; all of them ended after the test, however it went.
#pragma once

#include "desktop.h"
#include "wait.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <string>

class DesktopTest : public ::testing::Test {
  protected:
    // Takes the started server, points DISPLAY at it and connects to it.
    void Connect(XServer started) {
        server = started;
        ASSERT_FALSE(server.display.empty()) << "could not start the X server";
        UseXServer(server);
        display = ConnectDesktop();
        ASSERT_NE(display, nullptr);
    }
    // Starts Xorg with the dummy driver, which really switches modes, and connects to it as
    // Connect does; skips the test where it cannot start (fails it under CI).
    void ConnectDummyXorg() {
        const XServer xorg = StartDummyXorg();
        if (xorg.display.empty()) SKIP_UNLESS_CI("Xorg with the dummy driver could not start here");
        Connect(xorg);
    }
    // Answers the question with this caption as a person would, and waits for it to go: the
    // built program's with Return for Yes or OK and Escape for No, Wine's with the buttons'
    // mnemonics or Return.
    void Answer(const std::string &caption, const char *key) {
        ASSERT_TRUE(AnswerQuestion(display, caption, key))
            << "the program " << (Running(program) ? "runs" : "has ended")
            << "; its standard error: " << ErrorText(program);
    }
    void TearDown() override {
        StopRain(rain);
        ForgetProgram(program);
        StopWindowManager(manager);
        if (display) DisconnectDesktop(display);
        display = nullptr;
        StopXServer(server);
    }

    XServer server;
    Display *display = nullptr;
    Program program;
    pid_t manager = -1;
    pid_t rain = -1;
};
