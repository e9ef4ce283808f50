// The renderer's mapped GL calls (gl_mapping.h): the platform's mapping where it has set one,
// else the driver's call.
#include "gl_mapping.h"

ViewportMapping viewportMapping = nullptr;
ReadPixelsMapping readPixelsMapping = nullptr;

void MappedViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (viewportMapping) {
        viewportMapping(x, y, width, height);
        return;
    }
    glViewport(x, y, width, height);
}

void MappedReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      GLvoid *pixels) {
    if (readPixelsMapping) {
        readPixelsMapping(x, y, width, height, format, type, pixels);
        return;
    }
    glReadPixels(x, y, width, height, format, type, pixels);
}
