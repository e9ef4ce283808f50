// Drawing the scene into the current OpenGL context: render state, projection and the frame,
// which also advances the surface model by one step. OpenGL 1.1 and GLU only.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<float, 4> lightAmbient;
extern const std::array<float, 4> lightDiffuse;
extern const std::array<float, 4> lightPosition;
// The drops' colour, red, green, blue and alpha. They are drawn unlit and unblended, so every
// pixel of a drop line shows it; the tests' picture measure finds drops by it
// (tools/picture/picture.h), and the benchmark's replayed frame sends it too.
inline constexpr std::array<float, 4> dropColour = {0.5f, 0.5f, 0.5f, 0.7f};

extern std::int32_t frameCount; // frames drawn so far, wrapping; drives the swing of the view
extern bool smoothNormals;      // F7: a normal for every corner of every cell
extern bool faceNormals;        // F8: one normal per cell, corner 3's, when smoothNormals is off

// A cell's corners are numbered by the grid point they stand on, and sent in this order.
inline constexpr int cornerAtPoint = 3;         // (row, column), the cell's own point
inline constexpr int cornerAtNextColumn = 1;    // (row, column + 1)
inline constexpr int cornerAtNextRowColumn = 2; // (row + 1, column + 1)
inline constexpr int cornerAtNextRow = 4;       // (row + 1, column)

// The view every frame is drawn with, named once: the projection ResizeView sets, the camera
// RenderFrame places before the swing, and what the pointer's pick carries back through.
inline constexpr double viewFieldOfView = 45.0; // degrees, top to bottom
inline constexpr double viewNear = 1.0;
inline constexpr double viewFar = 1000.0;
struct ViewPoint {
    double x, y, z;
};
inline constexpr ViewPoint viewEye = {100.0, 55.0, 100.0};
inline constexpr ViewPoint viewCentre = {0.0, 0.0, 0.0};
inline constexpr ViewPoint viewUp = {0.0, 1.0, 0.0};
// The size ResizeView was last given, the height made at least 1; 0 x 0 before the first.
extern int viewWidth;
extern int viewHeight;

// Called when the window opens or changes size, with or without a current context.
void ResizeView(int width, int height);
// Called once after a context has been made current; always succeeds.
[[nodiscard]] bool SetupRenderState();
// Called whenever the message queue is empty: draws one frame and steps the model.
[[nodiscard]] bool RenderFrame();

// The swing about the vertical axis for a given frame, in degrees.
[[nodiscard]] int SwingAngle(std::int32_t frame);

// Where a point of the client area (x to the right, y down, in pixels of the size ResizeView
// was last given) meets the surface in the frame on the screen, the last one drawn (the swing
// of frameCount - 1): the grid point nearest to where its ray meets the plane of the grid,
// into row and column. False where the ray misses the surface: the black around it. Reads
// no GL state. The surface's heights are left out: seen from the camera's 21 degrees above
// the grid, a height h moves a point by some 2.6 h cells, and under the rain 99 points in
// 100 stand below 0.23, so the plane lands within a cell of the drawn field but next to a
// fresh splash.
[[nodiscard]] bool PickSurfacePoint(int x, int y, int &row, int &column);
// The same for a given size and swing angle, in degrees.
[[nodiscard]] bool PickSurfacePointAt(int x, int y, int width, int height, int swing, int &row,
                                      int &column);

// Internal routines of the frame, declared for the benchmarks and tests.
void DrawSurface();
void DrawSurfaceCell(int row, int column);
void SetCornerNormal(int row, int column, int corner);
void DrawDrops();
void DrawDropLine(int row, int column);
// The slope across cell (row, column)'s diagonal, into x; y always equals x, and z is 1.
void CellSlope(int row, int column, float &x, float &y, float &z);
// Called before the surface is drawn: the mean slope at every grid point, once per frame.
void ComputeCornerNormals();
