// The liquid surface and the rain that falls on it: two height grids advanced by a damped
// ripple step, and the raindrops that splash into them. Pure computation over program-wide
// arrays; nothing here allocates, draws or talks to the platform.
#pragma once

#include <array>
#include <ctime>

inline constexpr int gridSize = 100;

// 100 rows x 100 columns, indexed [row][column]; point [r][c] stands at x = r - 50, z = c - 50.
using HeightGrid = std::array<std::array<float, gridSize>, gridSize>;

extern HeightGrid surfaceHeights; // the newest state: drawn, written by the step and by splashes
extern HeightGrid priorHeights;   // the state one step older: read by the step, never written by it
extern HeightGrid dropHeights;    // height of the drop falling above each point, 0 for none

inline constexpr int maxDropInterval = 2;
inline constexpr float dropStartHeight = 100.0f;
inline constexpr float dropFallPerFrame = 5.0f;

extern int dropInterval;    // seconds after lastDropTime before the timer places a drop
extern time_t lastDropTime; // calendar time of the last timer drop

// The clock the drop timer reads; the C library's time() unless a test steers it.
extern time_t (*dropClock)(time_t *);

// Called at the start of every frame: swaps the contents of the two grids.
void ExchangeHeightGrids();
// Called once per frame after drawing: computes the next state into surfaceHeights.
void StepRipples();
// Called when a drop lands: sets the 3 x 3 block around [row][column] to 1 or 2 (one rand()).
void Splash(int row, int column);
// The height a splash made by the pointer gives its block: a raindrop's, fixed.
inline constexpr float pointerSplashHeight = 2.0f;
// Told of each splash as it is made, the drops' in AdvanceDrops and the pointer's, with its
// block's centre and height and whether the pointer made it; and told at the end of every
// AdvanceDrops, that is of every frame drawn. Both null, as they start, for no one: the sound
// sets them while it plays.
extern void (*splashHeard)(int row, int column, float height, bool byPointer);
extern void (*dropsAdvanced)();
// Called when the pointer presses or drags onto point [row][column] of the surface: the 3 x 3
// block around it set to pointerSplashHeight, with no rand() drawn, so the rain that follows
// is the rain there would have been. The block is moved inside the inner points, so that a
// press on the edge keeps the border at 0.
void PointerSplash(int row, int column);
// Called by the timer and by F2: starts a drop at height 100 above [row][column].
void PlaceDrop(int row, int column);
// Called by the timer and by F2: a drop at a random point, row drawn before column.
void PlaceRandomDrop();
// Called at the end of every frame drawn: the drop timer, then every drop falls by 5.
void AdvanceDrops();
