// The display window's opening and closing: what the shell hands the platform, the current
// context it ends with, and every checked failure, forced at the platform's door. The layer
// underneath is the real one; its routines are wrapped at link time and recorded
// (support/platform_recorder.h), and message boxes are answered there instead of being shown.
#include "support/platform_environment.h"
#include "support/platform_recorder.h"
#include "support/program_state.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Opens and closes the display window against recorded platform calls and compares what was
// recorded with what should have been. A test names one call in failing to make it fail and queues
// replies to message boxes in answers, then reads calls, boxes and the captured arguments. All of
// this is program-wide state, so SetUp runs Fresh before each test, and the tests that loop over a
// table run it again for each row. Handles are checked on both sides: the program's own variables
// and the layer's tables.
class DisplayWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { Fresh(); }
    // A row of a table starts as cleanly as a test.
    static void Fresh() {
        StartAfresh();
        ResetRecording();
    }
};

// Looks at both ends of each handle. A handle set to null without being released would pass the
// first three checks, and the loops over the layer's tables would then find the window or context
// still in use.
void ExpectNoHandles() {
    EXPECT_EQ(windowHandle, nullptr);
    EXPECT_EQ(deviceContext, nullptr);
    EXPECT_EQ(renderContext, nullptr);
    for (const auto &w : records.windows)
        EXPECT_FALSE(w.used) << "a window was left behind";
    for (const auto &rc : layer.renderContexts)
        EXPECT_FALSE(rc.used) << "a context was left behind";
}

TEST_F(DisplayWindowTest, OpeningHandsThePlatformWhatItShould) {
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "windowed");
        Fresh();
        // A failed ASSERT leaves the whole test, so if the windowed opening fails the fullscreen
        // pass is not run.
        ASSERT_TRUE(OpenDisplayWindow("Purlen 1.2", 512, 384, 16, fullscreen));
        const DWORD style = fullscreen ? WS_POPUP : WS_OVERLAPPEDWINDOW;
        const DWORD exStyle = fullscreen ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;

        // The order, and nothing else between: as in Win32, the overlapped window made hidden
        // hears of its size when it is first shown, once the context is current, the popup
        // while it is made, before there is a context; and the view is fitted again after the
        // window has come to the front.
        std::vector<std::string> expected = {"GetModuleHandleA(NULL)", "RegisterClassA"};
        if (fullscreen)
            expected.insert(expected.end(), {"ChangeDisplaySettingsA", "ShowCursor(FALSE)"});
        // The pieces add up to 15 calls for a window and 17 for fullscreen: the mode change and
        // the hidden cursor are the two extra, while the first ResizeView only changes place.
        expected.insert(expected.end(), {"AdjustWindowRectEx", "CreateWindowExA"});
        if (fullscreen) expected.emplace_back("ResizeView(512, 384)");
        expected.insert(expected.end(),
                        {"GetDC", "ChoosePixelFormat", "SetPixelFormat", "wglCreateContext",
                         "wglMakeCurrent", "ShowWindow(SW_SHOW)"});
        if (!fullscreen) expected.emplace_back("ResizeView(512, 384)");
        expected.insert(expected.end(), {"SetForegroundWindow", "SetFocus", "ResizeView(512, 384)",
                                         "SetupRenderState"});
        // The whole list is compared, so an added, missing or moved call fails here even if the
        // window would still open.
        EXPECT_EQ(calls, expected);

        EXPECT_EQ(classGiven.style, CS_HREDRAW | CS_VREDRAW | CS_OWNDC);
        EXPECT_EQ(classGiven.lpfnWndProc, WindowProc);
        EXPECT_EQ(classGiven.cbClsExtra, 0);
        EXPECT_EQ(classGiven.cbWndExtra, 0);
        EXPECT_EQ(classGiven.hInstance, appInstance);
        // The __real_ name is the linker's way past the wrapper, so asking here adds nothing to
        // calls.
        EXPECT_EQ(classGiven.hInstance, __real_GetModuleHandleA(nullptr));
        EXPECT_EQ(classGiven.hIcon, LoadIconA(nullptr, IDI_WINLOGO));
        EXPECT_EQ(classGiven.hCursor, LoadCursorA(nullptr, IDC_ARROW));
        EXPECT_EQ(classGiven.hbrBackground, nullptr);
        EXPECT_EQ(classGiven.lpszMenuName, nullptr);
        EXPECT_EQ(classNameGiven, "OpenGL");

        RECT outer{};
        outer.right = 512;
        outer.bottom = 384;
        // Turns the 512 x 384 drawing area into the outer size a framed window needs. Left and top
        // can go negative, which is why the width below is right minus left and not right alone.
        __real_AdjustWindowRectEx(&outer, style, FALSE, exStyle);
        EXPECT_EQ(windowGiven.exStyle, exStyle);
        EXPECT_EQ(windowGiven.style, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        EXPECT_EQ(windowGiven.className, "OpenGL");
        EXPECT_EQ(windowGiven.title, "Purlen 1.2");
        EXPECT_EQ(windowGiven.x, 0);
        EXPECT_EQ(windowGiven.y, 0);
        EXPECT_EQ(windowGiven.width, outer.right - outer.left);
        EXPECT_EQ(windowGiven.height, outer.bottom - outer.top);
        // A popup has no frame, so its outer size must equal its drawing area. The plain numbers
        // also hold without AdjustWindowRectEx, on which the expectation above depends.
        if (fullscreen) {
            EXPECT_EQ(windowGiven.width, 512);
            EXPECT_EQ(windowGiven.height, 384);
        }
        EXPECT_EQ(windowGiven.parent, nullptr);
        EXPECT_EQ(windowGiven.menu, nullptr);
        EXPECT_EQ(windowGiven.instance, appInstance);
        EXPECT_EQ(windowGiven.parameter, nullptr);

        // Only the fullscreen pass changes the display mode, so only then is there a mode to
        // compare.
        if (fullscreen) {
            // Every byte but the four fields set is zero.
            DEVMODEA mode{};
            mode.dmSize = 148;
            mode.dmPelsWidth = 512;
            mode.dmPelsHeight = 384;
            mode.dmBitsPerPel = 16;
            mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
            EXPECT_EQ(std::memcmp(&modeGiven, &mode, sizeof mode), 0);
            EXPECT_EQ(modeFlagsGiven, CDS_FULLSCREEN);
        }

        PIXELFORMATDESCRIPTOR format{};
        format.nSize = 40;
        format.nVersion = 1;
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        format.iPixelType = PFD_TYPE_RGBA;
        format.cColorBits = 16;
        format.cDepthBits = 16;
        format.iLayerType = PFD_MAIN_PLANE;
        EXPECT_EQ(std::memcmp(&formatRequested, &format, sizeof format), 0);
        // The descriptor that reaches SetPixelFormat must match the one requested byte for byte,
        // so nothing may alter it between the two calls.
        EXPECT_EQ(std::memcmp(&formatSet, &format, sizeof format), 0);
        CloseDisplayWindow();
    }
}

TEST_F(DisplayWindowTest, OpeningGivesACurrentContextAndClosingReleasesEverything) {
    ASSERT_TRUE(OpenDisplayWindow("shell test", 512, 384, 16, false));
    ASSERT_NE(windowHandle, nullptr);
    ASSERT_NE(deviceContext, nullptr);
    ASSERT_NE(renderContext, nullptr);
    // The version string can only be had from a current context, so this shows that the context
    // works, beyond its handle being set.
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1)) << "the render state was set up";
    int width = 0, height = 0;
    // SDL is asked directly, beneath the Win32 layer. It gives the drawing area without the frame,
    // hence exactly 512 x 384.
    SDL_GetWindowSize(SdlPartOf(windowHandle).window, &width, &height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    EXPECT_EQ(pixelFormatRequest.nSize, 40);
    EXPECT_EQ(pixelFormatRequest.cColorBits, 16);
    EXPECT_EQ(pixelFormatRequest.cDepthBits, 16);
    EXPECT_EQ(pixelFormatRequest.dwFlags,
              PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);

    // Kept because closing sets windowHandle to null, and the old value is needed to show that the
    // layer no longer knows the window.
    const HWND previous = windowHandle;
    CloseDisplayWindow();
    ExpectNoHandles();
    EXPECT_EQ(LookUpWindow(previous), nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(FindClass("OpenGL"), nullptr) << "the class is gone";
    // A second close releases nothing twice.
    calls.clear();
    CloseDisplayWindow();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(boxes.empty()) << "no shutdown error";

    // A second opening reuses the first one's request, colour depth included.
    ASSERT_TRUE(OpenDisplayWindow("again", 512, 384, 32, false));
    EXPECT_EQ(pixelFormatRequest.cColorBits, 16);
    EXPECT_EQ(std::memcmp(&formatSet, &pixelFormatRequest, sizeof formatSet), 0);
    CloseDisplayWindow();
}

TEST_F(DisplayWindowTest, EachOpeningFailureIsCleanedUpThenReported) {
    struct Case {
        const char *call;
        const char *message;
        std::vector<std::string> released; // in this order, after the failure
    };
    // The full release, for failures that come once the rendering context exists. A failed
    // wglMakeCurrent belongs here too: the context was already created, so it is still released
    // from the thread and deleted.
    const std::vector<std::string> all = {"wglMakeCurrent(NULL)", "wglDeleteContext", "ReleaseDC",
                                          "DestroyWindow", "UnregisterClassA"};
    // Each list holds what had been acquired before the failing call. ChoosePixelFormat,
    // SetPixelFormat and wglCreateContext share one list because a failure in any of them leaves
    // the same three things held: device context, window and class. RegisterClassA and
    // ChangeDisplaySettingsA end differently and have tests of their own.
    const std::vector<Case> cases = {
        {"CreateWindowExA", "Window Creation Error.", {"UnregisterClassA"}},
        {"GetDC", "Can't Create A GL Device Context.", {"DestroyWindow", "UnregisterClassA"}},
        {"ChoosePixelFormat",
         "Can't Find A Suitable PixelFormat.",
         {"ReleaseDC", "DestroyWindow", "UnregisterClassA"}},
        {"SetPixelFormat",
         "Can't Set The PixelFormat.",
         {"ReleaseDC", "DestroyWindow", "UnregisterClassA"}},
        {"wglCreateContext",
         "Can't Create A GL Rendering Context.",
         {"ReleaseDC", "DestroyWindow", "UnregisterClassA"}},
        {"wglMakeCurrent", "Can't Activate The GL Rendering Context.", all},
        {"SetupRenderState", "Initialization Failed.", all},
    };
    for (const bool fullscreen : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.call) + (fullscreen ? ", fullscreen" : ", windowed"));
            Fresh();
            failing = c.call;
            EXPECT_FALSE(OpenDisplayWindow("fault", 512, 384, 16, fullscreen));
            // After the failing call: the display mode and cursor first when fullscreen,
            // then the releases in reverse order of acquisition, each once, then the box.
            std::vector<std::string> after(calls.begin() + static_cast<long>(IndexOf(c.call)) + 1,
                                           calls.end());
            std::vector<std::string> expected;
            // For GetDC failing in fullscreen the list becomes ChangeDisplaySettingsA(NULL),
            // ShowCursor(TRUE), DestroyWindow, UnregisterClassA, MessageBoxA. The desktop is back
            // before the box asks to be read.
            if (fullscreen) expected = {"ChangeDisplaySettingsA(NULL)", "ShowCursor(TRUE)"};
            expected.insert(expected.end(), c.released.begin(), c.released.end());
            expected.push_back("MessageBoxA");
            EXPECT_EQ(after, expected);
            EXPECT_TRUE(OneBox(c.message, "ERROR", MB_OK | MB_ICONEXCLAMATION));
            ExpectNoHandles();
        }
    }
}

// Fullscreen is asked for, yet registration comes before the mode change, so there is no mode,
// cursor or window to undo. The list of three calls shows that nothing was released.
TEST_F(DisplayWindowTest, RegistrationFailureTearsNothingDown) {
    failing = "RegisterClassA";
    EXPECT_FALSE(OpenDisplayWindow("fault", 512, 384, 16, true));
    EXPECT_TRUE(
        OneBox("Failed To Register The Window Class.", "ERROR", MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(calls, (std::vector<std::string>{"GetModuleHandleA(NULL)", "RegisterClassA",
                                               "MessageBoxA"}));
}

TEST_F(DisplayWindowTest, RefusedModeWithYesGivesAWindowAndLeavesTheCursorAlone) {
    failing = "ChangeDisplaySettingsA";
    // The reply to the question box; Yes lets the same call carry on as a windowed opening.
    answers = {IDYES};
    ASSERT_TRUE(OpenDisplayWindow("fallback", 512, 384, 16, true));
    EXPECT_TRUE(OneBox("The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. "
                       "Use Windowed Mode Instead?",
                       "Tovik GL", MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_FALSE(fullscreenMode);
    // WS_OVERLAPPEDWINDOW is several bits, so the masked value is compared with all of them; a
    // test for non-zero would pass with just one. The mask also leaves out the clipping styles
    // added to each window.
    EXPECT_EQ(windowGiven.style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    // IndexOf gives calls.size() for a call that was not made, so this says the cursor was never
    // hidden.
    EXPECT_EQ(IndexOf("ShowCursor(FALSE)"), calls.size());
    CloseDisplayWindow();
    EXPECT_EQ(IndexOf("ChangeDisplaySettingsA(NULL)"), calls.size()) << "no mode to restore";
}

TEST_F(DisplayWindowTest, RefusedModeWithNoClosesAndKeepsTheClass) {
    failing = "ChangeDisplaySettingsA";
    answers = {IDNO};
    EXPECT_FALSE(OpenDisplayWindow("fallback", 512, 384, 16, true));
    // An ASSERT, since boxes[1] is read next and must exist. The first box is the question, the
    // second the notice of closing.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Program Will Now Close.");
    EXPECT_EQ(boxes[1].caption, "ERROR");
    EXPECT_EQ(boxes[1].style, MB_OK | MB_ICONSTOP);
    // Answering No returns after the class is registered and before a window is made, and the
    // class is left in place.
    EXPECT_EQ(IndexOf("UnregisterClassA"), calls.size());
    EXPECT_EQ(IndexOf("CreateWindowExA"), calls.size());
    EXPECT_NE(FindClass("OpenGL"), nullptr) << "still registered";
}

TEST_F(DisplayWindowTest, EachClosingFailureIsReportedAndTheCleanUpGoesOn) {
    struct Case {
        const char *call;
        const char *message;
    };
    for (const Case &c : {Case{"wglMakeCurrent(NULL)", "Release Of DC And RC Failed."},
                          Case{"wglDeleteContext", "Release Rendering Context Failed."},
                          Case{"ReleaseDC", "Release Device Context Failed."},
                          Case{"DestroyWindow", "Could Not Release hWnd."},
                          Case{"UnregisterClassA", "Could Not Unregister Class."}}) {
        SCOPED_TRACE(c.call);
        Fresh();
        EXPECT_TRUE(OpenDisplayWindow("close", 512, 384, 16, false));
        // Drops the opening's calls, so that the steps and positions below belong to the closing
        // alone.
        calls.clear();
        // Set only after the opening, so the fault is in force for the closing alone.
        failing = c.call;
        CloseDisplayWindow();
        // Message boxes are left out, so every row must show the same five releases in the same
        // order, whichever of them fails.
        std::vector<std::string> steps;
        for (const auto &call : calls) {
            if (call != "MessageBoxA") steps.push_back(call);
        }
        EXPECT_EQ(steps,
                  (std::vector<std::string>{"wglMakeCurrent(NULL)", "wglDeleteContext", "ReleaseDC",
                                            "DestroyWindow", "UnregisterClassA"}));
        EXPECT_LT(IndexOf(c.call) + 1, calls.size());
        // EXPECT_LT does not stop the test, so this keeps the index within the list when the
        // failing call is the last one or absent.
        if (IndexOf(c.call) + 1 < calls.size()) {
            EXPECT_EQ(calls[IndexOf(c.call) + 1], "MessageBoxA") << "reported right after";
        }
        EXPECT_TRUE(OneBox(c.message, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION));
        // Holds even in the rows where DestroyWindow or wglDeleteContext is the call told to fail:
        // the handles are null and the layer's tables empty, so the second close finds nothing to
        // do.
        ExpectNoHandles();
        // A second close releases nothing again.
        calls.clear();
        CloseDisplayWindow();
        EXPECT_TRUE(calls.empty());
    }
}

// This screen is 512 x 384 at 16 bits, so the display-mode change succeeds without a switch
// unless a test makes it fail.
[[maybe_unused]] const auto *platform = UsePlatform("512x384x16");

} // namespace
