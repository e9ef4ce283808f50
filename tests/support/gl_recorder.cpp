/*
 * Logs GL and GLU calls in the order they are made, while each still takes effect. Every wrapper
 * hands its arguments to Record and then passes them on unchanged to the library's function.
 * Whether an entry is kept depends on glRecording, which the code using the recorder switches, as
 * it also empties glCalls between measurements. Both are plain globals without a lock, so recorded
 * calls must come from one thread at a time.
 */
#include "gl_recorder.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <initializer_list>

// Only ever grows here: a second recording is appended to the first unless the caller clears it.
std::vector<GlCall> glCalls;
// While false, calls are forwarded without a trace; turning it off keeps what was already logged.
bool glRecording = false;

// Returns copies in call order, so the result outlives a later clearing of glCalls; empty if the
// operation was not recorded.
std::vector<GlCall> CallsOf(Gl op) {
    std::vector<GlCall> out;
    for (const auto &call : glCalls) {
        if (call.op == op) out.push_back(call);
    }
    return out;
}

namespace {
// Takes at most nine arguments, the size of GlCall's array, as the index is not checked. Slots not
// given stay 0 and the count is not kept: glEnd leaves nine zeros, glRotatef(90, 0, 1, 0) leaves
// 90, 0, 1, 0 and five zeros.
void Record(Gl op, std::initializer_list<double> args) {
    if (!glRecording) return;
    GlCall call;
    call.op = op;
    int i = 0;
    for (double v : args)
        call.a[i++] = v;
    glCalls.push_back(call);
}
} // namespace

extern "C" {
// NOTE: __real_X resolves to the library's X and every call of X in the linked objects to
// __wrap_X; this is the linker's --wrap, so the renderer itself is not touched.
void __real_glBegin(GLenum);
void __real_glEnd();
void __real_glVertex3f(GLfloat, GLfloat, GLfloat);
void __real_glNormal3f(GLfloat, GLfloat, GLfloat);
void __real_glColor4f(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glRotatef(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glEnable(GLenum);
void __real_glDisable(GLenum);
void __real_glClear(GLbitfield);
void __real_glPushMatrix();
void __real_glPopMatrix();
void __real_glLoadIdentity();
void __real_gluLookAt(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
                      GLdouble, GLdouble);
void __real_glViewport(GLint, GLint, GLsizei, GLsizei);
void __real_glMatrixMode(GLenum);
void __real_gluPerspective(GLdouble, GLdouble, GLdouble, GLdouble);
void __real_glLightfv(GLenum, GLenum, const GLfloat *);
void __real_glShadeModel(GLenum);
void __real_glClearColor(GLclampf, GLclampf, GLclampf, GLclampf);
void __real_glClearDepth(GLclampd);
void __real_glDepthFunc(GLenum);
void __real_glHint(GLenum, GLenum);
void __real_glPolygonMode(GLenum, GLenum);

void __wrap_glBegin(GLenum m) {
    // The cast is required: braces refuse an implicit integer to double conversion. A 32-bit enum
    // is held exactly, so it can be compared with ==.
    Record(Gl::Begin, {double(m)});
    __real_glBegin(m);
}
void __wrap_glEnd() {
    Record(Gl::End, {});
    __real_glEnd();
}
void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    // Floats widen to double without rounding, so a coordinate of 0.1f is logged as about
    // 0.1000000015 and does not equal the double 0.1.
    Record(Gl::Vertex3f, {x, y, z});
    __real_glVertex3f(x, y, z);
}
void __wrap_glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    Record(Gl::Normal3f, {x, y, z});
    __real_glNormal3f(x, y, z);
}
void __wrap_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Record(Gl::Color4f, {r, g, b, a});
    __real_glColor4f(r, g, b, a);
}
void __wrap_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    Record(Gl::Rotatef, {angle, x, y, z});
    __real_glRotatef(angle, x, y, z);
}
void __wrap_glEnable(GLenum cap) {
    Record(Gl::Enable, {double(cap)});
    __real_glEnable(cap);
}
void __wrap_glDisable(GLenum cap) {
    Record(Gl::Disable, {double(cap)});
    __real_glDisable(cap);
}
void __wrap_glClear(GLbitfield mask) {
    Record(Gl::Clear, {double(mask)});
    __real_glClear(mask);
}
void __wrap_glPushMatrix() {
    Record(Gl::PushMatrix, {});
    __real_glPushMatrix();
}
void __wrap_glPopMatrix() {
    Record(Gl::PopMatrix, {});
    __real_glPopMatrix();
}
void __wrap_glLoadIdentity() {
    Record(Gl::LoadIdentity, {});
    __real_glLoadIdentity();
}
void __wrap_gluLookAt(GLdouble a, GLdouble b, GLdouble c, GLdouble d, GLdouble e, GLdouble f,
                      GLdouble g, GLdouble h, GLdouble i) {
    // Fills all nine slots: the eye in 0 to 2, the point looked at in 3 to 5, the up vector in 6
    // to 8.
    Record(Gl::LookAt, {a, b, c, d, e, f, g, h, i});
    __real_gluLookAt(a, b, c, d, e, f, g, h, i);
}
void __wrap_glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    Record(Gl::Viewport, {double(x), double(y), double(w), double(h)});
    __real_glViewport(x, y, w, h);
}
void __wrap_glMatrixMode(GLenum m) {
    Record(Gl::MatrixMode, {double(m)});
    __real_glMatrixMode(m);
}
void __wrap_gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    Record(Gl::Perspective, {fovy, aspect, zNear, zFar});
    __real_gluPerspective(fovy, aspect, zNear, zFar);
}
void __wrap_glLightfv(GLenum light, GLenum name, const GLfloat *v) {
    // Reads four values whatever the parameter name, so v must point to at least four floats. They
    // are copied to slots 2 to 5, which lets the caller reuse its array afterwards.
    Record(Gl::Lightfv, {double(light), double(name), v[0], v[1], v[2], v[3]});
    __real_glLightfv(light, name, v);
}
void __wrap_glShadeModel(GLenum m) {
    Record(Gl::ShadeModel, {double(m)});
    __real_glShadeModel(m);
}
void __wrap_glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Record(Gl::ClearColor, {r, g, b, a});
    __real_glClearColor(r, g, b, a);
}
void __wrap_glClearDepth(GLclampd d) {
    Record(Gl::ClearDepth, {d});
    __real_glClearDepth(d);
}
void __wrap_glDepthFunc(GLenum f) {
    Record(Gl::DepthFunc, {double(f)});
    __real_glDepthFunc(f);
}
void __wrap_glHint(GLenum t, GLenum m) {
    Record(Gl::Hint, {double(t), double(m)});
    __real_glHint(t, m);
}
void __wrap_glPolygonMode(GLenum f, GLenum m) {
    Record(Gl::PolygonMode, {double(f), double(m)});
    __real_glPolygonMode(f, m);
}
}
