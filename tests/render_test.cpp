// The render state, the projection and one frame's GL call stream, in a real Mesa context on a
// private Xvfb. Every GL entry point the renderer uses is recorded and forwarded to real GL.
#include "picture.h"
#include "render.h"
#include "support/gl_recorder.h"
#include "support/gl_window.h"
#include "support/rain.h"
#include "support/replayed_frame.h"
#include "support/xserver.h"
#include "surface.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Draws frames into a 512 x 384 context and checks them in three ways: by the GL state left
// behind, by the calls logged in glCalls while glRecording is on, and by the pixels of the back
// buffer. The X server and the context are opened once; the fixture then puts the model, the
// render state and the counters back to known values before each test. Tests set the shared
// globals, draw, and compare with values worked out here. A frame also moves the model and the
// counter on, so whatever describes the drawn state must be saved before drawing.
XServer server;

// The order matters at both ends: the display must be running before a context can be opened on
// it, and the context is closed while its server still lives. A fatal failure in SetUp makes
// GoogleTest skip the tests, so none of them runs without a context.
class GlEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        server = StartXvfb("1024x768x24");
        ASSERT_FALSE(server.display.empty()) << "could not start Xvfb";
        UseXServer(server);
        ASSERT_TRUE(OpenTestContext(512, 384));
    }
    void TearDown() override {
        CloseTestContext();
        StopXServer(server);
    }
};

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The timer never fires in these tests: the clock stands still at the stored time.
        StillModel();
        // Tests overwrite the counter, which sets the swing angle, and the two switches, which
        // choose the normals. Without this reset a test's result would depend on the one before
        // it.
        frameCount = 0;
        smoothNormals = true;
        faceNormals = true;
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // A frame with a drop in it leaves blending on, so it is turned off again here.
        glDisable(GL_BLEND);
        ResizeView(512, 384);
        ASSERT_TRUE(SetupRenderState());
        glCalls.clear();
    }
    void TearDown() override {
        // RecordFrame returns early when RenderFrame fails and then leaves recording on; this
        // stops the next test's set-up from being logged.
        glRecording = false;
        dropClock = std::time;
    }

    // Logs one frame into an emptied list, so index 0 is the frame's first call. A failed
    // assertion ends only this helper, not the test that called it.
    void RecordFrame() {
        glCalls.clear();
        glRecording = true;
        ASSERT_TRUE(RenderFrame());
        glRecording = false;
    }
};

std::array<double, 16> Matrix(GLenum which) {
    std::array<double, 16> m{};
    glGetDoublev(which, m.data());
    return m;
}

// gluPerspective's matrix, column-major, worked out here on its own.
std::array<double, 16> Perspective(double fovy, double aspect, double zNear, double zFar) {
    // Dividing by 360 rather than 180 gives half the angle in radians: for 45 degrees, 1 /
    // tan(22.5 degrees) is about 2.414. With an aspect of 4/3, m[0] is then about 1.811.
    const double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    std::array<double, 16> m{};
    m[0] = f / aspect;
    m[5] = f;
    // With planes at 1 and 1000 this is 1001 / -999, about -1.002, and m[14] is 2000 / -999, about
    // -2.002. The -1 in m[11] makes w the distance in front of the eye.
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1.0;
    m[14] = 2.0 * zFar * zNear / (zNear - zFar);
    return m;
}

constexpr std::array<double, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(RenderTest, SetupRenderStateLeavesTheSceneState) {
    // The depth test has to stay off with the two values checked below: after a clear to 1.0,
    // GL_GEQUAL would pass only fragments at the far plane itself, and the surface would vanish.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    // The renderer sends normals of the form (m, m, 1), which are longer than 1 on a slope.
    // Lighting needs unit normals, so GL has to scale them.
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));

    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_GEQUAL);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);

    std::array<float, 4> v{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, v.data());
    EXPECT_EQ(v, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.5f}));
    GLdouble depth = 0.0;
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0);

    glGetLightfv(GL_LIGHT1, GL_AMBIENT, v.data());
    EXPECT_EQ(v, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v.data());
    EXPECT_EQ(v, (std::array<float, 4>{0.4f, 0.8f, 1.0f, 1.0f}));
    // Given under the identity modelview matrix, so the eye-space position is the one sent.
    glGetLightfv(GL_LIGHT1, GL_POSITION, v.data());
    EXPECT_EQ(v, (std::array<float, 4>{50.0f, 50.0f, 50.0f, 1.0f}));
}

TEST_F(RenderTest, ResizeViewSetsViewportAndProjection) {
    // A height of 0 is raised to 1 before the division: 300 x 0 gives a viewport of 300 x 1 and an
    // aspect of 300, and 0 x 0 gives 0 / 1 = 0.
    struct Case {
        int width, height;
        std::array<GLint, 4> viewport;
        double aspect;
    };
    for (const Case &c : {Case{512, 384, {0, 0, 512, 384}, 4.0 / 3.0},
                          Case{300, 0, {0, 0, 300, 1}, 300.0}, Case{0, 0, {0, 0, 0, 1}, 0.0}}) {
        glCalls.clear();
        glRecording = true;
        ResizeView(c.width, c.height);
        glRecording = false;
        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ(viewport, c.viewport) << c.width << "x" << c.height;
        const auto perspective = CallsOf(Gl::Perspective);
        ASSERT_EQ(perspective.size(), 1u);
        // Compared exactly: 4/3 has no finite binary form, so an aspect divided in float would
        // differ from this double.
        EXPECT_EQ(perspective[0].a[1], c.aspect);
        EXPECT_EQ(perspective[0].a[0], 45.0);
        EXPECT_EQ(perspective[0].a[2], 1.0);
        EXPECT_EQ(perspective[0].a[3], 1000.0);
        // GLU leaves the matrix alone for an aspect of 0, so it stays the identity.
        const auto expected = c.aspect == 0.0 ? identity : Perspective(45.0, c.aspect, 1.0, 1000.0);
        // The matrix is read back from GL, which may hold it in single precision, hence the small
        // tolerance below; the arguments above are checked without one.
        const auto projection = Matrix(GL_PROJECTION_MATRIX);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(projection[i], expected[i], 1e-5) << i;
        EXPECT_EQ(Matrix(GL_MODELVIEW_MATRIX), identity);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
}

TEST_F(RenderTest, ResizeViewWithoutAContextChangesNothing) {
    // With no context current, GL calls have nothing to act on. The viewport can be read only
    // after the context is back, and it must still be the one SetUp gave.
    ReleaseTestContext();
    ResizeView(800, 600);
    ResizeView(0, 0);
    RestoreTestContext();
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 512, 384}));
}

TEST_F(RenderTest, FrameSendsQuadsInColumnMajorOrderAroundTheCamera) {
    RecordFrame();
    // Guards the fixed indices below, and back(), against a short or empty log.
    ASSERT_GE(glCalls.size(), 5u);
    EXPECT_EQ(glCalls[0].op, Gl::Clear);
    EXPECT_EQ(glCalls[0].a[0], double(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(glCalls[1].op, Gl::PushMatrix);
    EXPECT_EQ(glCalls[2].op, Gl::LoadIdentity);
    EXPECT_EQ(glCalls[3].op, Gl::LookAt);
    // Three triples: the eye at (100, 55, 100), the point looked at, which is the origin, and the
    // up direction along y.
    EXPECT_EQ(glCalls[3].a, (std::array<double, 9>{100, 55, 100, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(glCalls[4].op, Gl::Rotatef);
    EXPECT_EQ(glCalls.back().op, Gl::PopMatrix);
    EXPECT_EQ(frameCount, 1);

    const auto begins = CallsOf(Gl::Begin);
    // A grid of 100 x 100 heights has 99 x 99 = 9801 cells between its points, each sent as a quad
    // of its own.
    ASSERT_EQ(begins.size(), 9801u);
    for (const auto &b : begins)
        EXPECT_EQ(b.a[0], double(GL_QUADS));
    EXPECT_EQ(CallsOf(Gl::End).size(), 9801u);

    const auto vertices = CallsOf(Gl::Vertex3f);
    ASSERT_EQ(vertices.size(), 4u * 9801u);
    int cell = 0;
    for (int c = 0; c < 99; ++c) {
        for (int r = 0; r < 99; ++r, ++cell) {
            // Grid indices are shifted by 50 to centre the field on the origin. For r = 1, c = 2
            // the cell is number 2 * 99 + 1 = 199, its vertices start at 796, and its first corner
            // lies at x = -49, z = -48.
            const double x = r - 50, z = c - 50;
            const std::array<std::array<double, 2>, 4> corners = {
                {{x, z}, {x, z + 1}, {x + 1, z + 1}, {x + 1, z}}};
            for (int k = 0; k < 4; ++k) {
                const auto &v = vertices[cell * 4 + k];
                ASSERT_EQ(v.a[0], corners[k][0]) << r << "," << c << " corner " << k;
                ASSERT_EQ(v.a[1], 0.0);
                ASSERT_EQ(v.a[2], corners[k][1]);
            }
        }
    }
    // A flat field: every normal is (0, 0, 1), not (0, 1, 0).
    for (const auto &n : CallsOf(Gl::Normal3f)) {
        ASSERT_EQ(n.a[0], 0.0);
        ASSERT_EQ(n.a[1], 0.0);
        ASSERT_EQ(n.a[2], 1.0);
    }
}

TEST_F(RenderTest, NormalCountPerMode) {
    // Smooth shading wins over the per-cell switch: with it on, each cell sends four normals, 4 *
    // 9801 = 39204, whatever the other switch says.
    struct Case {
        bool smooth, face;
        size_t normals;
    };
    for (const Case &c : {Case{true, true, 39204}, Case{true, false, 39204},
                          Case{false, true, 9801}, Case{false, false, 0}}) {
        smoothNormals = c.smooth;
        faceNormals = c.face;
        RecordFrame();
        EXPECT_EQ(CallsOf(Gl::Normal3f).size(), c.normals) << c.smooth << c.face;
        if (c.normals == 9801) {
            // One normal per cell, sent right after its glBegin.
            for (size_t i = 0; i + 1 < glCalls.size(); ++i) {
                if (glCalls[i].op == Gl::Begin && glCalls[i].a[0] == double(GL_QUADS)) {
                    ASSERT_EQ(glCalls[i + 1].op, Gl::Normal3f) << i;
                }
            }
        }
    }
}

// The normal at grid point (P, Q), straight from the rule: the four cells that share the
// point, each cell's slope across its diagonal, heights outside the grid taken as 0.
std::array<float, 3> ExpectedNormal(const HeightGrid &s, int p, int q) {
    // Points on the border have neighbours outside the grid; for q = 0 the slopes of column -1
    // read heights at -1, which count as 0 here.
    auto height = [&](int r, int c) {
        return (r < 0 || r > 99 || c < 0 || c > 99) ? 0.0f : s[r][c];
    };
    auto slope = [&](int i, int j) { return height(i + 1, j) - height(i, j + 1); };
    // Take a lone height of 8 at (50, 50). At (49, 50) only b sees it, as +8, so m is 2; at (51,
    // 50) only c does, as -8, so m is -2; at (50, 50) itself a and d are 8 and -8 and cancel,
    // leaving (0, 0, 1).
    const float a = slope(p - 1, q), b = slope(p, q), c = slope(p - 1, q - 1), d = slope(p, q - 1);
    // The sum is taken in double, in this order, and rounded to float once. The test compares for
    // equality, so another order or an earlier rounding could fail it in the last bit.
    const float m = static_cast<float>(0.25 * ((static_cast<double>(d) + c) + b + a));
    return {m, m, 1.0f};
}

TEST_F(RenderTest, NormalsMatchAnIndependentComputationOnARippledField) {
    // Ripples from a few splashes, some reaching the border.
    for (int i = 0; i < 40; ++i) {
        if (i % 10 == 0) {
            Splash(10 + i, 12 + 2 * i);
            Splash(94, 94);
            Splash(10, 90);
        }
        ExchangeHeightGrids();
        StepRipples();
    }
    // What RenderFrame will draw: the grid that the exchange brings in.
    const HeightGrid drawn = priorHeights;

    for (const bool smooth : {true, false}) {
        smoothNormals = smooth;
        faceNormals = true;
        // Recording a frame moves the ripples on. Both grids are put back afterwards, so the
        // second pass draws the same field and can be held against the same copy in drawn.
        const HeightGrid savedSurface = surfaceHeights, savedPrior = priorHeights;
        RecordFrame();
        surfaceHeights = savedSurface;
        priorHeights = savedPrior;

        const auto normals = CallsOf(Gl::Normal3f);
        ASSERT_EQ(normals.size(), smooth ? 39204u : 9801u);
        size_t n = 0;
        int nonFlat = 0;
        for (int c = 0; c < 99; ++c) {
            for (int r = 0; r < 99; ++r) {
                const std::array<std::array<int, 2>, 4> points = {
                    {{r, c}, {r, c + 1}, {r + 1, c + 1}, {r + 1, c}}};
                // With one normal per cell, it is the one at the cell's first corner, (r, c), not
                // an average over the cell. n runs on across cells in the order in which they are
                // sent.
                for (int k = 0; k < (smooth ? 4 : 1); ++k, ++n) {
                    const auto e = ExpectedNormal(drawn, points[k][0], points[k][1]);
                    ASSERT_EQ(normals[n].a[0], e[0]) << r << "," << c << " corner " << k;
                    ASSERT_EQ(normals[n].a[1], e[1]);
                    ASSERT_EQ(normals[n].a[2], e[2]);
                    nonFlat += e[0] != 0.0f;
                }
            }
        }
        // On a flat field all the comparisons would hold without testing the slopes; this shows
        // that the ripples were there.
        EXPECT_GT(nonFlat, 100);
    }
}

TEST_F(RenderTest, SwingAngleFollowsTheFrameCounter) {
    // Half the counter, modulo 180, rises to 90 and then falls back: 182 gives 91, so 180 - 91 =
    // 89. Halving is a shift that rounds down, so -1 gives -1 where a division would give 0. The
    // smallest counter halves to -1073741824, whose remainder is -64; negative values stay below
    // 90 and are used as they are.
    struct Case {
        std::int32_t frame;
        float angle;
    };
    const std::int32_t wrapped = INT_MIN;
    for (const Case &c :
         {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{179, 89}, Case{180, 90}, Case{181, 90},
          Case{182, 89}, Case{359, 1}, Case{360, 0},
          Case{INT_MAX, static_cast<float>((INT_MAX >> 1) % 180 < 90 ? (INT_MAX >> 1) % 180
                                                                     : 180 - (INT_MAX >> 1) % 180)},
          Case{wrapped, -64}, Case{wrapped + 2, -63}, Case{-2, -1}, Case{-1, -1}}) {
        frameCount = c.frame;
        RecordFrame();
        const auto rotations = CallsOf(Gl::Rotatef);
        ASSERT_EQ(rotations.size(), 1u);
        EXPECT_EQ(rotations[0].a, (std::array<double, 9>{c.angle, 0, 1, 0})) << c.frame;
    }
    // The counter wraps from the largest value to the smallest, in two's complement.
    frameCount = INT_MAX;
    ASSERT_TRUE(RenderFrame());
    EXPECT_EQ(frameCount, INT_MIN);
}

TEST_F(RenderTest, DropIsALineOfItsColourBelowItsHeightAndLeavesBlendingOn) {
    dropHeights[10][20] = 100.0f;
    glDisable(GL_BLEND);
    RecordFrame();
    size_t i = 0;
    while (i < glCalls.size() && !(glCalls[i].op == Gl::Begin && glCalls[i].a[0] == GL_LINES))
        ++i;
    ASSERT_LT(i, glCalls.size());
    ASSERT_GE(i, 2u);
    EXPECT_EQ(glCalls[i - 2].op, Gl::Disable);
    EXPECT_EQ(glCalls[i - 2].a[0], double(GL_BLEND));
    EXPECT_EQ(glCalls[i - 1].op, Gl::Disable);
    EXPECT_EQ(glCalls[i - 1].a[0], double(GL_LIGHTING));
    ASSERT_LT(i + 6, glCalls.size());
    EXPECT_EQ(glCalls[i + 1].op, Gl::Color4f);
    EXPECT_EQ(glCalls[i + 1].a,
              (std::array<double, 9>{dropColour[0], dropColour[1], dropColour[2], dropColour[3]}));
    EXPECT_EQ(glCalls[i + 2].op, Gl::Vertex3f);
    EXPECT_EQ(glCalls[i + 2].a, (std::array<double, 9>{-40, 100, -30}));
    EXPECT_EQ(glCalls[i + 3].a, (std::array<double, 9>{-40, 95, -30}));
    EXPECT_EQ(glCalls[i + 4].op, Gl::End);
    EXPECT_EQ(glCalls[i + 5].op, Gl::Enable);
    EXPECT_EQ(glCalls[i + 5].a[0], double(GL_BLEND));
    EXPECT_EQ(glCalls[i + 6].op, Gl::Enable);
    EXPECT_EQ(glCalls[i + 6].a[0], double(GL_LIGHTING));
    EXPECT_EQ(CallsOf(Gl::Begin).size(), 9802u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(dropHeights[10][20], 95.0f); // and the model advanced
}

TEST_F(RenderTest, TheBenchmarksFloorSendsTheFramesVeryStream) {
    // Whatever the benchmark compares the frame against must cost what the frame costs the
    // driver: the same calls with the same arguments, in every normal mode, drops included.
    struct Mode {
        bool smooth, face;
    };
    for (const Mode &mode : {Mode{true, true}, Mode{false, true}, Mode{false, false}}) {
        SCOPED_TRACE(mode.smooth ? "per corner" : mode.face ? "per cell" : "none");
        smoothNormals = mode.smooth;
        faceNormals = mode.face;
        PrepareRain();
        frameCount = 183;
        // Prepared before the frame is recorded, since recording moves the drops, the ripples and
        // the counter on, and the two streams would no longer describe the same moment.
        const ReplayedFrame floor = PrepareReplayedFrame();
        RecordFrame();
        // A copy, because the replay is logged into the same list.
        const std::vector<GlCall> frame = glCalls;
        glCalls.clear();
        glRecording = true;
        ReplayFrame(floor);
        glRecording = false;
        ASSERT_EQ(glCalls.size(), frame.size());
        EXPECT_GT(CallsOf(Gl::Begin).size(), 9801u) << "drops in the air";
        for (size_t i = 0; i < frame.size(); ++i) {
            ASSERT_EQ(glCalls[i].op, frame[i].op) << "call " << i;
            ASSERT_EQ(glCalls[i].a, frame[i].a) << "call " << i;
        }
    }
}

// Returns the RGBA bytes of the whole view, 512 * 384 * 4 = 786432 of them, from the bottom row
// up. glReadPixels waits for the drawing before it.
std::vector<unsigned char> ReadBackBuffer() {
    std::vector<unsigned char> pixels(512 * 384 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 512, 384, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST_F(RenderTest, SplashShowsInThePixels) {
    ASSERT_TRUE(RenderFrame());
    ASSERT_TRUE(RenderFrame());
    const auto flat = ReadBackBuffer();

    // Same frames again, with a splash; it shows two frames after it was made.
    SetUp();
    Splash(50, 50);
    ASSERT_TRUE(RenderFrame());
    ASSERT_TRUE(RenderFrame());
    const auto splashed = ReadBackBuffer();

    int differing = 0;
    for (size_t i = 0; i < flat.size(); i += 4) {
        differing += flat[i] != splashed[i] || flat[i + 1] != splashed[i + 1] ||
                     flat[i + 2] != splashed[i + 2];
    }
    EXPECT_GT(differing, 20);
    // The flat surface is lit: it is not all black.
    int lit = 0;
    // Blue is the byte at offset 2, the strongest part of the light's diffuse colour.
    for (size_t i = 0; i < flat.size(); i += 4)
        lit += flat[i + 2] > 0;
    EXPECT_GT(lit, 1000);
}

// The frame in the back buffer as the tests' picture measure reads a captured one.
Picture BackBufferPicture() {
    const auto rgba = ReadBackBuffer();
    Picture picture{512, 384, std::vector<unsigned>(512 * 384)};
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
    return picture;
}

TEST_F(RenderTest, ThePictureMeasureFindsTheDropsDrawnAndNothingElse) {
    // The surface alone, rippled and lit, shows no drop line across the swing (0 to 90 degrees).
    PrepareRain();
    dropHeights = {};
    for (const int frame : {0, 60, 120, 180}) {
        frameCount = frame;
        ASSERT_TRUE(RenderFrame());
        EXPECT_EQ(GreyPixels(BackBufferPicture()), 0) << "frame " << frame;
    }
    // The drops in the air over it do, as the renderer draws them (some of a line's pixels a
    // level off its colour).
    PrepareRain();
    ASSERT_TRUE(RenderFrame());
    const Picture rain = BackBufferPicture();
    EXPECT_GE(DropLines(rain), 1);
}

// The centre of what a pointer splash at a grid point changes in the picture, in the client
// area's pixels (y down): the still surface drawn at one frame's swing with the splash and
// without it, the same number of frames, and the mean place of the pixels that differ.
struct Ring {
    double x = 0.0, y = 0.0;
    int pixels = 0;
};
Ring RingAfterSplash(int row, int column, std::int32_t shownFrame, int frames) {
    std::vector<unsigned char> pictures[2];
    for (int splashed = 0; splashed < 2; ++splashed) {
        StillModel();
        if (splashed) PointerSplash(row, column);
        for (int i = 0; i < frames; ++i) {
            // The swing held at the picked frame's.
            frameCount = shownFrame;
            EXPECT_TRUE(RenderFrame());
        }
        pictures[splashed] = ReadBackBuffer();
    }
    Ring ring;
    for (int y = 0; y < 384; ++y) {
        for (int x = 0; x < 512; ++x) {
            const size_t i = (static_cast<size_t>(y) * 512 + x) * 4;
            if (std::equal(&pictures[0][i], &pictures[0][i] + 3, &pictures[1][i])) continue;
            ring.x += x;
            ring.y += 383 - y;
            ++ring.pixels;
        }
    }
    if (ring.pixels > 0) {
        ring.x /= ring.pixels;
        ring.y /= ring.pixels;
    }
    return ring;
}

// Points of the client area, the frame on the screen when they were pressed, and the grid
// point each must splash. One point over four swings; the y coordinate above and below the
// middle; a window of half the size. Each splash is held against the picture: what it changes
// is centred within a few pixels of the point, filled and in wireframe.
TEST_F(RenderTest, APointPickedSplashesWhereItPoints) {
    constexpr double nearEnough = 4.0; // pixels of the program's window
    const struct {
        int x, y, width, height;
        std::int32_t shownFrame;
        int row, column;
    } cases[] = {
        {256, 220, 512, 384, 0, 66, 66},   {256, 220, 512, 384, 61, 56, 71},
        {256, 220, 512, 384, 121, 44, 72}, {256, 220, 512, 384, 179, 35, 66},
        {256, 160, 512, 384, 0, 26, 25},   {256, 280, 512, 384, 0, 88, 88},
        {196, 160, 512, 384, 0, 9, 42},    {136, 220, 512, 384, 61, 23, 80},
        {376, 220, 512, 384, 121, 77, 80}, {316, 160, 512, 384, 179, 91, 42},
        {128, 110, 256, 192, 0, 66, 66},
    };
    double worst = 0.0;
    for (const auto &k : cases) {
        ResizeView(k.width, k.height);
        // The counter has moved on past the frame on the screen.
        frameCount = k.shownFrame + 1;
        int row = -1, column = -1;
        ASSERT_TRUE(PickSurfacePoint(k.x, k.y, row, column)) << k.x << "," << k.y;
        EXPECT_EQ(row, k.row) << k.x << "," << k.y << " at frame " << k.shownFrame;
        EXPECT_EQ(column, k.column) << k.x << "," << k.y << " at frame " << k.shownFrame;
        if (k.width != 512) continue;
        for (GLenum mode : {GL_FILL, GL_LINE}) {
            glPolygonMode(GL_FRONT_AND_BACK, mode);
            const Ring ring = RingAfterSplash(row, column, k.shownFrame, 2);
            const double off = std::hypot(ring.x - k.x, ring.y - k.y);
            worst = std::max(worst, off);
            EXPECT_GT(ring.pixels, 40) << "no splash to be seen at " << k.x << "," << k.y;
            EXPECT_LE(off, nearEnough) << "the splash made at " << k.x << "," << k.y << " at frame "
                                       << k.shownFrame << (mode == GL_LINE ? " in wireframe" : "")
                                       << " is centred at " << ring.x << "," << ring.y;
        }
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    RecordProperty("worstPixels", std::to_string(worst));
    std::printf("the farthest splash from its point: %.2f pixels\n", worst);
}

TEST_F(RenderTest, APointOnTheBlackPicksNothing) {
    ResizeView(512, 384);
    for (std::int32_t shown : {0, 61, 121, 179}) {
        frameCount = shown + 1;
        for (const auto &[x, y] :
             {std::pair{256, 40}, {256, 340}, {16, 220}, {496, 220}, {-5, 200}}) {
            int row = -1, column = -1;
            EXPECT_FALSE(PickSurfacePoint(x, y, row, column)) << x << "," << y << " at " << shown;
        }
    }
    // Nothing to pick before the first size is known.
    int row = -1, column = -1;
    EXPECT_FALSE(PickSurfacePointAt(256, 200, 0, 0, 0, row, column));
}

// What F5 and F6 change on the screen: nothing. No blend function is ever set, so OpenGL's
// default, (one, zero), draws each pixel as it would without blending; over a rippled field
// with and without drops in the air, the frame is the same to the last pixel either way.
TEST_F(RenderTest, BlendingOnOrOffDrawsTheSamePixels) {
    for (const bool drops : {false, true}) {
        std::array<std::vector<unsigned char>, 2> frames;
        for (const bool blending : {false, true}) {
            SetUp();
            PrepareRain();
            if (!drops) dropHeights = {};
            if (blending) glEnable(GL_BLEND);
            ASSERT_TRUE(RenderFrame());
            frames[blending ? 1 : 0] = ReadBackBuffer();
        }
        int differing = 0, lit = 0;
        for (size_t i = 0; i < frames[0].size(); i += 4) {
            differing += frames[0][i] != frames[1][i] || frames[0][i + 1] != frames[1][i + 1] ||
                         frames[0][i + 2] != frames[1][i + 2];
            lit += frames[0][i + 2] > 0;
        }
        EXPECT_EQ(differing, 0) << "pixels that blending changed" << (drops ? ", with drops" : "");
        EXPECT_GT(lit, 1000) << "a lit surface to compare";
    }
}

// Registered while globals are initialised, before the tests start, as there is no main here to do
// it. GoogleTest owns and deletes the object.
[[maybe_unused]] const auto *glEnvironment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

} // namespace
