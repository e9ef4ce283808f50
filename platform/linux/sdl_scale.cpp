// The picture of an emulated display mode (sdl_display.cpp). A window covering an output whose
// mode was only emulated is told it has the mode's size, and the program draws its frame at
// that size in the lower-left corner of a drawable as large as the output. At each buffer swap
// the layer copies that corner over the whole drawable, zoomed as large as the output holds
// with its shape kept, and paints the rest black: what a monitor's own scaler does with a low
// mode. GL 1.1 alone, and every piece of the program's GL state is as it was before the swap.
//
// NOTE: glCopyPixels with a zoom, not a texture: the picture's pixels are repeated, not
// blended, and on a software renderer it costs much less than a textured quad over the output;
// nor does it take a texture name from the program's context.
#include "sdl_platform.h"

#include <GL/gl.h>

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

// Paints black what lies outside the picture: the bars beside it or above and below it.
void PaintBars(const PictureFit &fit, int outputWidth, int outputHeight) {
    const struct {
        int x, y, width, height;
    } bars[] = {{0, 0, fit.x, outputHeight},
                {fit.x + fit.width, 0, outputWidth - fit.x - fit.width, outputHeight},
                {0, 0, outputWidth, fit.y},
                {0, fit.y + fit.height, outputWidth, outputHeight - fit.y - fit.height}};
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto &bar : bars) {
        if (bar.width < 1 || bar.height < 1) continue;
        glScissor(bar.x, bar.y, bar.width, bar.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

} // namespace

void ShowScaledPicture(WindowRecord *window) {
    int outputWidth = 0, outputHeight = 0;
    SDL_GL_GetDrawableSize(SdlPartOf(window).window, &outputWidth, &outputHeight);
    const int width = window->clientWidth, height = window->clientHeight;
    // Until the window is the output's size there is nothing to scale.
    if (!SDL_GL_GetCurrentContext() || outputWidth < 1 || outputHeight < 1 ||
        (outputWidth == width && outputHeight == height))
        return;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The matrices are not attributes; read back and loaded again, which needs no room on
    // their stacks, however deep the program has them.
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    GLfloat projection[16] = {}, modelview[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    // Every fragment operation a program may have left on is off, so that the copy writes
    // the picture's colours as they are.
    for (GLenum capability :
         {GL_ALPHA_TEST, GL_BLEND, GL_COLOR_LOGIC_OP, GL_DEPTH_TEST, GL_DITHER, GL_FOG,
          GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_INDEX_LOGIC_OP})
        glDisable(capability);
    for (GLenum map : {GL_MAP_COLOR, GL_MAP_STENCIL})
        glPixelTransferi(map, GL_FALSE);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The frame is read from the buffer the program drew it in (the back one, when there is).
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));

    // The raster position in the output's own pixels. The copy reads the whole picture before
    // it writes, as GL's copy does, though the two overlap.
    glViewport(0, 0, outputWidth, outputHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, outputWidth, 0.0, outputHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
    glRasterPos2i(fit.x, fit.y);
    glPixelZoom(static_cast<float>(fit.width) / static_cast<float>(width),
                static_cast<float>(fit.height) / static_cast<float>(height));
    glCopyPixels(0, 0, width, height, GL_COLOR);
    PaintBars(fit, outputWidth, outputHeight);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);
    glMatrixMode(static_cast<GLenum>(matrixMode));
    glPopAttrib();
}
