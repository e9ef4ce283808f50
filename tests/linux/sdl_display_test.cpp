// The display-mode change, on X servers that do and do not offer 512 x 384: Xvfb with one
// fixed screen each way, and Xorg with the dummy driver, which really switches its mode and
// must be given its desktop mode back.
#include "gl_mapping.h"
#include "sdl_platform.h"
#include "support/command.h"
#include "support/desktop.h"
#include "support/layout.h"
#include "support/wait.h"
#include "support/xserver.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

DEVMODEA Mode(DWORD width, DWORD height, DWORD bits) {
    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return mode;
}

// The root window's size, asked on a connection of the test's own.
std::pair<int, int> ScreenSize(Display *observer) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(observer, DefaultRootWindow(observer), &root, &x, &y, &width, &height, &border,
                 &depth);
    return {static_cast<int>(width), static_cast<int>(height)};
}

// An Xvfb of this screen with the layer started on it, and a connection of the test's own.
struct LayerOnXvfb {
    XServer server;
    Display *observer = nullptr;
};

::testing::AssertionResult StartLayerOn(const char *screen, LayerOnXvfb &started) {
    started.server = StartXvfb(screen);
    if (started.server.display.empty()) return ::testing::AssertionFailure() << "no Xvfb";
    UseXServer(started.server);
    if (!PlatformStartup()) return ::testing::AssertionFailure() << "PlatformStartup failed";
    started.observer = XOpenDisplay(nullptr);
    if (!started.observer) return ::testing::AssertionFailure() << "XOpenDisplay failed";
    return ::testing::AssertionSuccess();
}

void StopLayer(LayerOnXvfb &started) {
    if (started.observer) XCloseDisplay(started.observer);
    PlatformShutdown();
    StopXServer(started.server);
    started = LayerOnXvfb{};
}

// The picture's fit and the mappings through it: where the window's picture goes on an output,
// where a viewport of the window's goes, how thick its lines are drawn, and which of the
// window's pixels is under each of the output's (the pointer's way back).
TEST(PictureFit, MapsTheWindowOntoTheOutputAndBack) {
    struct Case {
        int width, height, outputWidth, outputHeight;
        PictureFit fit; // from the lower left
        float lineWidth;
    };
    const Case cases[] = {{512, 384, 512, 384, {0, 0, 512, 384}, 1.0f},
                          {512, 384, 1024, 768, {0, 0, 1024, 768}, 2.0f},
                          {512, 384, 1280, 720, {160, 0, 960, 720}, 1.875f},
                          {512, 384, 1920, 1080, {240, 0, 1440, 1080}, 2.8125f},
                          {512, 384, 2560, 1440, {320, 0, 1920, 1440}, 3.75f},
                          {512, 384, 800, 900, {0, 150, 800, 600}, 1.5625f},
                          {500, 300, 1024, 768, {0, 77, 1024, 614}, 2.0473333f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " on " +
                     std::to_string(c.outputWidth) + " x " + std::to_string(c.outputHeight));
        const PictureFit fit = FitPicture(c.width, c.height, c.outputWidth, c.outputHeight);
        EXPECT_EQ(std::vector<int>({fit.x, fit.y, fit.width, fit.height}),
                  std::vector<int>({c.fit.x, c.fit.y, c.fit.width, c.fit.height}));
        const PictureFit whole = RectangleOnOutput({0, 0, c.width, c.height}, c.width, c.height,
                                                   c.outputWidth, c.outputHeight);
        EXPECT_EQ(std::vector<int>({whole.x, whole.y, whole.width, whole.height}),
                  std::vector<int>({fit.x, fit.y, fit.width, fit.height}));
        EXPECT_NEAR(LineWidthOnOutput(c.width, c.height, c.outputWidth, c.outputHeight),
                    c.lineWidth, 1e-5);
        // Every pixel of the output: the window's pixel under it is one whose own rectangle on
        // the output holds it, and the bars give the nearest of the window's edge pixels.
        const int top = c.outputHeight - fit.y - fit.height;
        int wrong = 0;
        for (int oy = 0; oy < c.outputHeight; ++oy) {
            for (int ox = 0; ox < c.outputWidth; ++ox) {
                int x = -1, y = -1;
                PointInPicture(ox, oy, c.width, c.height, c.outputWidth, c.outputHeight, x, y);
                const PictureFit pixel = RectangleOnOutput({x, c.height - 1 - y, 1, 1}, c.width,
                                                           c.height, c.outputWidth, c.outputHeight);
                const int fromBottom = c.outputHeight - 1 - oy;
                const bool inX = ox >= fit.x && ox < fit.x + fit.width;
                const bool inY = oy >= top && oy < top + fit.height;
                const bool holds =
                    (!inX || (ox >= pixel.x && ox < pixel.x + pixel.width)) &&
                    (!inY || (fromBottom >= pixel.y && fromBottom < pixel.y + pixel.height));
                const bool edge = (inX || x == (ox < fit.x ? 0 : c.width - 1)) &&
                                  (inY || y == (oy < top ? 0 : c.height - 1));
                wrong += !(holds && edge && x >= 0 && x < c.width && y >= 0 && y < c.height);
            }
        }
        EXPECT_EQ(wrong, 0) << "output pixels that map to a wrong window pixel";
    }
    // A quarter of the window, on the 1280 x 720 output: the upper right of the picture.
    const PictureFit quarter = RectangleOnOutput({256, 192, 256, 192}, 512, 384, 1280, 720);
    EXPECT_EQ(std::vector<int>({quarter.x, quarter.y, quarter.width, quarter.height}),
              std::vector<int>({640, 360, 480, 360}));
}

// A size the screen has no mode for is emulated where its output can hold it; nothing is
// switched either way.
TEST(DisplayMode, AcceptedWhereTheOutputCanHoldIt) {
    struct Server {
        const char *screen;
        LONG expected;
        bool emulated;
    };
    for (const Server &s : {Server{"512x384x16", DISP_CHANGE_SUCCESSFUL, false},
                            Server{"1024x768x24", DISP_CHANGE_SUCCESSFUL, true},
                            Server{"320x240x24", DISP_CHANGE_BADMODE, false},
                            Server{"640x300x24", DISP_CHANGE_BADMODE, false},
                            Server{"512x384x8", DISP_CHANGE_BADMODE, false}}) {
        SCOPED_TRACE(s.screen);
        LayerOnXvfb layerOn;
        ASSERT_TRUE(StartLayerOn(s.screen, layerOn));
        Display *observer = layerOn.observer;
        const auto before = ScreenSize(observer);
        DEVMODEA mode = Mode(512, 384, 16);
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), s.expected);
        EXPECT_TRUE(s.expected == DISP_CHANGE_SUCCESSFUL ||
                    std::string(SDL_GetError()).starts_with("ChangeDisplaySettingsA"))
            << SDL_GetError();
        EXPECT_EQ(layer.display.emulated, s.emulated);
        EXPECT_EQ(ScreenSize(observer), before) << "the screen keeps its mode";
        EXPECT_EQ(GuardianProcess(), -1) << "nothing was switched";
        EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        StopLayer(layerOn);
    }
}

TEST(DisplayMode, CursorKeepsTheDisplayCounter) {
    XServer server = StartXvfb("640x480x24");
    ASSERT_FALSE(server.display.empty());
    UseXServer(server);
    ASSERT_TRUE(PlatformStartup());
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    PlatformShutdown();
    StopXServer(server);
}

// The sizes the procedure was told of, in order.
std::vector<std::pair<int, int>> toldSizes;

LRESULT NoteSizes(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) toldSizes.emplace_back(LOWORD(lParam), HIWORD(lParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

// A popup of the program's, made and shown as the shell makes its fullscreen window, with a
// context current; its X window.
struct ScaledPopup {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC renderContext = nullptr;
    Window x11 = 0;
};

ScaledPopup OpenPopup(int width, int height) {
    ScaledPopup popup;
    WNDCLASSA c{};
    c.lpfnWndProc = NoteSizes;
    c.lpszClassName = "Scaled";
    RegisterClassA(&c);
    popup.window = CreateWindowExA(WS_EX_APPWINDOW, "Scaled", "scaled", WS_POPUP, 0, 0, width,
                                   height, nullptr, nullptr, nullptr, nullptr);
    if (!popup.window) return popup;
    popup.deviceContext = GetDC(popup.window);
    PIXELFORMATDESCRIPTOR request{};
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 16;
    request.cDepthBits = 16;
    SetPixelFormat(popup.deviceContext, ChoosePixelFormat(popup.deviceContext, &request), &request);
    popup.renderContext = wglCreateContext(popup.deviceContext);
    wglMakeCurrent(popup.deviceContext, popup.renderContext);
    ShowWindow(popup.window, SW_SHOW);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(SdlPartOf(LookUpWindow(popup.window)).window, &info))
        popup.x11 = info.info.x11.window;
    return popup;
}

void ClosePopup(ScaledPopup &popup) {
    wglMakeCurrent(nullptr, nullptr);
    if (popup.renderContext) wglDeleteContext(popup.renderContext);
    if (popup.window) DestroyWindow(popup.window);
    UnregisterClassA("Scaled", nullptr);
    popup = ScaledPopup{};
}

// Colours of the picture's quarters as the program draws them: from the lower left, as GL
// counts, red, green, blue and white; the X server shows them as 0xRRGGBB from the top.
constexpr unsigned lowerLeft = 0xFF0000, lowerRight = 0x00FF00, upperLeft = 0x0000FF,
                   upperRight = 0xFFFFFF;

// Draws them as a program draws its frames: the window cleared, then geometry in its pixels
// through the viewport it has, which the test sets once.
void DrawQuarters(int width, int height) {
    for (GLenum capability : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D})
        glDisable(capability);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const struct {
        int x, y;
        float r, g, b;
    } quarters[] = {{0, 0, 1.0f, 0.0f, 0.0f},
                    {1, 0, 0.0f, 1.0f, 0.0f},
                    {0, 1, 0.0f, 0.0f, 1.0f},
                    {1, 1, 1.0f, 1.0f, 1.0f}};
    glBegin(GL_QUADS);
    for (const auto &q : quarters) {
        glColor3f(q.r, q.g, q.b);
        const float left = static_cast<float>(q.x * width / 2);
        const float bottom = static_cast<float>(q.y * height / 2);
        const float right = left + static_cast<float>(width / 2);
        const float top = bottom + static_cast<float>(height / 2);
        glVertex2f(left, bottom);
        glVertex2f(right, bottom);
        glVertex2f(right, top);
        glVertex2f(left, top);
    }
    glEnd();
}

// A frame drawn as a program draws its frames, with its messages taken before it.
void DrawFrame(const ScaledPopup &popup, int width, int height) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    DrawQuarters(width, height);
    SwapBuffers(popup.deviceContext);
}

unsigned At(const Picture &p, int x, int y) {
    return p.pixels[static_cast<size_t>(y) * p.width + x];
}

// True if the picture shows the four quarters scaled into the rectangle (from the top left),
// black about it: each quarter's colour inside it, and black just outside its edges.
bool ShowsQuartersIn(const Picture &p, int x, int y, int width, int height) {
    if (p.width < x + width || p.height < y + height) return false;
    const int inset = 4; // clear of the rounding at the quarters' edges
    const bool quarters = At(p, x + inset, y + height - 1 - inset) == lowerLeft &&
                          At(p, x + width - 1 - inset, y + height - 1 - inset) == lowerRight &&
                          At(p, x + inset, y + inset) == upperLeft &&
                          At(p, x + width - 1 - inset, y + inset) == upperRight &&
                          At(p, x + width / 2 - inset, y + height / 2 + inset) == lowerLeft &&
                          At(p, x + width / 2 + inset, y + height / 2 - inset) == upperRight;
    const bool black = (x == 0 || (At(p, x - 1, y + height / 2) == 0 && At(p, 0, 0) == 0)) &&
                       (x + width == p.width ||
                        (At(p, x + width, y + height / 2) == 0 && At(p, p.width - 1, 0) == 0)) &&
                       (y == 0 || At(p, x + width / 2, y - 1) == 0) &&
                       (y + height == p.height || At(p, x + width / 2, y + height) == 0);
    return quarters && black;
}

// The GL state a program may have at its buffer swap, read back whole.
std::vector<float> GlState() {
    std::vector<float> state;
    for (GLenum capability : {GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D, GL_BLEND, GL_CULL_FACE,
                              GL_SCISSOR_TEST, GL_FOG, GL_COLOR_MATERIAL, GL_DITHER})
        state.push_back(glIsEnabled(capability));
    for (GLenum value :
         {GL_VIEWPORT, GL_POLYGON_MODE, GL_MATRIX_MODE, GL_TEXTURE_BINDING_2D, GL_READ_BUFFER,
          GL_COLOR_CLEAR_VALUE, GL_CURRENT_COLOR, GL_CURRENT_TEXTURE_COORDS, GL_PROJECTION_MATRIX,
          GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX, GL_COLOR_WRITEMASK, GL_SCISSOR_BOX}) {
        std::array<float, 16> v{};
        glGetFloatv(value, v.data());
        state.insert(state.end(), v.begin(), v.end());
    }
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    state.push_back(static_cast<float>(mode));
    return state;
}

// Where the display has no 512 x 384 mode: the popup covers the output, the program keeps its
// 512 x 384, and the frame it draws is on the screen scaled to fit, its shape kept.
TEST(DisplayMode, EmulatedModeShowsTheFrameScaledWithItsShape) {
    struct Screen {
        const char *screen;
        int x, y, width, height; // where the picture should be, from the top left
    };
    for (const Screen &s :
         {Screen{"1024x768x24", 0, 0, 1024, 768}, Screen{"1280x720x24", 160, 0, 960, 720},
          Screen{"800x900x24", 0, 150, 800, 600}}) {
        SCOPED_TRACE(s.screen);
        LayerOnXvfb layerOn;
        ASSERT_TRUE(StartLayerOn(s.screen, layerOn));
        Display *observer = layerOn.observer;
        int screenWidth = 0, screenHeight = 0;
        ScreenSize(observer, screenWidth, screenHeight);
        DEVMODEA mode = Mode(512, 384, 16);
        ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL)
            << SDL_GetError();
        toldSizes.clear();
        ScaledPopup popup = OpenPopup(512, 384);
        ASSERT_NE(popup.x11, 0u) << SDL_GetError();
        EXPECT_TRUE(WaitFor("the popup over the whole screen", patience, [&] {
            int x = 0, y = 0, width = 0, height = 0;
            WindowGeometry(observer, popup.x11, x, y, width, height);
            return x == 0 && y == 0 && width == screenWidth && height == screenHeight;
        }));

        // A program's state at its swap, none of it GL's defaults.
        MappedViewport(0, 0, 512, 384);
        DrawQuarters(512, 384);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glColor4f(0.5f, 0.25f, 1.0f, 0.5f);
        glTexCoord2f(0.25f, 0.75f);
        glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, -1.0f, -3.0f);
        const std::vector<float> before = GlState();
        SwapBuffers(popup.deviceContext);
        EXPECT_EQ(GlState(), before) << "the program's GL state as it was before the swap";

        // The frame stays on the screen: the next is never drawn.
        Picture seen;
        EXPECT_TRUE(WaitFor("the quarters scaled into the picture's place", patience,
                            [&] {
                                seen = Capture(observer, popup.x11);
                                return ShowsQuartersIn(seen, s.x, s.y, s.width, s.height);
                            }))
            << "the picture is " << seen.width << " x " << seen.height;
        EXPECT_EQ(layer.display.emulated, true);

        // A window manager's resize reaches the picture, never the program. Frames are
        // drawn on, as a program draws them, with its messages taken between them.
        XResizeWindow(observer, popup.x11, 640, 600);
        XSync(observer, False);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        EXPECT_TRUE(WaitFor("the quarters scaled into 640 x 480 in the middle", patience, [&] {
            DrawFrame(popup, 512, 384);
            seen = Capture(observer, popup.x11);
            return ShowsQuartersIn(seen, 0, 60, 640, 480);
        }));
        EXPECT_EQ(toldSizes, (std::vector<std::pair<int, int>>{{512, 384}}))
            << "the program told of its mode's size alone";

        ClosePopup(popup);
        EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        StopLayer(layerOn);
    }
}

// Whether any pixel of the picture is this colour.
bool Shows(const Picture &p, unsigned colour) {
    return std::find(p.pixels.begin(), p.pixels.end(), colour) != p.pixels.end();
}

// A window manager resizes a window while the program draws a frame (sway tiling it): that
// frame, drawn for the size before, is not shown at the new size; the next, drawn once the
// program has heard of the size, is shown whole.
TEST(DisplayMode, AFrameOfTheSizeBeforeAResizeIsNotShown) {
    LayerOnXvfb layerOn;
    ASSERT_TRUE(StartLayerOn("1024x768x24", layerOn));
    Display *observer = layerOn.observer;
    toldSizes.clear();
    ScaledPopup popup = OpenPopup(512, 384);
    ASSERT_NE(popup.x11, 0u) << SDL_GetError();
    Picture seen;
    EXPECT_TRUE(WaitFor("the quarters in the 512 x 384 window", patience, [&] {
        DrawFrame(popup, 512, 384);
        seen = Capture(observer, popup.x11);
        return ShowsQuartersIn(seen, 0, 0, 512, 384);
    }));

    // A frame begun at 512 x 384, in green; the window made larger before its swap.
    MappedViewport(0, 0, 512, 384);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    XResizeWindow(observer, popup.x11, 800, 600);
    XSync(observer, False);
    EXPECT_TRUE(WaitFor("the server to make the window 800 x 600", patience,
                        [&] { return IsSized(observer, popup.x11, 800, 600); }));
    SwapBuffers(popup.deviceContext);
    glFinish();
    seen = Capture(observer, popup.x11);
    EXPECT_FALSE(Shows(seen, 0x00FF00)) << "the frame of the size before shown";

    // The next frames are drawn at the size the program is told of.
    EXPECT_TRUE(WaitFor("the quarters over the whole 800 x 600 window", patience, [&] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        const auto [width, height] = toldSizes.back();
        MappedViewport(0, 0, width, height);
        DrawQuarters(width, height);
        SwapBuffers(popup.deviceContext);
        seen = Capture(observer, popup.x11);
        return ShowsQuartersIn(seen, 0, 0, 800, 600);
    }));
    EXPECT_EQ(toldSizes.back(), std::make_pair(800, 600));
    ClosePopup(popup);
    StopLayer(layerOn);
}

// Where the mode really changes (Xorg's dummy driver, 1024 x 768 with a 512 x 384 mode too).
class DummyXorg : public ::testing::Test {
  protected:
    void SetUp() override {
        server = StartDummyXorg();
        if (server.display.empty())
            SKIP_UNLESS_CI("Xorg with the dummy driver could not start here");
        UseXServer(server);
        ASSERT_NO_SKIP_OR_FATAL_FAILURE(ArrangeOutputs());
        ASSERT_TRUE(PlatformStartup());
        std::snprintf(guardianProgram.data(), guardianProgram.size(), "%s", RAINFIELD_GUARDIAN);
        observer = XOpenDisplay(nullptr);
        ASSERT_NE(observer, nullptr);
    }
    void TearDown() override {
        if (observer) XCloseDisplay(observer);
        if (!server.display.empty()) PlatformShutdown();
        guardianProgram[0] = '\0';
        StopXServer(server);
    }

    // The screen's size as the server has it now.
    std::pair<int, int> Screen() { return ScreenSize(observer); }
    // The outputs as the desktop has them when the program starts; the driver's own by default.
    virtual void ArrangeOutputs() {}

    XServer server;
    Display *observer = nullptr;
};

// A line of /proc/<pid>/status, such as "SigIgn".
std::string StatusLine(pid_t pid, const std::string &name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + ":", 0) == 0) return line.substr(name.size() + 1);
    }
    return "";
}

// True if the process reads its order pipe on descriptor 3 and holds no other end of that
// pipe: one that could write would keep it from ever seeing end of file.
bool HoldsOnlyTheReadEnd(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    std::error_code error;
    const std::string order = std::filesystem::read_symlink(process + "/fd/3", error).string();
    if (order.rfind("pipe:", 0) != 0) return false;
    std::ifstream info(process + "/fdinfo/3");
    std::string field, flags;
    while (info >> field && field != "flags:") {
    }
    info >> flags;
    if ((std::stoi(flags, nullptr, 8) & O_ACCMODE) != O_RDONLY) return false;
    int ends = 0;
    for (const auto &entry : std::filesystem::directory_iterator(process + "/fd"))
        ends += std::filesystem::read_symlink(entry.path(), error).string() == order;
    return ends == 1;
}

TEST_F(DummyXorg, SwitchIsOnTheScreenWhenTheCallReturnsAndWatchedUntilGivenBack) {
    WNDCLASSA c{};
    c.lpfnWndProc = PassOn;
    c.lpszClassName = "Mode";
    ASSERT_NE(RegisterClassA(&c), 0);
    pid_t previous = -1;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("switch " + std::to_string(round));
        DEVMODEA mode = Mode(512, 384, 16);
        ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL)
            << SDL_GetError();
        EXPECT_EQ(Screen(), std::make_pair(512, 384));

        const pid_t guardian = GuardianProcess();
        ASSERT_GT(guardian, 0);
        EXPECT_NE(guardian, previous) << "each switch has a guardian of its own";
        previous = guardian;
        EXPECT_EQ(getsid(guardian), guardian) << "in a session of its own";
        // Hangup, interrupt, quit and the three job-control stops; nothing blocked.
        const unsigned long ignored = std::stoul(StatusLine(guardian, "SigIgn"), nullptr, 16);
        for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU})
            EXPECT_TRUE(ignored & (1ul << (signal - 1))) << "signal " << signal;
        EXPECT_EQ(std::stoul(StatusLine(guardian, "SigBlk"), nullptr, 16), 0u);
        EXPECT_TRUE(HoldsOnlyTheReadEnd(guardian));

        // A popup shown now covers the screen as XRandR has it, whatever size it was made.
        HWND w = CreateWindowExA(WS_EX_APPWINDOW, "Mode", "mode", WS_POPUP, 0, 0, 320, 240, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        ShowWindow(w, SW_SHOW);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(SdlPartOf(LookUpWindow(w)).window, &info));
        XWindowAttributes attributes{};
        EXPECT_TRUE(WaitFor("the popup at 512 x 384", patience, [&] {
            XGetWindowAttributes(observer, info.info.x11.window, &attributes);
            return attributes.width == 512 && attributes.height == 384;
        }));
        EXPECT_EQ(attributes.x, 0);
        EXPECT_EQ(attributes.y, 0);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *state = nullptr;
        XGetWindowProperty(observer, info.info.x11.window,
                           XInternAtom(observer, "_NET_WM_STATE", False), 0, 8, False, XA_ATOM,
                           &type, &format, &count, &after, &state);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(*reinterpret_cast<Atom *>(state),
                  XInternAtom(observer, "_NET_WM_STATE_FULLSCREEN", False));
        XFree(state);

        EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(Screen(), std::make_pair(1024, 768));
        EXPECT_EQ(GuardianProcess(), -1);
        EXPECT_EQ(kill(guardian, 0), -1) << "told, ended and reaped";
        DestroyWindow(w);
    }
    UnregisterClassA("Mode", nullptr);
}

// A guardian that someone kills is replaced by the next switch, and telling a dead one that
// the mode is back must not end the program (by SIGPIPE, say).
TEST_F(DummyXorg, AKilledGuardianIsReplacedAndNeverTakesTheProgramWithIt) {
    const auto killGuardian = [](pid_t guardian) {
        kill(guardian, SIGKILL);
        return WaitFor("the guardian killed", patience, [&] {
            std::ifstream in("/proc/" + std::to_string(guardian) + "/stat");
            std::string text;
            std::getline(in, text);
            const size_t nameEnd = text.rfind(')');
            return nameEnd != std::string::npos && text.substr(nameEnd + 2, 1) == "Z";
        });
    };
    DEVMODEA small = Mode(512, 384, 16), other = Mode(640, 480, 16);
    ASSERT_EQ(ChangeDisplaySettingsA(&small, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    const pid_t first = GuardianProcess();
    ASSERT_TRUE(killGuardian(first));
    // Switched again while switched: the order goes to a new guardian.
    ASSERT_EQ(ChangeDisplaySettingsA(&other, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL)
        << SDL_GetError();
    EXPECT_EQ(Screen(), std::make_pair(640, 480));
    const pid_t second = GuardianProcess();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    ASSERT_TRUE(killGuardian(second));
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Screen(), std::make_pair(1024, 768)) << "the mode found at the first switch";
    EXPECT_EQ(GuardianProcess(), -1);
    EXPECT_EQ(kill(first, 0), -1) << "reaped";
    EXPECT_EQ(kill(second, 0), -1) << "reaped";
}

TEST_F(DummyXorg, WhatCannotBeShownLeavesTheScreenAlone) {
    struct Case {
        const char *what;
        DEVMODEA mode;
        const char *guardian; // the guardian's program, or null for the built one
        LONG expected;
    };
    for (const Case &c : {Case{"a size the screen has no mode for and cannot hold",
                               Mode(1280, 1024, 16), nullptr, DISP_CHANGE_BADMODE},
                          Case{"more bits than the screen's depth of 24", Mode(512, 384, 32),
                               nullptr, DISP_CHANGE_BADMODE},
                          Case{"no guardian to watch the switch", Mode(512, 384, 16),
                               "/nonexistent/rainfield-guardian", DISP_CHANGE_FAILED}}) {
        SCOPED_TRACE(c.what);
        if (c.guardian)
            std::snprintf(guardianProgram.data(), guardianProgram.size(), "%s", c.guardian);
        DEVMODEA mode = c.mode;
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), c.expected);
        EXPECT_NE(std::string(SDL_GetError()).find("ChangeDisplaySettingsA"), std::string::npos);
        EXPECT_EQ(Screen(), std::make_pair(1024, 768));
        EXPECT_EQ(GuardianProcess(), -1);
        EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        std::snprintf(guardianProgram.data(), guardianProgram.size(), "%s", RAINFIELD_GUARDIAN);
    }
}

// Two monitors side by side, either of them primary: a size no output offers is emulated over
// the primary output alone, and the layout stays as it was throughout.
class TwoOutputs : public DummyXorg, public ::testing::WithParamInterface<const char *> {
  protected:
    void ArrangeOutputs() override { ASSERT_TRUE(TurnOnSecondOutput(GetParam())); }
};

TEST_P(TwoOutputs, EmulatedModeCoversThePrimaryOutputAlone) {
    const Layout desktop = ReadLayout();
    ASSERT_EQ(desktop.outputs.size(), 2u) << desktop;
    ASSERT_EQ(desktop.primary, GetParam()) << desktop;
    const CommandResult modes = RunCommand({"xrandr", "--query"}, patience);
    ASSERT_EQ(modes.output.find("500x300"), std::string::npos) << "no output offers 500 x 300";
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(OutputGeometry(desktop, desktop.primary, x, y, width, height)) << desktop;

    DEVMODEA mode = Mode(500, 300, 16);
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL)
        << SDL_GetError();
    EXPECT_EQ(ReadLayout(), desktop) << "nothing switched";
    EXPECT_EQ(GuardianProcess(), -1);
    EXPECT_EQ(layer.display.emulated, true);
    toldSizes.clear();
    ScaledPopup popup = OpenPopup(500, 300);
    ASSERT_NE(popup.x11, 0u) << SDL_GetError();
    int popupX = 0, popupY = 0, popupWidth = 0, popupHeight = 0;
    EXPECT_TRUE(WaitFor(
        "the popup over the primary output", patience,
        [&] {
            WindowGeometry(observer, popup.x11, popupX, popupY, popupWidth, popupHeight);
            return popupX == x && popupY == y && popupWidth == width && popupHeight == height;
        }))
        << "the popup stands at " << popupX << ", " << popupY << ", " << popupWidth << " x "
        << popupHeight << " on " << desktop;

    // 500 x 300 on 1024 x 768 fills the width: 1024 x 614.4, rounded to 614, 77 rows down.
    Picture seen;
    EXPECT_TRUE(WaitFor("the quarters scaled into 1024 x 614 across the output's middle", patience,
                        [&] {
                            DrawFrame(popup, 500, 300);
                            seen = Capture(observer, popup.x11);
                            return ShowsQuartersIn(seen, 0, 77, 1024, 614);
                        }))
        << "the picture is " << seen.width << " x " << seen.height;
    EXPECT_EQ(toldSizes, (std::vector<std::pair<int, int>>{{500, 300}}));
    EXPECT_EQ(ReadLayout(), desktop) << "while the popup is shown";
    EXPECT_EQ(GuardianProcess(), -1);

    ClosePopup(popup);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ReadLayout(), desktop) << "after";
    EXPECT_EQ(GuardianProcess(), -1);
}

INSTANTIATE_TEST_SUITE_P(Primary, TwoOutputs, ::testing::Values("DUMMY0", "DUMMY1"));

} // namespace
