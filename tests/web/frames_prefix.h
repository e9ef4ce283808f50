// The frames build of the shell: its three sources compiled with this header in front of them.
// The start question is answered No by itself, and each buffer swap first hands the frame to
// frames.cpp, which keeps the frames the comparison asks for and sets the drawing mode of the
// next; after the last it asks the program to quit. Its window and viewport may be given
// another size (frames.cpp).
#pragma once

#include "win32.h"

int WINAPI FramesMessageBoxA(HWND owner, const char *text, const char *caption, UINT style);
BOOL WINAPI FramesSwapBuffers(HDC deviceContext);
HWND FramesCreateWindowExA(DWORD exStyle, const char *className, const char *title, DWORD style,
                           int x, int y, int width, int height, HWND parent, HMENU menu,
                           HINSTANCE instance, void *parameter);
void FramesResizeView(int width, int height);

// On Windows its layer routes two of these already (windows_layer.h): these call the layer's.
#undef SwapBuffers
#undef CreateWindowExA
#define MessageBoxA FramesMessageBoxA
#define SwapBuffers FramesSwapBuffers
#define CreateWindowExA FramesCreateWindowExA
#define ResizeView FramesResizeView
