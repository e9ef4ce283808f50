/*
 * Holds one SDL window and its GL context in two file-level variables that all the functions
 * share. OpenTestContext must succeed before the others are used, and CloseTestContext comes last.
 */
#include "gl_window.h"

#include <SDL.h>
#include <cstdio>

namespace {
SDL_Window *testWindow = nullptr;
SDL_GLContext testContext = nullptr;
} // namespace

bool OpenTestContext(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_InitSubSystem failed: %s\n", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    testWindow = SDL_CreateWindow("rainfield test", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (!testWindow) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        return false;
    }
    testContext = SDL_GL_CreateContext(testWindow);
    if (!testContext) {
        std::fprintf(stderr, "SDL_GL_CreateContext failed: %s\n", SDL_GetError());
        return false;
    }
    // Interval 0 asks for swaps that do not wait for the screen's refresh, which would otherwise
    // cap a measured frame rate.
    SDL_GL_SetSwapInterval(0);
    return true;
}

void SwapTestContext() {
    SDL_GL_SwapWindow(testWindow);
}

void ReleaseTestContext() {
    // testContext keeps its value, so RestoreTestContext can bind it again.
    SDL_GL_MakeCurrent(testWindow, nullptr);
}

void RestoreTestContext() {
    SDL_GL_MakeCurrent(testWindow, testContext);
}

void CloseTestContext() {
    // The null checks let this clean up after an open that failed halfway.
    if (testContext) SDL_GL_DeleteContext(testContext);
    if (testWindow) SDL_DestroyWindow(testWindow);
    testContext = nullptr;
    testWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
