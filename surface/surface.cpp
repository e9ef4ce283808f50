#include "surface.h"

#include <cstdlib>

HeightGrid surfaceHeights{};
HeightGrid priorHeights{};
HeightGrid dropHeights{};

time_t (*dropClock)(time_t *) = std::time;
void (*splashHeard)(int, int, float, bool) = nullptr;
void (*dropsAdvanced)() = nullptr;

// These two are initialised in this order, before main runs: the interval takes the first
// value of the unseeded generator, and only then is the start time read. Both live in this
// one file because initialisation across files has no fixed order.
int dropInterval = std::rand() % maxDropInterval;
time_t lastDropTime = dropClock(nullptr);

namespace {

// Held as a float, so the product uses 0.0250000004 once widened.
constexpr float damping = 0.025f;

// Drops only ever start here, so splashes touch rows and columns 9 to 95 at most and the
// border of both grids stays 0.
constexpr int firstDropLine = 10;
constexpr int dropLineCount = 85;

} // namespace

void ExchangeHeightGrids() {
    const HeightGrid temporary = priorHeights;
    priorHeights = surfaceHeights;
    surfaceHeights = temporary;
}

void StepRipples() {
    // Each new value reads only its own old value from surfaceHeights, and priorHeights does
    // not change during the step, so the visiting order does not matter: rows are walked
    // along their columns because that is how the grid lies in memory. The border rows and
    // columns never change, so the step skips them.
    const HeightGrid &prior = priorHeights;
    const double dampingWide = damping;
    for (int r = 1; r < gridSize - 1; ++r) {
        const auto &above = prior[r - 1];
        const auto &row = prior[r];
        const auto &below = prior[r + 1];
        auto &out = surfaceHeights[r];
        for (int c = 1; c < gridSize - 1; ++c) {
            const double s =
                0.5 * (static_cast<double>(below[c]) + above[c] + row[c + 1] + row[c - 1]) - out[c];
            out[c] = static_cast<float>(s - s * dampingWide);
        }
    }
}

void Splash(int row, int column) {
    const float value = static_cast<float>(std::rand() % 2 + 1);
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = column - 1; c <= column + 1; ++c)
            surfaceHeights[r][c] = value;
    }
    if (splashHeard) splashHeard(row, column, value, false);
}

void PointerSplash(int row, int column) {
    // The block's centre from 2 to 97, so that its rows and columns run from 1 to 98.
    const auto inside = [](int line) {
        return line < 2 ? 2 : line > gridSize - 3 ? gridSize - 3 : line;
    };
    row = inside(row);
    column = inside(column);
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = column - 1; c <= column + 1; ++c)
            surfaceHeights[r][c] = pointerSplashHeight;
    }
    if (splashHeard) splashHeard(row, column, pointerSplashHeight, true);
}

void PlaceDrop(int row, int column) {
    dropHeights[row][column] = dropStartHeight;
}

void PlaceRandomDrop() {
    const int row = std::rand() % dropLineCount + firstDropLine;
    const int column = std::rand() % dropLineCount + firstDropLine;
    PlaceDrop(row, column);
}

void AdvanceDrops() {
    const time_t now = dropClock(nullptr);
    if (now - lastDropTime >= dropInterval) {
        lastDropTime = dropClock(nullptr);
        // Always 1, but the draw is made all the same: it uses up one value of the generator.
        dropInterval = std::rand() % (maxDropInterval - 1) + 1;
        PlaceRandomDrop();
    }

    // Splashes happen in column-major scan order; where two land in one frame and their
    // blocks overlap, the one visited later stands. A splash writes only the surface, so the
    // fall itself can walk the grid as it lies in memory, and the column-major scan is only
    // made in the rare frames in which some drop has come down to 5. Row and column 99
    // never hold a drop.
    int landing = 0;
    for (int r = 0; r < gridSize - 1; ++r) {
        const auto &row = dropHeights[r];
        for (int c = 0; c < gridSize - 1; ++c)
            landing += row[c] == dropFallPerFrame;
    }
    if (landing > 0) {
        for (int c = 0; c < gridSize - 1; ++c) {
            for (int r = 0; r < gridSize - 1; ++r) {
                if (dropHeights[r][c] == dropFallPerFrame) Splash(r, c);
            }
        }
    }
    for (int r = 0; r < gridSize - 1; ++r) {
        auto &row = dropHeights[r];
        for (int c = 0; c < gridSize - 1; ++c) {
            row[c] = row[c] >= dropFallPerFrame ? row[c] - dropFallPerFrame : row[c];
        }
    }
    if (dropsAdvanced) dropsAdvanced();
}
