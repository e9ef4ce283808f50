// The GL subset's share of a frame, under node: RenderFrame over the subset, with WebGL's calls
// answered here and doing nothing, against the model's own steps of a frame alone. What is left
// is the subset's transform, lighting and batching, and the renderer's calls into it.
#include "../../platform/web/gl11/gl11.h"
#include "render.h"
#include "support/rain.h"
#include "surface.h"

#include <GL/gl.h>
#include <chrono>
#include <cstddef>
#include <cstdio>

// WebGL as the subset calls it, standing still: every call succeeds and draws nothing.
extern "C" {
void emscripten_glViewport(GLint, GLint, GLsizei, GLsizei) {}
void emscripten_glClear(GLbitfield) {}
void emscripten_glClearColor(GLfloat, GLfloat, GLfloat, GLfloat) {}
void emscripten_glClearDepthf(GLfloat) {}
void emscripten_glDepthFunc(GLenum) {}
void emscripten_glEnable(GLenum) {}
void emscripten_glDisable(GLenum) {}
GLuint emscripten_glCreateShader(GLenum) {
    return 1;
}
void emscripten_glShaderSource(GLuint, GLsizei, const char *const *, const GLint *) {}
void emscripten_glCompileShader(GLuint) {}
void emscripten_glGetShaderiv(GLuint, GLenum, GLint *value) {
    *value = 1;
}
GLuint emscripten_glCreateProgram() {
    return 1;
}
void emscripten_glAttachShader(GLuint, GLuint) {}
void emscripten_glBindAttribLocation(GLuint, GLuint, const char *) {}
void emscripten_glLinkProgram(GLuint) {}
void emscripten_glGetProgramiv(GLuint, GLenum, GLint *value) {
    *value = 1;
}
void emscripten_glUseProgram(GLuint) {}
void emscripten_glGenBuffers(GLsizei, GLuint *buffers) {
    *buffers = 1;
}
void emscripten_glBindBuffer(GLenum, GLuint) {}
void emscripten_glBufferData(GLenum, std::ptrdiff_t, const void *, GLenum) {}
void emscripten_glEnableVertexAttribArray(GLuint) {}
void emscripten_glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void *) {}
void emscripten_glDrawArrays(GLenum, GLint, GLsizei) {}
void emscripten_glReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *) {}
void emscripten_glFinish() {}
}

namespace {

constexpr int frames = 300;

template <typename Step> double MillisecondsPerFrame(Step step) {
    PrepareRain();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        if (i % 7 == 0) PlaceRandomDrop();
        step();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           frames;
}

} // namespace

int main() {
    MakeGlStateCurrent(CreateGlState());
    ResizeView(512, 384);
    if (!SetupRenderState()) return 1;
    for (int wire = 0; wire < 2; ++wire) {
        glPolygonMode(GL_FRONT_AND_BACK, wire ? GL_LINE : GL_FILL);
        const double frame = MillisecondsPerFrame([] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (!RenderFrame()) return;
            FlushGl();
        });
        const double model = MillisecondsPerFrame([] {
            ExchangeHeightGrids();
            ComputeCornerNormals();
            StepRipples();
            AdvanceDrops();
        });
        std::printf("%s: a frame %.3f ms on the CPU, the model's steps %.3f ms; the GL subset "
                    "and the calls into it %.3f ms, %.0f %%\n",
                    wire ? "wireframe" : "filled", frame, model, frame - model,
                    100.0 * (frame - model) / frame);
    }
    return 0;
}
