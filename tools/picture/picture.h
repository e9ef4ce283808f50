// What a test reads off a captured frame: how much of it is lit and where, the drop lines (by
// the renderer's dropColour), and how much the lit surface is shaded.
#pragma once

#include "render.h"

#include <algorithm>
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

// A rectangle of a picture, in pixels from its top-left corner.
struct PictureArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The least rectangle that holds every lit pixel; of no width if none is lit.
inline PictureArea LitArea(const Picture &p) {
    int left = p.width, right = -1, top = p.height, bottom = -1;
    for (int row = 0; row < p.height; ++row) {
        for (int column = 0; column < p.width; ++column) {
            if (p.pixels[static_cast<size_t>(row) * p.width + column] == 0) continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// Whether the area lies wholly within the bounds.
inline bool Within(const PictureArea &area, const PictureArea &bounds) {
    return area.x >= bounds.x && area.y >= bounds.y &&
           area.x + area.width <= bounds.x + bounds.width &&
           area.y + area.height <= bounds.y + bounds.height;
}

// Red, green and blue alike, as the black background is.
inline bool IsGrey(unsigned v) {
    return (v >> 16) == ((v >> 8) & 0xFF) && ((v >> 8) & 0xFF) == (v & 0xFF);
}

// The level, 0 to 255, of a channel of the drops' colour (0 red, 1 green, 2 blue).
constexpr int DropLevel(int channel) {
    return static_cast<int>(dropColour[static_cast<size_t>(channel)] * 255.0f + 0.5f);
}
// How far a drop line's pixel may stray from that level: the palette of an animation moves
// colours. No lit pixel of the surface comes near a drop's mix of channels.
inline constexpr int dropLevelTolerance = 40;
// How far the differences between its channels may stray from the drops' own: none where the
// drops are grey, as the pixels of a grey line stay grey in a palette too.
inline constexpr int dropMixTolerance = 0;

// A pixel of a drop line: each channel near the drops' colour, mixed as it is.
inline bool IsDropLine(unsigned v) {
    const int level[3] = {int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF)};
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(level[channel] - DropLevel(channel)) >= dropLevelTolerance) return false;
    }
    return std::abs((level[0] - level[1]) - (DropLevel(0) - DropLevel(1))) <= dropMixTolerance &&
           std::abs((level[1] - level[2]) - (DropLevel(1) - DropLevel(2))) <= dropMixTolerance;
}

// Pixels of the drop lines.
inline int GreyPixels(const Picture &p) {
    int grey = 0;
    for (unsigned v : p.pixels)
        grey += IsDropLine(v);
    return grey;
}

// Drop lines seen apart: groups of touching drop-line pixels, of three pixels or more.
inline int DropLines(const Picture &p) {
    std::vector<bool> seen(p.pixels.size(), false);
    std::vector<size_t> pending;
    int lines = 0;
    for (size_t start = 0; start < p.pixels.size(); ++start) {
        if (seen[start] || !IsDropLine(p.pixels[start])) continue;
        int size = 0;
        seen[start] = true;
        pending.assign(1, start);
        while (!pending.empty()) {
            const size_t at = pending.back();
            pending.pop_back();
            ++size;
            const int row = static_cast<int>(at) / p.width, column = static_cast<int>(at) % p.width;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const int r = row + dr, c = column + dc;
                    if (r < 0 || r >= p.height || c < 0 || c >= p.width) continue;
                    const size_t next = static_cast<size_t>(r * p.width + c);
                    if (seen[next] || !IsDropLine(p.pixels[next])) continue;
                    seen[next] = true;
                    pending.push_back(next);
                }
            }
        }
        lines += size >= 3;
    }
    return lines;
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
            if (IsGrey(a) || IsGrey(b) || IsDropLine(a) || IsDropLine(b)) continue;
            const int blue = std::abs(int(a & 0xFF) - int(b & 0xFF));
            const int green = std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF));
            steps += blue >= 4 || green >= 4;
            ++pairs;
        }
    }
    return pairs ? 1000.0 * steps / pairs : 0.0;
}

// The steps of shading in the square of the given half-width around a point (from the top
// left), the drop lines left out: the sum of each pixel's change of colour to its neighbours right
// and below, where a splash on a calm surface makes sharp ones. Into x and y, the place they centre
// on.
inline double StepsAround(const Picture &p, int centreX, int centreY, int half, double &x,
                          double &y) {
    const auto at = [&](int column, int row) {
        const unsigned v = p.pixels[static_cast<size_t>(row) * p.width + column];
        return static_cast<int>((v >> 16) + ((v >> 8) & 0xFF) + (v & 0xFF));
    };
    // A falling drop's grey line is no step of the surface's shading.
    const auto line = [&](int column, int row) {
        return IsDropLine(p.pixels[static_cast<size_t>(row) * p.width + column]);
    };
    double sum = 0.0, sumX = 0.0, sumY = 0.0;
    for (int row = std::max(centreY - half, 0); row <= centreY + half && row + 1 < p.height;
         ++row) {
        for (int column = std::max(centreX - half, 0);
             column <= centreX + half && column + 1 < p.width; ++column) {
            if (line(column, row) || line(column + 1, row) || line(column, row + 1)) continue;
            const int step = std::abs(at(column + 1, row) - at(column, row)) +
                             std::abs(at(column, row + 1) - at(column, row));
            sum += step;
            sumX += step * (column + 0.5);
            sumY += step * (row + 0.5);
        }
    }
    x = sum > 0.0 ? sumX / sum : centreX;
    y = sum > 0.0 ? sumY / sum : centreY;
    return sum;
}
