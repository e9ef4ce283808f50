// Records the GL calls the renderer makes, while still forwarding every one to the real GL.
// The test executable is linked with --wrap for each entry point listed here.
#pragma once

#include <array>
#include <vector>

enum class Gl {
    Begin,
    End,
    Vertex3f,
    Normal3f,
    Color4f,
    Rotatef,
    Enable,
    Disable,
    Clear,
    PushMatrix,
    PopMatrix,
    LoadIdentity,
    LookAt,
    Viewport,
    MatrixMode,
    Perspective,
    Lightfv,
    ShadeModel,
    ClearColor,
    ClearDepth,
    DepthFunc,
    Hint,
    PolygonMode
};

struct GlCall {
    Gl op = Gl::Begin;
    std::array<double, 9> a{};
};

extern std::vector<GlCall> glCalls;
extern bool glRecording;

// The calls recorded with the given operation.
std::vector<GlCall> CallsOf(Gl op);
