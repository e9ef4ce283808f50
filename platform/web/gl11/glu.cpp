// The two GLU routines the renderer calls, over the GL subset's own glMultMatrixd: the
// matrices of OpenGL's GLU, worked out in double precision.
#include "GL/glu.h"
#include "GL/gl.h"

#include <cmath>

extern "C" {

// The result multiplies the current matrix, so the caller selects the matrix and resets it first.
// fovy is the full vertical angle in degrees: 90 gives a cotangent of 1.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double radians = fovy / 2.0 * 3.14159265358979323846 / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(radians);
    // These would divide by zero; the current matrix is left as it was.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return;
    const double cotangent = std::cos(radians) / sine;
    // Column by column: the -1.0 makes w the distance ahead of the eye. With zNear 1 and zFar 3, z
    // = -1 ends at depth -1 and z = -3 at 1.
    const GLdouble m[16] = {cotangent / aspect,
                            0.0,
                            0.0,
                            0.0,
                            0.0,
                            cotangent,
                            0.0,
                            0.0,
                            0.0,
                            0.0,
                            -(zFar + zNear) / depth,
                            -1.0,
                            0.0,
                            0.0,
                            -2.0 * zNear * zFar / depth,
                            0.0};
    glMultMatrixd(m);
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    double f[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    const double fLength = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // Eye and center coincide, so there is no direction to normalise.
    if (fLength == 0.0) return;
    for (double &v : f)
        v /= fLength;
    // side = forward x up, then up = side x forward.
    double s[3] = {f[1] * upZ - f[2] * upY, f[2] * upX - f[0] * upZ, f[0] * upY - f[1] * upX};
    const double sLength = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // An up vector that is zero or parallel to the view gives no side.
    if (sLength == 0.0) return;
    for (double &v : s)
        v /= sLength;
    // Already of unit length, since side and forward are perpendicular unit vectors.
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                         s[0] * f[1] - s[1] * f[0]};
    // Side, up and negated forward are the matrix's rows, so the view runs down -z.
    const GLdouble rotation[16] = {s[0], u[0], -f[0], 0.0, s[1], u[1], -f[1], 0.0,
                                   s[2], u[2], -f[2], 0.0, 0.0,  0.0,  0.0,   1.0};
    glMultMatrixd(rotation);
    const GLdouble translation[16] = {1.0, 0.0, 0.0, 0.0, 0.0,   1.0,   0.0,   0.0,
                                      0.0, 0.0, 1.0, 0.0, -eyeX, -eyeY, -eyeZ, 1.0};
    // Multiplied last, so it acts on vertices first: the eye moves to the origin before the
    // rotation.
    glMultMatrixd(translation);
}

} // extern "C"
