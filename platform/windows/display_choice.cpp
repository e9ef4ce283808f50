// The display-mode request's choice (display_choice.h).
#include "display_choice.h"

// Looks for an exact match in the mode list before comparing sizes, so a listed mode wins whatever
// the monitor measures.
DisplayChoice ChooseDisplayChange(const DisplayMode *modes, int count, const DisplayMode &wanted,
                                  int monitorWidth, int monitorHeight) {
    for (int i = 0; i < count; ++i) {
        if (modes[i].width == wanted.width && modes[i].height == wanted.height &&
            modes[i].bits == wanted.bits)
            return DisplayChoice::Switch;
    }
    // An equal size still fits; a zero or negative one would pass the monitor comparison too, so
    // it is ruled out here and ends as Offer.
    if (monitorWidth >= wanted.width && monitorHeight >= wanted.height && wanted.width > 0 &&
        wanted.height > 0)
        return DisplayChoice::Emulate;
    return DisplayChoice::Offer;
}
