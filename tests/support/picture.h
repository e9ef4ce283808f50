// What a test reads off a captured frame: how much of it is lit, the grey drop lines, and how
// much the lit surface is shaded.
#pragma once

#include <cstdlib>
#include <vector>

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned> pixels; // 0xRRGGBB
};

// Pixels that are lit at all.
inline int LitPixels(const Picture &p) {
    int lit = 0;
    for (unsigned v : p.pixels)
        lit += v != 0;
    return lit;
}

// Red, green and blue alike: the unlit drop lines, and the black background.
inline bool IsGrey(unsigned v) {
    return (v >> 16) == ((v >> 8) & 0xFF) && ((v >> 8) & 0xFF) == (v & 0xFF);
}

// Pixels of the drop lines (grey, neither black nor white).
inline int GreyPixels(const Picture &p) {
    int grey = 0;
    for (unsigned v : p.pixels)
        grey += IsGrey(v) && (v & 0xFF) > 90 && (v & 0xFF) < 170;
    return grey;
}

// Per mille of the horizontally neighbouring pixel pairs of the lit surface whose green or blue
// steps by 4 or more. One normal for the whole surface shades it in a smooth gradient, so 0;
// ripples under per-corner or per-cell normals give it steps, except per corner at the swing
// angles where the light meets the normals' tilt side-on.
inline double ShadingSteps(const Picture &p) {
    int steps = 0, pairs = 0;
    for (int row = 0; row < p.height; ++row) {
        for (int column = 1; column < p.width; ++column) {
            const unsigned a = p.pixels[static_cast<size_t>(row * p.width + column - 1)];
            const unsigned b = p.pixels[static_cast<size_t>(row * p.width + column)];
            if (IsGrey(a) || IsGrey(b)) continue;
            const int blue = std::abs(int(a & 0xFF) - int(b & 0xFF));
            const int green = std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF));
            steps += blue >= 4 || green >= 4;
            ++pairs;
        }
    }
    return pairs ? 1000.0 * steps / pairs : 0.0;
}
