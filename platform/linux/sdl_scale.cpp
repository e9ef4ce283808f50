// The picture of an emulated display mode (sdl_display.cpp). A window covering an output whose
// mode was only emulated is told it has the mode's size, and the program draws its frame at
// that size in the lower-left corner of a drawable as large as the output. At each buffer swap
// that corner is copied into a texture of the context's own and drawn back over the whole
// drawable as one quad, as large as the output holds with its shape kept, black about it:
// what a monitor's own scaler does with a low mode. GL 1.1 alone, and every piece of the
// program's GL state is as it was before the swap.
//
// NOTE: the texture is the one object the layer makes in the program's context, and its name
// is the first the context hands out; the program's own names follow it.
#include "sdl_platform.h"

#include <GL/gl.h>

namespace {

// The least power of two of at least 'size', as GL 1.1 wants for a texture's sides.
int PowerOfTwo(int size) {
    int side = 1;
    while (side < size)
        side *= 2;
    return side;
}

RenderContextRecord *CurrentRenderContext() {
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (!current) return nullptr;
    for (auto &rc : layer.renderContexts) {
        if (rc.used && rc.context == current) return &rc;
    }
    return nullptr;
}

// The context's texture for pictures of this size, made on first use; false if GL cannot make
// one (its sides over GL_MAX_TEXTURE_SIZE).
bool BindPictureTexture(RenderContextRecord &rc, int width, int height) {
    const int textureWidth = PowerOfTwo(width), textureHeight = PowerOfTwo(height);
    if (rc.scaleTexture != 0 && rc.scaleTextureWidth == textureWidth &&
        rc.scaleTextureHeight == textureHeight) {
        glBindTexture(GL_TEXTURE_2D, rc.scaleTexture);
        return true;
    }
    if (rc.scaleTexture == 0) glGenTextures(1, &rc.scaleTexture);
    glBindTexture(GL_TEXTURE_2D, rc.scaleTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, textureWidth, textureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 nullptr);
    // NOTE: asked of the texture, not of glGetError, which would take an error of the
    // program's own away from it.
    GLint made = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &made);
    if (made != textureWidth) {
        SDL_SetError("SwapBuffers: glTexImage2D made no %d x %d texture for the scaled picture",
                     textureWidth, textureHeight);
        return false;
    }
    rc.scaleTextureWidth = textureWidth;
    rc.scaleTextureHeight = textureHeight;
    return true;
}

} // namespace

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

void ShowScaledPicture(WindowRecord *window) {
    int outputWidth = 0, outputHeight = 0;
    SDL_GL_GetDrawableSize(SdlPartOf(window).window, &outputWidth, &outputHeight);
    const int width = window->clientWidth, height = window->clientHeight;
    // Until the window is the output's size there is nothing to scale.
    if (outputWidth < 1 || outputHeight < 1 || (outputWidth == width && outputHeight == height))
        return;
    RenderContextRecord *rc = CurrentRenderContext();
    if (!rc) return;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The matrices are not attributes; read back and loaded again, which needs no room on
    // their stacks, however deep the program has them.
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    GLfloat projection[16] = {}, modelview[16] = {}, texture[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_TEXTURE_MATRIX, texture);

    // The frame is read from the buffer the program drew it in (the back one, when there is).
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
    if (BindPictureTexture(*rc, width, height)) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);

        for (GLenum capability : {GL_ALPHA_TEST,     GL_BLEND,
                                  GL_COLOR_LOGIC_OP, GL_COLOR_MATERIAL,
                                  GL_CULL_FACE,      GL_DEPTH_TEST,
                                  GL_DITHER,         GL_FOG,
                                  GL_LIGHTING,       GL_POLYGON_OFFSET_FILL,
                                  GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE,
                                  GL_SCISSOR_TEST,   GL_STENCIL_TEST,
                                  GL_TEXTURE_1D,     GL_TEXTURE_GEN_Q,
                                  GL_TEXTURE_GEN_R,  GL_TEXTURE_GEN_S,
                                  GL_TEXTURE_GEN_T,  GL_CLIP_PLANE0,
                                  GL_CLIP_PLANE1,    GL_CLIP_PLANE2,
                                  GL_CLIP_PLANE3,    GL_CLIP_PLANE4,
                                  GL_CLIP_PLANE5})
            glDisable(capability);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, outputWidth, outputHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
            glMatrixMode(mode);
            glLoadIdentity();
        }

        // The quad in the output's own coordinates, from the first texel's centre to the
        // last's, so that the texels beyond the picture never blend into its edges.
        const PictureFit fit = FitPicture(width, height, outputWidth, outputHeight);
        const auto Across = [](int at, int of) { return 2.0f * at / of - 1.0f; };
        const float left = Across(fit.x, outputWidth),
                    right = Across(fit.x + fit.width, outputWidth);
        const float bottom = Across(fit.y, outputHeight),
                    top = Across(fit.y + fit.height, outputHeight);
        const float s0 = 0.5f / rc->scaleTextureWidth, s1 = (width - 0.5f) / rc->scaleTextureWidth;
        const float t0 = 0.5f / rc->scaleTextureHeight,
                    t1 = (height - 0.5f) / rc->scaleTextureHeight;
        glBegin(GL_QUADS);
        glTexCoord2f(s0, t0);
        glVertex2f(left, bottom);
        glTexCoord2f(s1, t0);
        glVertex2f(right, bottom);
        glTexCoord2f(s1, t1);
        glVertex2f(right, top);
        glTexCoord2f(s0, t1);
        glVertex2f(left, top);
        glEnd();
    }

    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(texture);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);
    glMatrixMode(static_cast<GLenum>(matrixMode));
    glPopAttrib();
}
