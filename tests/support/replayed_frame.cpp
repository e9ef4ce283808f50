/*
 * Takes one frame's geometry out of the surface model into flat arrays, then draws it from those
 * arrays with plain OpenGL commands. PrepareReplayedFrame needs a current context, because it
 * reads the normals back from OpenGL's state. ReplayFrame walks the arrays in the order they were
 * filled, so the two loops must agree on cell order and on floats per cell.
 */
#include "replayed_frame.h"

#include "render.h"
#include "surface.h"

#include <GL/gl.h>
#include <GL/glu.h>

ReplayedFrame PrepareReplayedFrame() {
    ReplayedFrame f;
    // smoothNormals wins over faceNormals; with both off no normals are gathered.
    f.normalsPerCell = smoothNormals ? 4 : (faceNormals ? 1 : 0);
    // Put back after the second exchange below, so that surfaceHeights ends with the values it had
    // on entry.
    const HeightGrid saved = surfaceHeights;
    ExchangeHeightGrids(); // what RenderFrame draws
    if (f.normalsPerCell) ComputeCornerNormals();
    // Read the normals back through a frame's worth of cells, as the renderer sends them.
    GLfloat current[4] = {};
    for (int c = 0; c < 99; ++c) {
        for (int r = 0; r < 99; ++r) {
            const int corners[4] = {cornerAtPoint, cornerAtNextColumn, cornerAtNextRowColumn,
                                    cornerAtNextRow};
            // With one normal per cell only corners[0] is used.
            for (int k = 0; k < f.normalsPerCell; ++k) {
                SetCornerNormal(r, c, corners[k]);
                glGetFloatv(GL_CURRENT_NORMAL, current);
                f.normals.insert(f.normals.end(), {current[0], current[1], current[2]});
            }
            const auto &s = surfaceHeights;
            const float x = static_cast<float>(r - 50), z = static_cast<float>(c - 50);
            // Twelve floats a cell, corners in the same order as in corners above, so that each
            // normal meets its own vertex.
            f.vertices.insert(f.vertices.end(), {x, s[r][c], z, x, s[r][c + 1], z + 1, x + 1,
                                                 s[r + 1][c + 1], z + 1, x + 1, s[r + 1][c], z});
        }
    }
    for (int c = 0; c < 99; ++c) {
        for (int r = 0; r < 99; ++r) {
            // Only heights above zero count as drops. One of height 20 at r 60, c 50 is stored as
            // (10, 20, 0).
            if (dropHeights[r][c] > 0.0f)
                f.drops.insert(f.drops.end(), {float(r - 50), dropHeights[r][c], float(c - 50)});
        }
    }
    ExchangeHeightGrids();
    surfaceHeights = saved;
    // Fixed here, so every replay uses the same angle even if frameCount moves on.
    f.angle = static_cast<float>(SwingAngle(frameCount));
    return f;
}

void ReplayFrame(const ReplayedFrame &f) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(100.0, 55.0, 100.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glRotatef(f.angle, 0.0f, 1.0f, 0.0f);
    const float *n = f.normals.data();
    const float *v = f.vertices.data();
    const int perCell = f.normalsPerCell;
    // v moves 12 floats per cell, while n moves 3 per normal sent: 12, 3 or 0 a cell.
    for (int cell = 0; cell < 99 * 99; ++cell, v += 12) {
        glBegin(GL_QUADS);
        for (int corner = 0; corner < 4; ++corner) {
            // A normal before each corner, or one for the whole cell before its first.
            if (corner < perCell) {
                glNormal3f(n[0], n[1], n[2]);
                n += 3;
            }
            glVertex3f(v[3 * corner], v[3 * corner + 1], v[3 * corner + 2]);
        }
        glEnd();
    }
    for (size_t i = 0; i < f.drops.size(); i += 3) {
        // Switched for each drop, not once around the loop, so the number of state changes grows
        // with the drops. With no drops, blending and lighting stay as they were.
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        glColor4f(dropColour[0], dropColour[1], dropColour[2], dropColour[3]);
        glVertex3f(f.drops[i], f.drops[i + 1], f.drops[i + 2]);
        glVertex3f(f.drops[i], f.drops[i + 1] - 5.0f, f.drops[i + 2]);
        glEnd();
        glEnable(GL_BLEND);
        glEnable(GL_LIGHTING);
    }
    glPopMatrix();
}
