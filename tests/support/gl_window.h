// A real OpenGL context for the drawing tests and the frame benchmark: an SDL window on the X
// server named by DISPLAY, double-buffered RGBA with a depth buffer, as the program asks for.
#pragma once

// Opens the window with a current context; false (with the reason on stderr) if it cannot.
bool OpenTestContext(int width, int height);
// Shows the back buffer.
void SwapTestContext();
// Releases the context without deleting it, so GL calls have no current context.
void ReleaseTestContext();
// Makes the context current again.
void RestoreTestContext();
// Deletes the context and the window.
void CloseTestContext();
