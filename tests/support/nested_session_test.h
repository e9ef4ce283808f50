// The fixture of a test of the real program in a nested session (support/nested_session.h):
// the session, the test's connection to its Xwayland, and the program run there, all ended
// after the test, whichever compositor runs the session.
#pragma once

#include "nested_session.h"
#include "program.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>

template <class Session, class Base = ::testing::Test> class NestedSessionTest : public Base {
  protected:
    // For SetUp: starts the session with start (a Session from a reason to fill), skips the
    // test where the compositor could not start it, and opens the test's connection to its
    // Xwayland. NOTE: the first X11 client has weston start Xwayland.
    template <class Start> void JoinSession(const std::string &compositor, Start start) {
        std::string reason;
        session = start(reason);
        if (session.xDisplay.empty())
            SKIP_UNLESS_CI(compositor + " could not start here: " + reason);
        xwayland = XOpenDisplay(session.xDisplay.c_str());
        ASSERT_NE(xwayland, nullptr) << "no connection to Xwayland at " << session.xDisplay;
    }
    void TearDown() override {
        ForgetProgram(program);
        if (xwayland) XCloseDisplay(xwayland);
        xwayland = nullptr;
        StopNestedSession(session);
    }
    Session session;
    Display *xwayland = nullptr;
    Program program;
};
