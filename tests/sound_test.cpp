// The rain's sound alone (sound/sound.cpp), rendered block by block as a way out asks for it,
// and heard through the onsets and levels of tests/support/onsets.h; and where the switch
// places a splash between the speakers (sound/sound_switch.cpp).
#include "../render/render.h"
#include "../sound/sound.h"
#include "../sound/sound_switch.h"
#include "../surface/surface.h"
#include "support/onsets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Splash {
    std::int64_t frame; // when it lands, in frames of sound
    float pan;
    float strength;
};

// Seconds of sound as the way out would take them, a block at a time: before each block, a
// frame is drawn (while drawing goes on) and the splashes that landed since the last are
// handed over, as the simulation hands them in the frame they land. Each is to be heard
// soundDelay after the frames rendered when it was handed over.
std::vector<float> Render(const std::vector<Splash> &splashes, double seconds,
                          double drawingStops = 1e9, std::vector<std::int64_t> *heardAt = nullptr) {
    ResetSound();
    const auto frames = static_cast<std::int64_t>(seconds * soundRate);
    std::vector<float> out(static_cast<std::size_t>(frames + soundBlock) * soundChannels, 0.0f);
    std::size_t next = 0;
    std::int64_t at = 0;
    for (; at < frames; at += soundBlock) {
        while (next < splashes.size() && splashes[next].frame < at) {
            const std::int64_t frame = QueueSplash(splashes[next].pan, splashes[next].strength);
            EXPECT_EQ(frame, at + soundDelay)
                << "the delay of the splash at " << splashes[next].frame;
            if (heardAt) heardAt->push_back(frame);
            ++next;
        }
        if (at < drawingStops * soundRate) MarkFrameDrawn();
        RenderSound(out.data() + at * soundChannels, soundBlock);
    }
    out.resize(static_cast<std::size_t>(at) * soundChannels);
    return out;
}

// Splashes every `spacing` seconds from the start, each moved on by a little of a block so
// that they fall everywhere in one; pans and strengths taken in turn from short lists.
std::vector<Splash> Rain(double spacing, double seconds) {
    std::vector<Splash> rain;
    const float pans[] = {-1.0f, -0.3f, 0.0f, 0.6f, 1.0f};
    const float strengths[] = {1.0f, 2.0f, 2.0f, 1.0f};
    for (int k = 0; (k + 0.5) * spacing < seconds; ++k) {
        const auto frame =
            static_cast<std::int64_t>((k + 0.5) * spacing * soundRate) + (k * 97) % soundBlock;
        rain.push_back({frame, pans[k % 5], strengths[k % 4]});
    }
    return rain;
}

TEST(SoundTest, EachSplashHasItsOnsetOneBlockOnAndNothingElseHasOne) {
    struct Case {
        const char *what;
        double spacing; // seconds between splashes
    } cases[] = {
        {"a drop a second, the timer's rain", 1.0},
        {"the rain F2 held down gives, over the loudest bed", 0.07},
        {"a quick rain", 0.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Splash> rain = Rain(c.spacing, 6.0);
        std::vector<std::int64_t> heardAt;
        const std::vector<std::int64_t> onsets = FindOnsets(Render(rain, 6.5, 1e9, &heardAt));
        ASSERT_EQ(heardAt.size(), rain.size());
        // Each splash is heard a block after the block it landed in was asked for, so within
        // two blocks of its landing; the window that finds an onset may begin up to its length
        // before the onset's own frame.
        for (std::size_t k = 0; k < rain.size(); ++k) {
            bool found = false;
            for (std::int64_t o : onsets)
                found = found || (o >= heardAt[k] - onsetWindow && o <= heardAt[k]);
            EXPECT_TRUE(found) << "no onset at frame " << heardAt[k] << " for the splash at "
                               << rain[k].frame;
            EXPECT_LE(heardAt[k] - rain[k].frame, 2 * soundBlock);
        }
        EXPECT_EQ(onsets.size(), rain.size())
            << "onsets that are no splash's, or splashes heard as one";
    }
}

TEST(SoundTest, TheBedFollowsTheRainsRate) {
    // The bed's level in the 20 ms before each splash, once the rate has settled: by then the
    // splash before has died away.
    const auto bedLevel = [](double spacing) {
        const std::vector<Splash> rain = Rain(spacing, 12.0);
        const std::vector<float> sound = Render(rain, 12.0);
        double energy = 0.0;
        int heard = 0;
        for (const Splash &s : rain) {
            if (s.frame < 6 * soundRate) continue;
            const std::int64_t from = s.frame - soundRate / 50;
            energy += std::pow(10.0, LevelDb(sound, from, s.frame) / 10.0);
            ++heard;
        }
        return 10.0 * std::log10(energy / heard);
    };
    const double slow = bedLevel(0.5), quick = bedLevel(0.125);
    // Four times the rain, four times the amplitude.
    EXPECT_NEAR(quick - slow, 12.0, 1.5) << "bed at 2 a second " << slow << " dBFS, at 8 " << quick;
    EXPECT_GT(slow, -50.0) << "the slow rain's bed is heard";
}

TEST(SoundTest, SilentWhenNothingFalls) {
    const std::vector<float> never = Render({}, 2.0);
    for (float s : never)
        ASSERT_EQ(s, 0.0f) << "sound with no rain";
    // After a shower has stopped, the bed dies away to nothing, not to a hiss.
    const std::vector<float> after = Render(Rain(0.25, 2.0), 20.0);
    const std::size_t lastSecond =
        after.size() - static_cast<std::size_t>(soundRate) * soundChannels;
    for (std::size_t i = lastSecond; i < after.size(); ++i)
        ASSERT_EQ(after[i], 0.0f) << "sound 18 s after the rain stopped, at sample " << i;
}

TEST(SoundTest, SilentWhileNoFrameIsDrawn) {
    // The window minimised after 2 s: no frame drawn, no splash. Within silentAfterFrames and
    // a block the sound has stopped, though the bed's rate has not yet died away.
    const std::vector<float> sound = Render(Rain(0.1, 2.0), 4.0, 2.0);
    const std::int64_t silentFrom = 2 * soundRate + silentAfterFrames + 2 * soundBlock;
    EXPECT_GT(LevelDb(sound, 2 * soundRate - soundBlock * 8, 2 * soundRate), -60.0);
    for (std::int64_t i = silentFrom * soundChannels; i < static_cast<std::int64_t>(sound.size());
         ++i)
        ASSERT_EQ(sound[i], 0.0f) << "sound while no frame is drawn, at sample " << i;
}

TEST(SoundTest, ASplashIsPlacedBetweenTheSpeakersByItsPan) {
    struct Case {
        float pan;
        double leftOverRightDb; // the splash's left channel against its right
    } cases[] = {{-1.0f, 20.0}, {-0.5f, 7.7}, {0.0f, 0.0}, {0.5f, -7.7}, {1.0f, -20.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pan);
        const std::vector<float> sound = Render({{1000, c.pan, 1.0f}}, 0.3);
        double left = 0.0, right = 0.0;
        for (std::size_t i = 0; i < sound.size(); i += 2) {
            left += static_cast<double>(sound[i]) * sound[i];
            right += static_cast<double>(sound[i + 1]) * sound[i + 1];
        }
        const double ratio = 10.0 * std::log10((left + 1e-30) / (right + 1e-30));
        // At an edge the far speaker has only the soft bed the one splash raised.
        if (std::abs(c.leftOverRightDb) >= 20.0) {
            EXPECT_GT(ratio * c.leftOverRightDb, 20.0 * 20.0) << "the far speaker hears it";
        } else {
            EXPECT_NEAR(ratio, c.leftOverRightDb, 0.5);
        }
    }
}

TEST(SoundTest, AFullRingDropsSplashesAndNeverWaits) {
    ResetSound();
    int taken = 0;
    for (int k = 0; k < 10'000; ++k)
        taken += QueueSplash(0.0f, 1.0f) >= 0;
    EXPECT_EQ(taken, 256) << "splashes the ring holds between two blocks";
    std::vector<float> block(soundBlock * soundChannels);
    RenderSound(block.data(), soundBlock);
    EXPECT_EQ(QueueSplash(0.0f, 1.0f), soundBlock + soundDelay) << "the ring is free again";
}

// Where the pointer picks the water and where the splash it makes is heard: at every pixel of a
// grid over the picture that is on the water, and at each swing of the view, the pan is the
// pixel's place across.
TEST(SoundTest, TheSplashPanIsWhereItLandsOnThePicture) {
    int points = 0;
    for (int swing : {-30, 0, 17, 30}) {
        for (int i = 0; i < 32 * 12; ++i) {
            const int x = 8 + 16 * (i % 32), y = 16 + 32 * (i / 32);
            int row = 0, column = 0;
            if (!PickSurfacePointAt(x, y, 512, 384, swing, row, column)) continue;
            ++points;
            const double across = 2.0 * (x + 0.5) / 512 - 1.0;
            // A cell of the grid at this range is a few pixels wide.
            EXPECT_NEAR(SplashPan(row, column, swing, 512, 384), across, 0.03)
                << "swing " << swing << ", pixel " << x << ", " << y;
        }
    }
    EXPECT_GT(points, 200) << "pixels on the water";
}

} // namespace

// A fast stroke lays a splash every 2 grid points, many in one frame: through SDL's dummy
// driver, which plays to nowhere at the device's pace, the switch hands the synthesis one of
// them, and every raindrop of the same frame; the stroke is heard again once its spacing has
// been played.
TEST(SoundTest, AStrokesSplashesAreHeardAsARunAndEveryDropIsHeard) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static std::vector<long long> handed;
    handed.clear();
    splashHanded = [](long long frame, float) { handed.push_back(frame); };
    ToggleSound();
    ASSERT_TRUE(SoundPlaying()) << "the sound on, through SDL's dummy driver";
    ASSERT_NE(splashHeard, nullptr) << "the switch listening to the model";
    for (int i = 0; i < 50; ++i)
        splashHeard(10 + i, 40, 2.0f, true);
    splashHeard(30, 60, 1.0f, false);
    splashHeard(70, 20, 2.0f, false);
    EXPECT_EQ(handed.size(), 3u) << "one of the stroke's 50 splashes and both drops";
    const std::int64_t strokeAt = handed.empty() ? 0 : handed.front();
    // Played on past the spacing, the stroke's next splash is heard.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (SoundFramesRendered() + soundDelay < strokeAt + soundRate / 40 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(SoundFramesRendered() + soundDelay, strokeAt + soundRate / 40)
        << "the dummy driver playing on past the stroke's spacing within 20 s";
    splashHeard(60, 40, 2.0f, true);
    EXPECT_EQ(handed.size(), 4u) << "the stroke heard again after its spacing";
    ToggleSound();
    splashHanded = nullptr;
    EXPECT_FALSE(SoundPlaying());
    EXPECT_EQ(splashHeard, nullptr) << "no one listening once the sound is off";
}
