// The renderer's GL calls that a platform's layer may map, each through one routine here:
// the viewport (and, for the tests, the read-back of the window's pixels). A layer that draws
// a window's picture at another size than the window's (an emulated display mode, drawn at the
// output's own pixels) sets the mapping while it runs; until then, and for every other window,
// each routine is the driver's own call with the same arguments.
#pragma once

// On the web, the GL 1.1 subset's own headers (platform/web/gl11/include/GL/).
#include <GL/gl.h>

// The platform's mapping of the viewport, or null for the driver's glViewport.
using ViewportMapping = void (*)(GLint x, GLint y, GLsizei width, GLsizei height);
extern ViewportMapping viewportMapping;
// The platform's mapping of the read-back of the window's pixels, or null for the driver's
// glReadPixels.
using ReadPixelsMapping = void (*)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                   GLenum type, GLvoid *pixels);
extern ReadPixelsMapping readPixelsMapping;

// glViewport as the program means it, in its window's pixels.
void MappedViewport(GLint x, GLint y, GLsizei width, GLsizei height);
// glReadPixels of the program's window, in its pixels.
void MappedReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      GLvoid *pixels);
