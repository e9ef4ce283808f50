// The OpenGL 1.1 subset of the web build, drawn with WebGL (gl11/gl.cpp): exactly the entry
// points and enums the renderer and the main loop's F3 to F6 use, under their OpenGL names, so
// that they compile unchanged. What it honours, and what it ignores:
//   glBegin/glEnd        GL_QUADS (each split 0-1-2, 0-2-3, as Mesa splits it) and GL_LINES;
//                        the current normal and colour carry between vertices and blocks.
//   glPolygonMode        GL_FILL, and GL_LINE as the four edges of each quad; one mode for
//                        both faces, whatever face is named.
//   glEnable/glDisable   GL_LIGHTING, GL_LIGHT0 to GL_LIGHT7, GL_NORMALIZE, GL_BLEND,
//                        GL_DEPTH_TEST; anything else is ignored.
//   lighting             GL 1.1's, per vertex, on the CPU: the default material and light model,
//                        each enabled light's ambient, diffuse and position (positional or
//                        directional), no attenuation, no spot; the specular term is 0, as the
//                        default material has no specular colour.
//   glShadeModel, glHint ignored: shading is always smooth, and perspective is always correct.
//   glClear, glClearColor, glClearDepth, glDepthFunc and blending with the default
//                        function: WebGL's own.
//   glViewport           in the window's pixels, mapped onto the canvas's buffer, which follows
//                        the device pixels of the picture (gl11.h: SetGlBuffer); lines are
//                        as thick as one of the window's pixels (quads on a larger buffer).
//   matrices             GL_MODELVIEW and GL_PROJECTION stacks 32 deep, glLoadIdentity,
//                        glRotatef, glPushMatrix/glPopMatrix; gluPerspective and gluLookAt of
//                        our own (GL/glu.h).
//   glReadPixels         GL_RGBA and GL_UNSIGNED_BYTE only, for the tests: the window's pixels,
//                        each the buffer's pixel under its centre.
// Vertices are transformed and lit as they come, batched, and drawn at a change of primitive,
// of WebGL state, and at glClear, glReadPixels and the buffer swap. Each context (wgl) has a
// state of its own, as in OpenGL: a new context starts from the defaults.
#pragma once

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;
using GLvoid = void;

inline constexpr GLenum GL_LINES = 0x0001, GL_QUADS = 0x0007;
inline constexpr GLenum GL_NEVER = 0x0200, GL_LESS = 0x0201, GL_EQUAL = 0x0202, GL_LEQUAL = 0x0203,
                        GL_GREATER = 0x0204, GL_NOTEQUAL = 0x0205, GL_GEQUAL = 0x0206,
                        GL_ALWAYS = 0x0207;
inline constexpr GLenum GL_FRONT = 0x0404, GL_BACK = 0x0405, GL_FRONT_AND_BACK = 0x0408;
inline constexpr GLenum GL_LIGHTING = 0x0B50, GL_DEPTH_TEST = 0x0B71, GL_NORMALIZE = 0x0BA1,
                        GL_BLEND = 0x0BE2, GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
inline constexpr GLenum GL_DONT_CARE = 0x1100, GL_FASTEST = 0x1101, GL_NICEST = 0x1102;
inline constexpr GLenum GL_AMBIENT = 0x1200, GL_DIFFUSE = 0x1201, GL_SPECULAR = 0x1202,
                        GL_POSITION = 0x1203;
inline constexpr GLenum GL_UNSIGNED_BYTE = 0x1401, GL_RGBA = 0x1908;
inline constexpr GLenum GL_MODELVIEW = 0x1700, GL_PROJECTION = 0x1701;
inline constexpr GLenum GL_LINE = 0x1B01, GL_FILL = 0x1B02;
inline constexpr GLenum GL_FLAT = 0x1D00, GL_SMOOTH = 0x1D01;
inline constexpr GLenum GL_LIGHT0 = 0x4000, GL_LIGHT1 = 0x4001, GL_LIGHT7 = 0x4007;
inline constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100, GL_COLOR_BUFFER_BIT = 0x00004000;

extern "C" {

void glBegin(GLenum mode);
void glEnd();
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glNormal3f(GLfloat x, GLfloat y, GLfloat z);
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glPolygonMode(GLenum face, GLenum mode);

void glEnable(GLenum capability);
void glDisable(GLenum capability);
void glLightfv(GLenum light, GLenum name, const GLfloat *values);
void glShadeModel(GLenum mode);
void glHint(GLenum target, GLenum mode);

void glClear(GLbitfield mask);
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void glClearDepth(GLclampd depth);
void glDepthFunc(GLenum function);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);

void glMatrixMode(GLenum mode);
void glLoadIdentity();
void glPushMatrix();
void glPopMatrix();
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void glMultMatrixd(const GLdouble *matrix);

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  GLvoid *pixels);
void glFinish();

} // extern "C"
