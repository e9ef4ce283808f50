// The picture's fit and its mappings (picture_fit.h): a window's pixel spans the output's from
// the output's pixel nearest to its edge to the one nearest to the next, the pixels a viewport
// is rasterised onto, and a point of the output is the window's pixel that spans it.
#include "picture_fit.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

PictureFit FitPicture(int width, int height, int outputWidth, int outputHeight) {
    PictureFit fit;
    if (width < 1 || height < 1) return fit;
    // The larger scale that keeps the whole picture on the output: by its width or its height.
    if (static_cast<long>(outputWidth) * height <= static_cast<long>(outputHeight) * width) {
        fit.width = outputWidth;
        fit.height =
            static_cast<int>((static_cast<long>(height) * outputWidth + width / 2) / width);
    } else {
        fit.height = outputHeight;
        fit.width =
            static_cast<int>((static_cast<long>(width) * outputHeight + height / 2) / height);
    }
    fit.x = (outputWidth - fit.width) / 2;
    fit.y = (outputHeight - fit.height) / 2;
    return fit;
}

namespace {

// A coordinate of the window on the output: 'size' window pixels span 'to' output pixels.
int OnOutput(long v, int size, int to) {
    return static_cast<int>(std::lround(static_cast<double>(v) * to / size));
}

// The window's pixel that the output's pixel v belongs to, where 'size' window pixels span
// 'to' output pixels and each of the window's spans the output's from OnOutput of its edge to
// OnOutput of the next: the same pixels a viewport is rasterised onto.
int Spanning(int v, int size, int to) {
    if (v < 0) return -1;
    return static_cast<int>(((2 * static_cast<long>(v) + 1) * size - 1) /
                            (2 * static_cast<long>(to)));
}

} // namespace

int PixelUnder(int v, int size, int to) {
    return static_cast<int>(std::floor((static_cast<double>(v) + 0.5) * to / size));
}

PictureFit RectangleOnOutput(const PictureFit &rectangle, int width, int height, int outputWidth,
                             int outputHeight) {
    const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
    if (fit.width < 1 || fit.height < 1) return rectangle;
    const int left = fit.x + OnOutput(rectangle.x, width, fit.width);
    const int bottom = fit.y + OnOutput(rectangle.y, height, fit.height);
    return {
        left, bottom,
        fit.x + OnOutput(static_cast<long>(rectangle.x) + rectangle.width, width, fit.width) - left,
        fit.y + OnOutput(static_cast<long>(rectangle.y) + rectangle.height, height, fit.height) -
            bottom};
}

void PointInPicture(int outputX, int outputY, int width, int height, int outputWidth,
                    int outputHeight, int &x, int &y) {
    const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
    if (fit.width < 1 || fit.height < 1) {
        x = outputX;
        y = outputY;
        return;
    }
    // Counted from the bottom, as the viewport is, so that the pixel is the one drawn there.
    const int fromBottom = outputHeight - 1 - outputY - fit.y;
    x = std::clamp(Spanning(outputX - fit.x, width, fit.width), 0, width - 1);
    y = height - 1 - std::clamp(Spanning(fromBottom, height, fit.height), 0, height - 1);
}

bool OnPicture(int outputX, int outputY, int width, int height, int outputWidth, int outputHeight) {
    const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
    if (fit.width < 1 || fit.height < 1) return true;
    const int fromBottom = outputHeight - 1 - outputY;
    return outputX >= fit.x && outputX < fit.x + fit.width && fromBottom >= fit.y &&
           fromBottom < fit.y + fit.height;
}

float LineWidthOnOutput(int width, int height, int outputWidth, int outputHeight) {
    const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
    if (fit.width < 1 || fit.height < 1) return 1.0f;
    return 0.5f * (static_cast<float>(fit.width) / static_cast<float>(width) +
                   static_cast<float>(fit.height) / static_cast<float>(height));
}

void PaintBars(int width, int height, int outputWidth, int outputHeight) {
    const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
    const struct {
        int x, y, width, height;
    } bars[] = {{0, 0, fit.x, outputHeight},
                {fit.x + fit.width, 0, outputWidth - fit.x - fit.width, outputHeight},
                {0, 0, outputWidth, fit.y},
                {0, fit.y + fit.height, outputWidth, outputHeight - fit.y - fit.height}};
    bool any = false;
    for (const auto &bar : bars)
        any |= bar.width > 0 && bar.height > 0;
    if (!any) return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto &bar : bars) {
        if (bar.width < 1 || bar.height < 1) continue;
        glScissor(bar.x, bar.y, bar.width, bar.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glPopAttrib();
}
