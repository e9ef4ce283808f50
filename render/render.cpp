#include "render.h"

#include "../surface/surface.h"

// On the web, the GL 1.1 subset's own headers (platform/web/gl11/include/GL/).
#include <GL/gl.h>
#include <GL/glu.h>
// The GL calls a platform's layer may map: glViewport, called as MappedViewport.
#include "gl_mapping.h"
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <numbers>

const std::array<float, 4> lightAmbient = {0.1f, 0.2f, 0.3f, 1.0f};
const std::array<float, 4> lightDiffuse = {0.4f, 0.8f, 1.0f, 1.0f};
const std::array<float, 4> lightPosition = {50.0f, 50.0f, 50.0f, 1.0f};

std::int32_t frameCount = 0;
int viewWidth = 0;
int viewHeight = 0;
bool smoothNormals = true; // a normal for every corner of every cell, averaged from four slopes
bool faceNormals = true;   // with smoothNormals off: one normal per cell, corner 3's

namespace {

// The mean slope m at each grid point, whose normal is (m, m, 1). Every corner that stands on
// a point gets the same normal, so it is worked out once per frame instead of four times per
// cell, with the very same additions in the very same order.
std::array<std::array<float, gridSize>, gridSize> cornerSlopes{};

// Slopes of the cells -1 to 99 in both directions, offset by one; cells that reach outside
// the grid read height 0 there, like the border that always stays 0.
std::array<std::array<float, gridSize + 1>, gridSize + 1> cellSlopes{};

float HeightAt(int row, int column) {
    if (row < 0 || row >= gridSize || column < 0 || column >= gridSize) return 0.0f;
    return surfaceHeights[row][column];
}

// The grid point each corner of cell (r, c) stands on.
void CornerPoint(int row, int column, int corner, int &pointRow, int &pointColumn) {
    switch (corner) {
    case cornerAtNextColumn:
        pointRow = row;
        pointColumn = column + 1;
        break;
    case cornerAtNextRowColumn:
        pointRow = row + 1;
        pointColumn = column + 1;
        break;
    case cornerAtNextRow:
        pointRow = row + 1;
        pointColumn = column;
        break;
    default: // cornerAtPoint
        pointRow = row;
        pointColumn = column;
        break;
    }
}

} // namespace

void ResizeView(int width, int height) {
    if (height == 0) height = 1;
    viewWidth = width;
    viewHeight = height;
    MappedViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(viewFieldOfView, static_cast<double>(width) / static_cast<double>(height),
                   viewNear, viewFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool SetupRenderState() {
    // The modelview matrix is the identity here, so light 1 stays fixed relative to the eye.
    glLightfv(GL_LIGHT1, GL_AMBIENT, lightAmbient.data());
    glLightfv(GL_LIGHT1, GL_DIFFUSE, lightDiffuse.data());
    glLightfv(GL_LIGHT1, GL_POSITION, lightPosition.data());
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    // Surfaces and lines are drawn over each other in the order they are sent.
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return true;
}

int SwingAngle(std::int32_t frame) {
    // Arithmetic shift and a remainder with the dividend's sign: after the counter wraps, t
    // runs from -179 to 0 and the angle follows it.
    const int t = (frame >> 1) % 180;
    return t < 90 ? t : 180 - t;
}

bool RenderFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(viewEye.x, viewEye.y, viewEye.z, viewCentre.x, viewCentre.y, viewCentre.z, viewUp.x,
              viewUp.y, viewUp.z);
    ExchangeHeightGrids();
    glRotatef(static_cast<float>(SwingAngle(frameCount)), 0.0f, 1.0f, 0.0f);
    DrawSurface();
    StepRipples();
    DrawDrops();
    AdvanceDrops();
    glPopMatrix();
    // Wraps in two's complement: unsigned arithmetic, converted back.
    frameCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(frameCount) + 1u);
    return true;
}

namespace {

ViewPoint Difference(const ViewPoint &a, const ViewPoint &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
ViewPoint Cross(const ViewPoint &a, const ViewPoint &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
ViewPoint Normalised(const ViewPoint &a) {
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / length, a.y / length, a.z / length};
}
// The inverse of glRotatef(angle, 0, 1, 0): from the eye's world into the grid's.
ViewPoint UnSwung(const ViewPoint &a, double angle) {
    const double radians = angle * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    return {a.x * c - a.z * s, a.y, a.x * s + a.z * c};
}

} // namespace

bool PickSurfacePointAt(int x, int y, int width, int height, int swing, int &row, int &column) {
    if (width < 1 || height < 1) return false;
    // The pixel's centre in normalised device coordinates; the client's y runs down, GL's up.
    const double ndcX = 2.0 * (x + 0.5) / width - 1.0;
    const double ndcY = 1.0 - 2.0 * (y + 0.5) / height;
    // Through gluPerspective's projection to a direction in the eye's coordinates (z = -1).
    const double f = 1.0 / std::tan(viewFieldOfView * std::numbers::pi / 360.0);
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    const double eyeX = ndcX * aspect / f, eyeY = ndcY / f;
    // Through gluLookAt's camera: its side, up and forward axes.
    const ViewPoint forward = Normalised(Difference(viewCentre, viewEye));
    const ViewPoint side = Normalised(Cross(forward, viewUp));
    const ViewPoint up = Cross(side, forward);
    const ViewPoint direction = {eyeX * side.x + eyeY * up.x + forward.x,
                                 eyeX * side.y + eyeY * up.y + forward.y,
                                 eyeX * side.z + eyeY * up.z + forward.z};
    // And through the swing, to the grid's own coordinates, where it lies in the plane y = 0.
    const ViewPoint origin = UnSwung(viewEye, swing);
    const ViewPoint ray = UnSwung(direction, swing);
    if (ray.y >= 0.0) return false;
    const double t = -origin.y / ray.y;
    // Point [r][c] stands at x = r - 50, z = c - 50, and the cells span points 0 to 99.
    const double r = origin.x + t * ray.x + 50.0;
    const double c = origin.z + t * ray.z + 50.0;
    if (r < 0.0 || r > gridSize - 1.0 || c < 0.0 || c > gridSize - 1.0) return false;
    row = static_cast<int>(std::lround(r));
    column = static_cast<int>(std::lround(c));
    return true;
}

bool PickSurfacePoint(int x, int y, int &row, int &column) {
    // The counter has moved on since the frame on the screen was drawn.
    const auto shown = static_cast<std::int32_t>(static_cast<std::uint32_t>(frameCount) - 1u);
    return PickSurfacePointAt(x, y, viewWidth, viewHeight, SwingAngle(shown), row, column);
}

// The slope across the cell's diagonal, from its corner (row + 1, column) to its corner
// (row, column + 1). It is written three times over, as y always equals x and z is always 1.
void CellSlope(int row, int column, float &x, float &y, float &z) {
    x = HeightAt(row + 1, column) - HeightAt(row, column + 1);
    y = x;
    z = 1.0f;
}

void ComputeCornerNormals() {
    // Cells that reach outside the grid go through CellSlope, which reads 0 there; the cells
    // wholly inside read the grid directly, with the same float subtraction.
    float unusedY = 0.0f;
    float unusedZ = 0.0f;
    for (int k = -1; k < gridSize; ++k) {
        CellSlope(-1, k, cellSlopes[0][k + 1], unusedY, unusedZ);
        CellSlope(gridSize - 1, k, cellSlopes[gridSize][k + 1], unusedY, unusedZ);
        CellSlope(k, -1, cellSlopes[k + 1][0], unusedY, unusedZ);
        CellSlope(k, gridSize - 1, cellSlopes[k + 1][gridSize], unusedY, unusedZ);
    }
    const auto &s = surfaceHeights;
    for (int i = 0; i < gridSize - 1; ++i) {
        auto &out = cellSlopes[i + 1];
        for (int j = 0; j < gridSize - 1; ++j)
            out[j + 1] = s[i + 1][j] - s[i][j + 1];
    }
    // The four cells that share point (P, Q) are (P-1, Q), (P, Q), (P-1, Q-1) and (P, Q-1);
    // their slopes are added in reverse order, in double precision. The z components add up
    // to exactly 1 and the y components equal the x ones.
    for (int p = 0; p < gridSize; ++p) {
        const auto &upper = cellSlopes[p];     // cell row p - 1
        const auto &lower = cellSlopes[p + 1]; // cell row p
        for (int q = 0; q < gridSize; ++q) {
            const double sum =
                static_cast<double>(lower[q]) + upper[q] + lower[q + 1] + upper[q + 1];
            cornerSlopes[p][q] = static_cast<float>(0.25 * sum);
        }
    }
}

void SetCornerNormal(int row, int column, int corner) {
    int pointRow = 0;
    int pointColumn = 0;
    CornerPoint(row, column, corner, pointRow, pointColumn);
    const float m = cornerSlopes[pointRow][pointColumn];
    // The third component is 1 although y is up in this scene: a flat field gives (0, 0, 1).
    glNormal3f(m, m, 1.0f);
}

void DrawSurfaceCell(int row, int column) {
    const auto &s = surfaceHeights;
    const float x = static_cast<float>(row - 50);
    const float z = static_cast<float>(column - 50);
    glBegin(GL_QUADS);
    if (smoothNormals || faceNormals) SetCornerNormal(row, column, cornerAtPoint);
    glVertex3f(x, s[row][column], z);
    if (smoothNormals) SetCornerNormal(row, column, cornerAtNextColumn);
    glVertex3f(x, s[row][column + 1], z + 1.0f);
    if (smoothNormals) SetCornerNormal(row, column, cornerAtNextRowColumn);
    glVertex3f(x + 1.0f, s[row + 1][column + 1], z + 1.0f);
    if (smoothNormals) SetCornerNormal(row, column, cornerAtNextRow);
    glVertex3f(x + 1.0f, s[row + 1][column], z);
    glEnd();
}

void DrawSurface() {
    if (smoothNormals || faceNormals) ComputeCornerNormals();
    // Later cells are drawn over earlier ones, since the depth test is off.
    for (int c = 0; c < gridSize - 1; ++c) {
        for (int r = 0; r < gridSize - 1; ++r)
            DrawSurfaceCell(r, c);
    }
}

void DrawDropLine(int row, int column) {
    const float d = dropHeights[row][column];
    const float x = static_cast<float>(row - 50);
    const float z = static_cast<float>(column - 50);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor4f(dropColour[0], dropColour[1], dropColour[2], dropColour[3]);
    glVertex3f(x, d, z);
    glVertex3f(x, d - dropFallPerFrame, z);
    glEnd();
    // Both are turned on again, blending too, whatever F5 and F6 last chose: once a drop has
    // been drawn, blending stays on until F6 turns it off.
    glEnable(GL_BLEND);
    glEnable(GL_LIGHTING);
}

void DrawDrops() {
    for (int c = 0; c < gridSize - 1; ++c) {
        for (int r = 0; r < gridSize - 1; ++r) {
            if (dropHeights[r][c] > 0.0f) DrawDropLine(r, c);
        }
    }
}
