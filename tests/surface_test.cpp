// The height grids, the ripple step, splashes and the raindrops, without any display.
#include "support/rain.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

int intervalAtStart = -1;
time_t startTimeAtStart = 0;

// Taken before any test touches the model or the generator.
class StartState : public ::testing::Environment {
  public:
    void SetUp() override {
        intervalAtStart = dropInterval;
        startTimeAtStart = lastDropTime;
    }
};
[[maybe_unused]] const auto *startState = ::testing::AddGlobalTestEnvironment(new StartState);

time_t steeredNow = 1'000'000;
time_t SteeredClock(time_t *out) {
    if (out) *out = steeredNow;
    return steeredNow;
}

class SurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        surfaceHeights = {};
        priorHeights = {};
        dropHeights = {};
        steeredNow = 1'000'000;
        dropClock = SteeredClock;
        lastDropTime = steeredNow;
        dropInterval = 1;
    }
    void TearDown() override { dropClock = std::time; }
};

int CountDrops() {
    int count = 0;
    for (const auto &row : dropHeights) {
        for (float d : row)
            count += d > 0.0f;
    }
    return count;
}

bool SurfaceIsFlat() {
    for (const auto &row : surfaceHeights) {
        for (float h : row) {
            if (h != 0.0f) return false;
        }
    }
    return true;
}

// A seed whose next two splash values differ, so the test can tell which one stands.
// The values of the next two splashes, made different: the generator is seeded so that
// they are, and left seeded so that the splashes draw them.
struct TwoSplashes {
    float first = 0.0f, second = 0.0f;
};
TwoSplashes SeedForDifferentSplashes() {
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        const int a = std::rand() % 2;
        const int b = std::rand() % 2;
        if (a == b) continue;
        std::srand(seed);
        return {static_cast<float>(a + 1), static_cast<float>(b + 1)};
    }
}

TEST(ProgramStart, IntervalIsTheFirstUnseededDrawThenTheClockIsRead) {
    std::srand(1);
    EXPECT_EQ(intervalAtStart, std::rand() % maxDropInterval);
    EXPECT_LE(std::abs(startTimeAtStart - std::time(nullptr)), 60);
}

TEST_F(SurfaceTest, NoSplashKeepsBothGridsZero) {
    for (int i = 0; i < 50; ++i) {
        ExchangeHeightGrids();
        StepRipples();
    }
    EXPECT_TRUE(SurfaceIsFlat());
    for (const auto &row : priorHeights) {
        for (float h : row)
            EXPECT_EQ(h, 0.0f);
    }
}

TEST_F(SurfaceTest, SingleSplashSpreadsByOneStep) {
    for (int r = 49; r <= 51; ++r) {
        for (int c = 49; c <= 51; ++c)
            surfaceHeights[r][c] = 2.0f;
    }
    ExchangeHeightGrids();
    StepRipples();

    EXPECT_EQ(surfaceHeights[50][50], 3.9f);
    EXPECT_EQ(surfaceHeights[49][50], 2.925f);
    EXPECT_EQ(surfaceHeights[49][49], 1.95f);
    EXPECT_EQ(surfaceHeights[48][50], 0.975f);
    for (int r = 0; r < gridSize; ++r) {
        for (int c = 0; c < gridSize; ++c) {
            const bool inBlock = r >= 49 && r <= 51 && c >= 49 && c <= 51;
            const bool besideSide = (r >= 48 && r <= 52 && c >= 49 && c <= 51) ||
                                    (c >= 48 && c <= 52 && r >= 49 && r <= 51);
            if (!inBlock && !besideSide) {
                EXPECT_EQ(surfaceHeights[r][c], 0.0f) << r << "," << c;
            }
            EXPECT_EQ(priorHeights[r][c], inBlock ? 2.0f : 0.0f) << r << "," << c;
        }
    }
    // The points diagonally off the block's corners are not beside a side.
    EXPECT_EQ(surfaceHeights[48][48], 0.0f);
    EXPECT_EQ(surfaceHeights[52][52], 0.0f);
}

TEST_F(SurfaceTest, FlatNeighbourhoodIsDampedBySubtraction) {
    for (float h : {1.0f, 0.3f, -7.25f, 1e-3f}) {
        priorHeights = {};
        surfaceHeights = {};
        priorHeights[20][30] = priorHeights[19][30] = priorHeights[21][30] = h;
        priorHeights[20][29] = priorHeights[20][31] = h;
        surfaceHeights[20][30] = h;
        StepRipples();
        const double s = static_cast<double>(h);
        EXPECT_EQ(surfaceHeights[20][30], static_cast<float>(s - s * static_cast<double>(0.025f)))
            << h;
    }
    EXPECT_EQ(0.975f, static_cast<float>(1.0 - 1.0 * static_cast<double>(0.025f)));
}

TEST_F(SurfaceTest, SubnormalHeightsAreNotFlushedToZero) {
    const float tiny = std::numeric_limits<float>::denorm_min() * 64.0f;
    surfaceHeights[40][40] = tiny;
    StepRipples();
    EXPECT_NE(surfaceHeights[40][40], 0.0f);
    EXPECT_LT(std::fabs(surfaceHeights[40][40]), std::numeric_limits<float>::min());
}

TEST_F(SurfaceTest, BorderStaysZeroUnderManyStepsAndSplashes) {
    std::srand(7);
    for (int frame = 0; frame < 400; ++frame) {
        ExchangeHeightGrids();
        StepRipples();
        if (frame % 3 == 0) Splash(std::rand() % 85 + 10, std::rand() % 85 + 10);
    }
    for (int i = 0; i < gridSize; ++i) {
        for (const HeightGrid *grid : {&surfaceHeights, &priorHeights}) {
            EXPECT_EQ((*grid)[0][i], 0.0f);
            EXPECT_EQ((*grid)[gridSize - 1][i], 0.0f);
            EXPECT_EQ((*grid)[i][0], 0.0f);
            EXPECT_EQ((*grid)[i][gridSize - 1], 0.0f);
        }
    }
}

TEST_F(SurfaceTest, SplashSetsTheBlockToOneDrawnValue) {
    const auto [first, second] = SeedForDifferentSplashes();

    surfaceHeights[50][50] = 9.0f;
    Splash(50, 50);
    for (int r = 49; r <= 51; ++r) {
        for (int c = 49; c <= 51; ++c)
            EXPECT_EQ(surfaceHeights[r][c], first);
    }
    EXPECT_EQ(surfaceHeights[48][50], 0.0f);

    // A second splash over the first replaces the overlapped heights, it does not add.
    Splash(51, 51);
    EXPECT_EQ(surfaceHeights[50][50], second);
    EXPECT_EQ(surfaceHeights[52][52], second);
    EXPECT_EQ(surfaceHeights[49][49], first);
}

TEST_F(SurfaceTest, PointerSplashIsARaindropsBlockInsideTheBorderAndDrawsNoRandom) {
    // Where the pointer asked, and where the block's centre must stand: moved in from the
    // edges and beyond them, so the border stays 0.
    const struct {
        int row, column, centreRow, centreColumn;
    } cases[] = {{50, 50, 50, 50}, {2, 97, 2, 97},  {0, 0, 2, 2},     {99, 99, 97, 97},
                 {1, 98, 2, 97},   {-7, 50, 2, 50}, {50, 140, 50, 97}};
    for (const auto &k : cases) {
        surfaceHeights = {};
        std::srand(11);
        const int expectedNext = std::rand();
        std::srand(11);
        PointerSplash(k.row, k.column);
        EXPECT_EQ(std::rand(), expectedNext) << "a pointer splash drew from rand()";
        for (int r = 0; r < gridSize; ++r) {
            for (int c = 0; c < gridSize; ++c) {
                const bool inBlock =
                    std::abs(r - k.centreRow) <= 1 && std::abs(c - k.centreColumn) <= 1;
                ASSERT_EQ(surfaceHeights[r][c], inBlock ? pointerSplashHeight : 0.0f)
                    << "asked at " << k.row << "," << k.column << ": point " << r << "," << c;
            }
        }
    }
    // As strong as one of a raindrop's two heights.
    EXPECT_TRUE(pointerSplashHeight == 1.0f || pointerSplashHeight == 2.0f);
}

TEST_F(SurfaceTest, RandomDropDrawsRowBeforeColumn) {
    for (unsigned seed : {3u, 11u, 12345u}) {
        dropHeights = {};
        std::srand(seed);
        const int row = std::rand() % 85 + 10;
        const int column = std::rand() % 85 + 10;
        ASSERT_NE(row, column);
        std::srand(seed);
        PlaceRandomDrop();
        EXPECT_EQ(dropHeights[row][column], 100.0f) << seed;
        EXPECT_EQ(CountDrops(), 1);
    }
}

// Runs frames as the renderer does (the drops are drawn, then advanced) and counts the frames
// in which the drop is drawn.
int FramesDrawn(int limit) {
    int drawn = 0;
    for (int frame = 0; frame < limit; ++frame) {
        drawn += CountDrops() > 0;
        AdvanceDrops();
    }
    return drawn;
}

TEST_F(SurfaceTest, DropLifetimes) {
    // A drop placed between frames is drawn at 100, 95, ... 5: twenty frames.
    PlaceDrop(30, 40);
    EXPECT_EQ(FramesDrawn(40), 20);
    EXPECT_FALSE(SurfaceIsFlat());
    EXPECT_EQ(CountDrops(), 0);

    // A timer drop is lowered in the frame that places it: nineteen frames.
    surfaceHeights = {};
    dropInterval = 0;
    AdvanceDrops();
    ASSERT_EQ(CountDrops(), 1);
    int height95 = 0;
    for (const auto &row : dropHeights) {
        for (float d : row)
            height95 += d == 95.0f;
    }
    EXPECT_EQ(height95, 1);
    EXPECT_EQ(FramesDrawn(40), 19);
}

TEST_F(SurfaceTest, DropSplashesAtHeightFiveAndIsGone) {
    dropHeights[30][40] = 10.0f;
    AdvanceDrops();
    EXPECT_EQ(dropHeights[30][40], 5.0f);
    EXPECT_TRUE(SurfaceIsFlat());
    AdvanceDrops();
    EXPECT_EQ(dropHeights[30][40], 0.0f);
    const float v = surfaceHeights[30][40];
    EXPECT_TRUE(v == 1.0f || v == 2.0f);
    EXPECT_EQ(surfaceHeights[29][39], v);
    EXPECT_EQ(surfaceHeights[31][41], v);
}

TEST_F(SurfaceTest, TimerFollowsTheSteeredClock) {
    // Interval 1: nothing in the same second, one drop once the counter moves on.
    dropInterval = 1;
    AdvanceDrops();
    EXPECT_EQ(CountDrops(), 0);
    steeredNow += 1;
    AdvanceDrops();
    EXPECT_EQ(CountDrops(), 1);
    EXPECT_EQ(lastDropTime, steeredNow);
    EXPECT_EQ(dropInterval, 1);

    // Interval 0: the first frame places a drop at once.
    dropHeights = {};
    dropInterval = 0;
    AdvanceDrops();
    EXPECT_EQ(CountDrops(), 1);

    // A long pause gives one drop, not one per missed second.
    dropHeights = {};
    steeredNow += 600;
    AdvanceDrops();
    EXPECT_EQ(CountDrops(), 1);
    AdvanceDrops();
    EXPECT_EQ(CountDrops(), 1);

    // A clock set back gives none until it has caught up with the stored time plus one.
    dropHeights = {};
    const time_t stored = lastDropTime;
    steeredNow = stored - 100;
    for (int i = 0; i < 5; ++i)
        AdvanceDrops();
    steeredNow = stored;
    AdvanceDrops();
    EXPECT_EQ(CountDrops(), 0);
    steeredNow = stored + 1;
    AdvanceDrops();
    EXPECT_EQ(CountDrops(), 1);
}

TEST_F(SurfaceTest, TimerReadsTheClockTwice) {
    static int reads = 0;
    reads = 0;
    dropClock = [](time_t *) -> time_t { return 1'000'000 + 5 * ++reads; };
    lastDropTime = 1'000'000;
    AdvanceDrops();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(lastDropTime, 1'000'010); // the second reading is the one stored
}

TEST_F(SurfaceTest, DropPlacedOverAFallingDropRestartsIt) {
    PlaceDrop(50, 50);
    for (int i = 0; i < 10; ++i)
        AdvanceDrops();
    PlaceDrop(50, 50);
    int landings = 0;
    for (int i = 0; i < 40; ++i) {
        const bool wasFlat = SurfaceIsFlat();
        AdvanceDrops();
        landings += wasFlat && !SurfaceIsFlat();
        if (i == 9) {
            EXPECT_TRUE(SurfaceIsFlat()); // the first drop would have landed by now
        }
    }
    EXPECT_EQ(landings, 1);
}

TEST_F(SurfaceTest, DropsLandingTogetherSplashInColumnMajorOrder) {
    const auto [first, second] = SeedForDifferentSplashes();
    // Column-major visits [21][20] before [20][21]; row-major would visit them the other way.
    dropHeights[21][20] = 5.0f;
    dropHeights[20][21] = 5.0f;
    AdvanceDrops();
    EXPECT_EQ(surfaceHeights[22][19], first);
    EXPECT_EQ(surfaceHeights[19][22], second);
    EXPECT_EQ(surfaceHeights[20][20], second); // overlapped: the later one stands
    EXPECT_EQ(surfaceHeights[21][21], second);
}

TEST_F(SurfaceTest, HeavyRainStaysFiniteAndBounded) {
    // The short version of the long run: a drop every frame.
    dropClock = std::time;
    const double largest = RunRain(20'000, 3);
    EXPECT_TRUE(std::isfinite(largest));
    EXPECT_GT(largest, 1.0);
    EXPECT_LT(largest, 50.0);
}

// Counts the program's own heap use while the model runs.
long newCalls = 0;
// Kept where the compiler cannot see it unused, so the allocation below really happens.
int *volatile probe = nullptr;

TEST_F(SurfaceTest, NothingIsAllocatedWhileTheModelRuns) {
    // The counter must see an allocation on this platform, or its zero would prove nothing.
    const long beforeProbe = newCalls;
    probe = new int(1);
    delete probe;
    ASSERT_EQ(newCalls, beforeProbe + 1) << "the replaced operator new is not the one in use";

    const long before = newCalls;
    for (int frame = 0; frame < 2000; ++frame) {
        if (frame % 3 == 0) PlaceRandomDrop();
        ExchangeHeightGrids();
        StepRipples();
        AdvanceDrops();
        steeredNow += frame % 100 == 0;
    }
    EXPECT_EQ(newCalls, before);
}

} // namespace

void *operator new(std::size_t size) {
    ++newCalls;
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
