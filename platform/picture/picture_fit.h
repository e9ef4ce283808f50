// The picture of an emulated display mode, the same on every platform that emulates one (the
// Linux layer's sdl_scale.cpp, the Windows layer's windows_scale.cpp): where a window's
// picture goes on an output that shows it at the output's own pixels, and the pure mappings
// between the window's pixels and the output's, walked whole by the tests; and the black bars
// around the picture, painted with GL.
#pragma once

// A rectangle in pixels, from the lower left as GL counts.
struct PictureFit {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where a picture of width x height goes on an output, as large as it holds with its shape
// kept and in the middle: from the lower left, as GL counts.
PictureFit FitPicture(int width, int height, int outputWidth, int outputHeight);
// A rectangle of a window of width x height (a viewport: from the lower left, in the window's
// pixels) on the output that shows the window's picture as FitPicture places it; each edge at
// the output's pixel nearest to it.
PictureFit RectangleOnOutput(const PictureFit &rectangle, int width, int height, int outputWidth,
                             int outputHeight);
// The pixel of a window of width x height under a pixel of the output that shows its picture
// as FitPicture places it, both counted from the top left as window coordinates are: the
// window's pixel under the output pixel's centre, held within the window (the bars beside the
// picture give its nearest edge).
void PointInPicture(int outputX, int outputY, int width, int height, int outputWidth,
                    int outputHeight, int &x, int &y);
// Whether a pixel of the output (from the top left) lies on the picture, not on the bars.
bool OnPicture(int outputX, int outputY, int width, int height, int outputWidth, int outputHeight);
// How many of the output's pixels one of the window's spans: the width its lines are drawn.
float LineWidthOnOutput(int width, int height, int outputWidth, int outputHeight);
// The window's pixel under the centre of an output's pixel (or the output's under a window's):
// 'size' pixels of the one span 'to' of the other. For reading the window's pixels back.
int PixelUnder(int v, int size, int to);

// With the context of the output's window current: what lies outside the picture of a window
// of width x height painted black, the GL state as it was.
void PaintBars(int width, int height, int outputWidth, int outputHeight);
