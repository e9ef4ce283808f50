// The two GLU routines the renderer uses, our own, over the GL subset (GL/gl.h): they multiply
// the current matrix as GLU's do.
#pragma once

#include "gl.h"

extern "C" {

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ);

} // extern "C"
