// The Windows layer's choice for the program's 512 x 384 at 16 bits: switched where the display
// lists it, emulated where the monitor holds it, refused (so the program offers its window)
// where the monitor is smaller. Pure, so walked here in the plain tree.
#include "display_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char *Named(DisplayChoice choice) {
    switch (choice) {
    case DisplayChoice::Switch: return "switch";
    case DisplayChoice::Emulate: return "emulate";
    case DisplayChoice::Offer: return "offer";
    }
    return "?";
}

TEST(DisplayChoice, FromTheModeListAndTheMonitor) {
    const DisplayMode wanted{512, 384, 16};
    // Wine on the dummy Xorg lists it among many; Xvfb lists its own size only, at 32, 16 and 8
    // bits; today's drivers start at 640 x 480 and at 32 bits.
    const std::vector<DisplayMode> dummyXorg = {
        {1024, 768, 32}, {800, 600, 16}, {512, 384, 32}, {512, 384, 16}, {512, 384, 8}};
    const std::vector<DisplayMode> xvfb = {{1280, 720, 32}, {1280, 720, 16}, {1280, 720, 8}};
    const std::vector<DisplayMode> at32Only = {{1920, 1080, 32}, {640, 480, 32}, {512, 384, 32}};
    const std::vector<DisplayMode> modern = {{1920, 1080, 32}, {1280, 720, 32}, {640, 480, 32}};
    const std::vector<DisplayMode> none;
    const std::vector<DisplayMode> small = {{480, 360, 32}, {480, 360, 16}};
    const std::vector<DisplayMode> otherSize = {{512, 300, 16}, {400, 384, 16}};
    struct Case {
        const char *what;
        const std::vector<DisplayMode> &modes;
        int monitorWidth, monitorHeight;
        DisplayChoice choice;
    };
    const Case cases[] = {
        {"listed at 16 bits", dummyXorg, 1024, 768, DisplayChoice::Switch},
        {"listed only at 32 bits", at32Only, 1920, 1080, DisplayChoice::Emulate},
        {"not listed (Xvfb)", xvfb, 1280, 720, DisplayChoice::Emulate},
        {"not listed (today's drivers)", modern, 1920, 1080, DisplayChoice::Emulate},
        {"no list at all (Basic Display)", none, 1024, 768, DisplayChoice::Emulate},
        {"neither the width nor the height alone listed", otherSize, 800, 600,
         DisplayChoice::Emulate},
        {"a monitor just the mode's size", xvfb, 512, 384, DisplayChoice::Emulate},
        {"a monitor smaller than the mode", small, 480, 360, DisplayChoice::Offer},
        {"a monitor too narrow", none, 511, 768, DisplayChoice::Offer},
        {"a monitor too low", none, 1024, 383, DisplayChoice::Offer},
        {"listed, on a monitor smaller than the mode", dummyXorg, 480, 360, DisplayChoice::Switch},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(Named(ChooseDisplayChange(c.modes.data(), static_cast<int>(c.modes.size()),
                                               wanted, c.monitorWidth, c.monitorHeight)),
                     Named(c.choice))
            << c.what;
    }
}

} // namespace
