// The OpenGL 1.1 subset over WebGL (see GL/gl.h for what it honours; GLU is glu.cpp): the
// fixed-function transform and lighting are done here on the CPU, and what reaches WebGL is a batch
// of clip-space vertices with their colours, drawn by one small shader.
#include "gl11.h"

#include "GL/gl.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <emscripten/em_js.h>
#include <emscripten/html5_webgl.h>

// The WebGL calls the subset makes, as emscripten's GL library names them.
extern "C" {
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glClear(GLbitfield mask);
void emscripten_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void emscripten_glClearDepthf(GLfloat depth);
void emscripten_glDepthFunc(GLenum function);
void emscripten_glEnable(GLenum capability);
void emscripten_glDisable(GLenum capability);
GLuint emscripten_glCreateShader(GLenum type);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const char *const *text,
                               const GLint *lengths);
void emscripten_glCompileShader(GLuint shader);
void emscripten_glGetShaderiv(GLuint shader, GLenum name, GLint *value);
GLuint emscripten_glCreateProgram();
void emscripten_glAttachShader(GLuint program, GLuint shader);
void emscripten_glBindAttribLocation(GLuint program, GLuint index, const char *name);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glGetProgramiv(GLuint program, GLenum name, GLint *value);
void emscripten_glUseProgram(GLuint program);
void emscripten_glGenBuffers(GLsizei count, GLuint *buffers);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glBufferData(GLenum target, std::ptrdiff_t size, const void *data, GLenum usage);
void emscripten_glEnableVertexAttribArray(GLuint index);
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                      GLsizei stride, const void *offset);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void emscripten_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, void *pixels);
void emscripten_glFinish();
}

// NOTE: emscripten's tables of GL names keep the objects of a lost context, dead for good after
// its restore: the names are let go of there as the objects are made again.
EM_JS(void, ForgetWebGlNames, (GLuint program, GLuint vertex, GLuint fragment, GLuint buffer), {
    if (program) GL.programs[program] = null;
    if (vertex) GL.shaders[vertex] = null;
    if (fragment) GL.shaders[fragment] = null;
    if (buffer) GL.buffers[buffer] = null;
});

namespace {

// WebGL's own enums that GL/gl.h does not have.
constexpr GLenum webglTriangles = 0x0004;
constexpr GLenum webglFloat = 0x1406;
constexpr GLenum webglArrayBuffer = 0x8892, webglStreamDraw = 0x88E0;
constexpr GLenum webglFragmentShader = 0x8B30, webglVertexShader = 0x8B31;
constexpr GLenum webglCompileStatus = 0x8B81, webglLinkStatus = 0x8B82;

constexpr const char *vertexShader = "attribute vec4 position;\n"
                                     "attribute vec4 colour;\n"
                                     "varying vec4 shade;\n"
                                     "void main() { gl_Position = position; shade = colour; }\n";
constexpr const char *fragmentShader = "precision mediump float;\n"
                                       "varying vec4 shade;\n"
                                       "void main() { gl_FragColor = shade; }\n";

// Column-major, as OpenGL keeps them.
using Matrix = std::array<float, 16>;
constexpr Matrix identity = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
constexpr int stackDepth = 32;
constexpr int lightCount = 8;

// The matrix stacks, in the order GlState keeps them; glMatrixMode chooses one.
enum MatrixMode : std::size_t { modelview, projection, matrixModes };

struct Light {
    bool enabled = false;
    std::array<float, 4> ambient{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> position{0.0f, 0.0f, 1.0f, 0.0f}; // in eye coordinates
};

// All zero to begin with, so that the batch takes no room in the download.
struct Vertex {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct GlState {
    bool used = false;
    std::array<std::array<Matrix, stackDepth>, matrixModes> stacks{};
    std::array<int, matrixModes> top{};
    MatrixMode mode = modelview;
    bool normalMatrixValid = false;
    std::array<float, 9> normalMatrix{};
    bool lighting = false;
    bool normalize = false;
    std::array<Light, lightCount> lights{};
    std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    GLenum polygonMode = GL_FILL;
    // The program's window and the canvas's buffer, in device pixels, that it is drawn into
    // (0 until the layer tells them), the program's viewport in the window's pixels and the
    // viewport it is on the buffer. Lines are as thick as one of the window's pixels.
    int clientWidth = 0, clientHeight = 0, bufferWidth = 0, bufferHeight = 0;
    bool viewportSet = false;
    bool viewportStale = false; // the buffer changed while another state was current
    std::array<int, 4> viewport{};
    std::array<int, 4> deviceViewport{};
    float lineWidth = 1.0f;
    // What the program set that WebGL keeps, kept here too, to be given to WebGL again when a
    // lost context comes back.
    std::array<float, 4> clearColour{};
    float clearDepth = 1.0f;
    GLenum depthFunction = GL_LESS;
    bool blend = false;
    bool depthTest = false;
    bool restored = false; // its context came back while another state was current
    // Inside glBegin/glEnd: the primitive and the vertices of the one not yet complete.
    GLenum primitive = 0;
    bool inside = false;
    int pending = 0;
    std::array<Vertex, 4> corners{};
    // The WebGL objects, made in the state's own context at its first drawing, and again at the
    // first after the context came back.
    bool objectsMade = false;
    bool objectsFailed = false;
    GLuint program = 0, vertex = 0, fragment = 0;
    GLuint buffer = 0;
};

// The default material and light model of OpenGL 1.1.
constexpr std::array<float, 4> materialAmbient = {0.2f, 0.2f, 0.2f, 1.0f};
constexpr std::array<float, 4> materialDiffuse = {0.8f, 0.8f, 0.8f, 1.0f};
constexpr std::array<float, 4> sceneAmbient = {0.2f, 0.2f, 0.2f, 1.0f};

std::array<GlState, maxGlStates> states{};
GlState *current = nullptr;
GlFrameCounts finished{}; // the last frame's
GlFrameCounts counting{}; // the frame being drawn

// The batch: one WebGL primitive, vertices in the order they were given.
constexpr int batchCapacity = 98304;
std::array<Vertex, batchCapacity> batch{};
int batchCount = 0;
GLenum batchPrimitive = webglTriangles;

// One row of the buffer, for glReadPixels from a buffer larger than the window.
constexpr int widestBuffer = 8192;
std::array<unsigned char, 4 * widestBuffer> bufferRow{};

Matrix Multiply(const Matrix &a, const Matrix &b) {
    Matrix m{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            m[column * 4 + row] = sum;
        }
    }
    return m;
}

Matrix &Top(GlState &s, MatrixMode mode) {
    return s.stacks[mode][static_cast<std::size_t>(s.top[mode])];
}

void MultiplyCurrent(const Matrix &m) {
    if (!current) return;
    Matrix &t = Top(*current, current->mode);
    t = Multiply(t, m);
    if (current->mode == modelview) current->normalMatrixValid = false;
}

// The inverse transpose of the modelview's upper 3 x 3, which carries normals to the eye.
void UpdateNormalMatrix(GlState &s) {
    if (s.normalMatrixValid) return;
    const Matrix &m = Top(s, modelview);
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float cofactorA = e * i - f * h, cofactorB = f * g - d * i, cofactorC = d * h - e * g;
    const float determinant = a * cofactorA + b * cofactorB + c * cofactorC;
    const float inverse = determinant != 0.0f ? 1.0f / determinant : 0.0f;
    // Row-major rows of the inverse transpose: the cofactors divided by the determinant.
    s.normalMatrix = {
        cofactorA * inverse,       cofactorB * inverse,       cofactorC * inverse,
        (c * h - b * i) * inverse, (a * i - c * g) * inverse, (b * g - a * h) * inverse,
        (b * f - c * e) * inverse, (c * d - a * f) * inverse, (a * e - b * d) * inverse};
    s.normalMatrixValid = true;
}

bool CompileShader(GLuint shader, const char *text) {
    emscripten_glShaderSource(shader, 1, &text, nullptr);
    emscripten_glCompileShader(shader);
    GLint compiled = 0;
    emscripten_glGetShaderiv(shader, webglCompileStatus, &compiled);
    return compiled != 0;
}

// The current context lost: its calls do nothing, and its queries fail.
bool ContextLost() {
    return emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()) != 0;
}

bool MakeObjects(GlState &s) {
    if (s.objectsMade) return true;
    // NOTE: every query fails in a lost context, so that a compile there would seem to fail for
    // good; the objects are made once the context is back.
    if (s.objectsFailed || ContextLost()) return false;
    s.vertex = emscripten_glCreateShader(webglVertexShader);
    s.fragment = emscripten_glCreateShader(webglFragmentShader);
    s.program = emscripten_glCreateProgram();
    GLint linked = 0;
    if (s.vertex && s.fragment && s.program && CompileShader(s.vertex, vertexShader) &&
        CompileShader(s.fragment, fragmentShader)) {
        emscripten_glAttachShader(s.program, s.vertex);
        emscripten_glAttachShader(s.program, s.fragment);
        emscripten_glBindAttribLocation(s.program, 0, "position");
        emscripten_glBindAttribLocation(s.program, 1, "colour");
        emscripten_glLinkProgram(s.program);
        emscripten_glGetProgramiv(s.program, webglLinkStatus, &linked);
    }
    if (!linked) {
        // Lost on the way: made once the context is back. Only a failure in a live context is
        // for good.
        if (ContextLost()) return false;
        std::fprintf(stderr, "GL subset: glCompileShader or glLinkProgram failed\n");
        s.objectsFailed = true;
        return false;
    }
    emscripten_glUseProgram(s.program);
    emscripten_glGenBuffers(1, &s.buffer);
    emscripten_glBindBuffer(webglArrayBuffer, s.buffer);
    emscripten_glEnableVertexAttribArray(0);
    emscripten_glEnableVertexAttribArray(1);
    emscripten_glVertexAttribPointer(0, 4, webglFloat, 0, sizeof(Vertex), nullptr);
    emscripten_glVertexAttribPointer(1, 4, webglFloat, 0, sizeof(Vertex),
                                     reinterpret_cast<const void *>(offsetof(Vertex, r)));
    s.objectsMade = true;
    return true;
}

void Flush() {
    if (batchCount == 0) return;
    if (current && MakeObjects(*current)) {
        emscripten_glBufferData(webglArrayBuffer,
                                static_cast<std::ptrdiff_t>(batchCount * sizeof(Vertex)),
                                batch.data(), webglStreamDraw);
        emscripten_glDrawArrays(batchPrimitive, 0, batchCount);
    }
    batchCount = 0;
}

// Room for 'count' more vertices of a primitive: a batch of another primitive, or a full one,
// is drawn first.
Vertex *Reserve(GLenum primitive, int count) {
    if (batchPrimitive != primitive || batchCount + count > batchCapacity) Flush();
    batchPrimitive = primitive;
    Vertex *out = batch.data() + batchCount;
    batchCount += count;
    return out;
}

// OpenGL 1.1's lighting of one vertex at eye position 'eye', with the current normal.
void LightVertex(GlState &s, const std::array<float, 4> &eye, Vertex &v) {
    UpdateNormalMatrix(s);
    const auto &n = s.normal;
    const auto &m = s.normalMatrix;
    float nx = m[0] * n[0] + m[1] * n[1] + m[2] * n[2];
    float ny = m[3] * n[0] + m[4] * n[1] + m[5] * n[2];
    float nz = m[6] * n[0] + m[7] * n[1] + m[8] * n[2];
    if (s.normalize) {
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length > 0.0f) {
            nx /= length;
            ny /= length;
            nz /= length;
        }
    }
    std::array<float, 3> sum = {materialAmbient[0] * sceneAmbient[0],
                                materialAmbient[1] * sceneAmbient[1],
                                materialAmbient[2] * sceneAmbient[2]};
    for (const Light &light : s.lights) {
        if (!light.enabled) continue;
        float lx = light.position[0], ly = light.position[1], lz = light.position[2];
        if (light.position[3] != 0.0f) {
            lx = lx / light.position[3] - eye[0] / eye[3];
            ly = ly / light.position[3] - eye[1] / eye[3];
            lz = lz / light.position[3] - eye[2] / eye[3];
        }
        const float length = std::sqrt(lx * lx + ly * ly + lz * lz);
        const float facing = length > 0.0f ? (nx * lx + ny * ly + nz * lz) / length : 0.0f;
        const float diffuse = facing > 0.0f ? facing : 0.0f;
        for (int k = 0; k < 3; ++k) {
            const auto i = static_cast<std::size_t>(k);
            sum[i] += light.ambient[i] * materialAmbient[i] +
                      diffuse * light.diffuse[i] * materialDiffuse[i];
        }
    }
    v.r = sum[0] < 1.0f ? sum[0] : 1.0f;
    v.g = sum[1] < 1.0f ? sum[1] : 1.0f;
    v.b = sum[2] < 1.0f ? sum[2] : 1.0f;
    v.a = materialDiffuse[3];
}

Vertex MakeVertex(GlState &s, float x, float y, float z) {
    const Matrix &mv = Top(s, modelview);
    const Matrix &p = Top(s, projection);
    std::array<float, 4> eye{};
    for (int row = 0; row < 4; ++row)
        eye[static_cast<std::size_t>(row)] =
            mv[row] * x + mv[4 + row] * y + mv[8 + row] * z + mv[12 + row];
    Vertex v{};
    v.x = p[0] * eye[0] + p[4] * eye[1] + p[8] * eye[2] + p[12] * eye[3];
    v.y = p[1] * eye[0] + p[5] * eye[1] + p[9] * eye[2] + p[13] * eye[3];
    v.z = p[2] * eye[0] + p[6] * eye[1] + p[10] * eye[2] + p[14] * eye[3];
    v.w = p[3] * eye[0] + p[7] * eye[1] + p[11] * eye[2] + p[15] * eye[3];
    if (s.lighting) {
        LightVertex(s, eye, v);
    } else {
        v.r = s.colour[0];
        v.g = s.colour[1];
        v.b = s.colour[2];
        v.a = s.colour[3];
    }
    return v;
}

// A window coordinate on the buffer: 'size' window pixels span 'to' device pixels.
int OnBuffer(int v, int size, int to) {
    return static_cast<int>(std::lround(static_cast<double>(v) * to / size));
}

// The program's viewport (the whole window until it sets one) on the buffer.
void ApplyViewport(GlState &s) {
    s.viewportStale = false;
    if (s.clientWidth <= 0 || s.clientHeight <= 0) {
        s.deviceViewport = s.viewport;
    } else {
        const std::array<int, 4> v =
            s.viewportSet ? s.viewport : std::array<int, 4>{0, 0, s.clientWidth, s.clientHeight};
        const int left = OnBuffer(v[0], s.clientWidth, s.bufferWidth);
        const int bottom = OnBuffer(v[1], s.clientHeight, s.bufferHeight);
        s.deviceViewport = {left, bottom,
                            OnBuffer(v[0] + v[2], s.clientWidth, s.bufferWidth) - left,
                            OnBuffer(v[1] + v[3], s.clientHeight, s.bufferHeight) - bottom};
    }
    const auto &d = s.deviceViewport;
    emscripten_glViewport(d[0], d[1], d[2], d[3]);
}

void SetEnabled(GLenum capability, bool on) {
    if (on) {
        emscripten_glEnable(capability);
    } else {
        emscripten_glDisable(capability);
    }
}

// A context that came back has WebGL's defaults: what the program set is given to it again.
// The objects are made at the next drawing.
void GiveStateAgain(GlState &s) {
    s.restored = false;
    const auto &c = s.clearColour;
    emscripten_glClearColor(c[0], c[1], c[2], c[3]);
    emscripten_glClearDepthf(s.clearDepth);
    emscripten_glDepthFunc(s.depthFunction);
    SetEnabled(GL_BLEND, s.blend);
    SetEnabled(GL_DEPTH_TEST, s.depthTest);
    ApplyViewport(s);
}

Vertex Between(const Vertex &a, const Vertex &b, float t) {
    Vertex v{};
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.z = a.z + (b.z - a.z) * t;
    v.w = a.w + (b.w - a.w) * t;
    v.r = a.r + (b.r - a.r) * t;
    v.g = a.g + (b.g - a.g) * t;
    v.b = a.b + (b.b - a.b) * t;
    v.a = a.a + (b.a - a.a) * t;
    return v;
}

// A line. NOTE: WebGL mostly draws lines one device pixel wide whatever glLineWidth asks, so on
// a buffer larger than the window a line is a quad as wide as one of the window's pixels across
// its direction on the screen, clipped first to the near plane, where its ends' division by w
// would fail.
void EmitLine(const GlState &s, Vertex a, Vertex b) {
    if (s.lineWidth <= 1.0f) {
        Vertex *out = Reserve(GL_LINES, 2);
        out[0] = a;
        out[1] = b;
        return;
    }
    const float nearA = a.z + a.w, nearB = b.z + b.w;
    if (nearA < 0.0f && nearB < 0.0f) return;
    if (nearA < 0.0f) a = Between(a, b, nearA / (nearA - nearB));
    if (nearB < 0.0f) b = Between(b, a, nearB / (nearB - nearA));
    if (a.w <= 0.0f || b.w <= 0.0f) return;
    // The line's direction in device pixels, and half its width across it in clip space.
    const float halfWidth = 0.5f * static_cast<float>(s.deviceViewport[2]),
                halfHeight = 0.5f * static_cast<float>(s.deviceViewport[3]);
    const float dx = (b.x / b.w - a.x / a.w) * halfWidth, dy = (b.y / b.w - a.y / a.w) * halfHeight;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f || halfWidth <= 0.0f || halfHeight <= 0.0f) return;
    const float across = 0.5f * s.lineWidth / length;
    const float ox = -dy * across / halfWidth, oy = dx * across / halfHeight;
    Vertex corners[4] = {a, a, b, b};
    const float sides[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    for (int k = 0; k < 4; ++k) {
        corners[k].x += sides[k] * ox * corners[k].w;
        corners[k].y += sides[k] * oy * corners[k].w;
    }
    Vertex *out = Reserve(webglTriangles, 6);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k)
        out[k] = corners[order[k]];
}

void EmitQuad(const GlState &s) {
    const auto &c = s.corners;
    if (s.polygonMode == GL_LINE) {
        // The quad's own edges; the diagonal of its split is not drawn.
        for (std::size_t k = 0; k < 4; ++k)
            EmitLine(s, c[k], c[(k + 1) % 4]);
        return;
    }
    // NOTE: split as Mesa splits it, 0-1-2 then 0-2-3; the other diagonal shades differently.
    Vertex *out = Reserve(webglTriangles, 6);
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    out[3] = c[0];
    out[4] = c[2];
    out[5] = c[3];
}

Light *LightOf(GLenum light) {
    if (!current || light < GL_LIGHT0 || light > GL_LIGHT7) return nullptr;
    return &current->lights[light - GL_LIGHT0];
}

void SetCapability(GLenum capability, bool on) {
    if (!current) return;
    if (Light *light = LightOf(capability)) {
        light->enabled = on;
        return;
    }
    switch (capability) {
    case GL_LIGHTING: current->lighting = on; break;
    case GL_NORMALIZE: current->normalize = on; break;
    case GL_BLEND:
        ++(on ? counting.blendOns : counting.blendOffs);
        current->blend = on;
        // Under the default function (GL_ONE, GL_ZERO) blending writes the source as it is,
        // so the batch need not be split for it.
        SetEnabled(capability, on);
        break;
    case GL_DEPTH_TEST:
        Flush();
        current->depthTest = on;
        SetEnabled(capability, on);
        break;
    default: break;
    }
}

} // namespace

int CreateGlState() {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].used) continue;
        states[i] = GlState{};
        GlState &s = states[i];
        s.used = true;
        s.stacks[modelview][0] = identity;
        s.stacks[projection][0] = identity;
        // Light 0 is white by default; the others are dark.
        s.lights[0].diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        return static_cast<int>(i);
    }
    return -1;
}

void MakeGlStateCurrent(int state) {
    Flush();
    current = (state >= 0 && state < maxGlStates && states[static_cast<std::size_t>(state)].used)
                  ? &states[static_cast<std::size_t>(state)]
                  : nullptr;
    if (current && current->restored) {
        GiveStateAgain(*current);
    } else if (current && current->viewportStale) {
        ApplyViewport(*current);
    }
}

void SetGlBuffer(int state, int clientWidth, int clientHeight, int bufferWidth, int bufferHeight) {
    if (state < 0 || state >= maxGlStates || clientWidth <= 0 || clientHeight <= 0 ||
        bufferWidth <= 0 || bufferHeight <= 0)
        return;
    GlState &s = states[static_cast<std::size_t>(state)];
    if (!s.used || (s.clientWidth == clientWidth && s.clientHeight == clientHeight &&
                    s.bufferWidth == bufferWidth && s.bufferHeight == bufferHeight))
        return;
    if (current == &s) Flush();
    s.clientWidth = clientWidth;
    s.clientHeight = clientHeight;
    s.bufferWidth = bufferWidth;
    s.bufferHeight = bufferHeight;
    s.lineWidth = 0.5f * (static_cast<float>(bufferWidth) / static_cast<float>(clientWidth) +
                          static_cast<float>(bufferHeight) / static_cast<float>(clientHeight));
    if (current == &s) {
        ApplyViewport(s);
    } else {
        s.viewportStale = true;
    }
}

void RestoreGlState(int state) {
    if (state < 0 || state >= maxGlStates) return;
    GlState &s = states[static_cast<std::size_t>(state)];
    if (!s.used) return;
    ForgetWebGlNames(s.program, s.vertex, s.fragment, s.buffer);
    s.program = s.vertex = s.fragment = s.buffer = 0;
    s.objectsMade = false;
    if (current == &s) {
        GiveStateAgain(s);
    } else {
        s.restored = true;
    }
}

void DeleteGlState(int state) {
    if (state < 0 || state >= maxGlStates) return;
    GlState &s = states[static_cast<std::size_t>(state)];
    if (current == &s) {
        // The batch belongs to the context going away: dropped, not drawn.
        batchCount = 0;
        current = nullptr;
    }
    s = GlState{};
}

void FlushGl() {
    Flush();
}

GlFrameCounts GlCounts() {
    GlFrameCounts counts = finished;
    counts.frames = counting.frames;
    return counts;
}

extern "C" {

void glBegin(GLenum mode) {
    if (!current || current->inside) return;
    current->inside = true;
    current->primitive = mode;
    current->pending = 0;
}

void glEnd() {
    if (!current) return;
    current->inside = false;
    current->pending = 0;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (!current || !current->inside) return;
    GlState &s = *current;
    s.corners[static_cast<std::size_t>(s.pending)] = MakeVertex(s, x, y, z);
    ++s.pending;
    if (s.primitive == GL_QUADS && s.pending == 4) {
        ++counting.quads;
        EmitQuad(s);
        s.pending = 0;
    } else if (s.primitive == GL_LINES && s.pending == 2) {
        ++counting.lines;
        EmitLine(s, s.corners[0], s.corners[1]);
        s.pending = 0;
    } else if (s.primitive != GL_QUADS && s.primitive != GL_LINES) {
        s.pending = 0; // a primitive the subset does not draw
    }
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    if (!current) return;
    current->normal = {x, y, z};
    ++counting.normals;
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (current) current->colour = {red, green, blue, alpha};
}

void glPolygonMode(GLenum, GLenum mode) {
    if (current && (mode == GL_LINE || mode == GL_FILL)) current->polygonMode = mode;
}

void glEnable(GLenum capability) {
    SetCapability(capability, true);
}

void glDisable(GLenum capability) {
    SetCapability(capability, false);
}

void glLightfv(GLenum lightName, GLenum name, const GLfloat *values) {
    Light *light = LightOf(lightName);
    if (!light || !values) return;
    switch (name) {
    case GL_AMBIENT: light->ambient = {values[0], values[1], values[2], values[3]}; break;
    case GL_DIFFUSE: light->diffuse = {values[0], values[1], values[2], values[3]}; break;
    case GL_POSITION: {
        // Carried into eye coordinates by the modelview matrix of the moment, as OpenGL does.
        const Matrix &m = Top(*current, modelview);
        for (int row = 0; row < 4; ++row)
            light->position[static_cast<std::size_t>(row)] =
                m[row] * values[0] + m[4 + row] * values[1] + m[8 + row] * values[2] +
                m[12 + row] * values[3];
        break;
    }
    default: break;
    }
}

void glShadeModel(GLenum) {}

void glHint(GLenum, GLenum) {}

void glClear(GLbitfield mask) {
    if (!current) return;
    Flush();
    if (mask & GL_COLOR_BUFFER_BIT) {
        finished = counting;
        finished.wireframe = current->polygonMode == GL_LINE;
        counting = GlFrameCounts{};
        counting.frames = finished.frames + 1;
    }
    emscripten_glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (!current) return;
    current->clearColour = {red, green, blue, alpha};
    emscripten_glClearColor(red, green, blue, alpha);
}

void glClearDepth(GLclampd depth) {
    if (!current) return;
    current->clearDepth = static_cast<float>(depth);
    emscripten_glClearDepthf(current->clearDepth);
}

void glDepthFunc(GLenum function) {
    if (!current) return;
    Flush();
    current->depthFunction = function;
    emscripten_glDepthFunc(function);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!current) return;
    Flush();
    current->viewport = {x, y, width, height};
    current->viewportSet = true;
    ApplyViewport(*current);
}

void glMatrixMode(GLenum mode) {
    if (current && (mode == GL_MODELVIEW || mode == GL_PROJECTION))
        current->mode = mode == GL_MODELVIEW ? modelview : projection;
}

void glLoadIdentity() {
    if (!current) return;
    Top(*current, current->mode) = identity;
    if (current->mode == modelview) current->normalMatrixValid = false;
}

void glPushMatrix() {
    if (!current || current->top[current->mode] + 1 >= stackDepth) return;
    const Matrix copy = Top(*current, current->mode);
    ++current->top[current->mode];
    Top(*current, current->mode) = copy;
}

void glPopMatrix() {
    if (!current || current->top[current->mode] == 0) return;
    --current->top[current->mode];
    if (current->mode == modelview) current->normalMatrixValid = false;
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) return;
    x /= length;
    y /= length;
    z /= length;
    const float radians = angle * 3.14159265358979323846f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians), k = 1.0f - c;
    const Matrix m = {x * x * k + c,
                      y * x * k + z * s,
                      x * z * k - y * s,
                      0.0f,
                      x * y * k - z * s,
                      y * y * k + c,
                      y * z * k + x * s,
                      0.0f,
                      x * z * k + y * s,
                      y * z * k - x * s,
                      z * z * k + c,
                      0.0f,
                      0.0f,
                      0.0f,
                      0.0f,
                      1.0f};
    MultiplyCurrent(m);
}

void glMultMatrixd(const GLdouble *matrix) {
    Matrix m{};
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<float>(matrix[i]);
    MultiplyCurrent(m);
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  GLvoid *pixels) {
    if (!current || format != GL_RGBA || type != GL_UNSIGNED_BYTE || !pixels) return;
    Flush();
    const GlState &s = *current;
    if (s.clientWidth <= 0 ||
        (s.bufferWidth == s.clientWidth && s.bufferHeight == s.clientHeight) ||
        s.bufferWidth > widestBuffer) {
        emscripten_glReadPixels(x, y, width, height, format, type, pixels);
        return;
    }
    // The window's pixels on a buffer of another size: each the buffer's pixel under its centre.
    auto *out = static_cast<unsigned char *>(pixels);
    const auto Under = [](int v, int size, int to) {
        return static_cast<int>(std::floor((static_cast<double>(v) + 0.5) * to / size));
    };
    for (int row = 0; row < height; ++row) {
        emscripten_glReadPixels(0, Under(y + row, s.clientHeight, s.bufferHeight), s.bufferWidth, 1,
                                format, type, bufferRow.data());
        for (int column = 0; column < width; ++column) {
            const int from = Under(x + column, s.clientWidth, s.bufferWidth);
            const bool inside = from >= 0 && from < s.bufferWidth;
            for (int c = 0; c < 4; ++c)
                *out++ = inside ? bufferRow[static_cast<std::size_t>(4 * from + c)] : 0;
        }
    }
}

void glFinish() {
    Flush();
    emscripten_glFinish();
}

} // extern "C"
