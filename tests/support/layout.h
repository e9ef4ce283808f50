// The screen's layout as xrandr reports it, for the tests on more than one output.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// The screen's size, and every lit output with its mode and place.
struct Layout {
    std::string screen;               // "W x H"
    std::string primary;              // the output marked primary
    std::vector<std::string> outputs; // "NAME WxH+X+Y", in xrandr's order
    bool operator==(const Layout &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Layout &layout);

// The layout of the display named by DISPLAY now.
Layout ReadLayout();
// The lit output's geometry in the layout; false if the layout has no such output lit.
bool OutputGeometry(const Layout &layout, const std::string &name, int &x, int &y, int &width,
                    int &height);

// On Xorg's dummy driver (StartDummyXorg): turns its second output, DUMMY1, on at 1024 x 768
// right of the first, and marks the named output primary; a failure that names the xrandr
// command that failed.
::testing::AssertionResult TurnOnSecondOutput(const std::string &primary);
