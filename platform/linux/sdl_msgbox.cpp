// Modal message boxes through SDL's own. Return picks the first button, Escape the last.
// Where no box can be shown at all, the text goes to standard error with SDL's reason, and
// the answer is the cautious one: No to a question, OK otherwise.
#include "sdl_platform.h"

#include <cstdio>

int MessageBoxButtons(UINT style, std::array<int, 2> &answers) {
    switch (style & 0x0F) {
    case MB_YESNO: answers = {IDYES, IDNO}; return 2;
    default: answers = {IDOK, 0}; return 1;
    }
}

Uint32 MessageBoxIconFlags(UINT style) {
    switch (style & 0xF0) {
    case MB_ICONSTOP: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONQUESTION: return SDL_MESSAGEBOX_INFORMATION;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    case MB_ICONINFORMATION: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
    }
}

int MessageBoxA(HWND, const char *text, const char *caption, UINT style) {
    std::array<int, 2> answers{};
    const int count = MessageBoxButtons(style, answers);
    std::array<SDL_MessageBoxButtonData, 2> buttons{};
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, answers[0],
                  answers[0] == IDYES ? "Yes" : "OK"};
    if (count == 2) {
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, answers[1], "No"};
    } else {
        buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    const SDL_MessageBoxData box = {MessageBoxIconFlags(style) |
                                        SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                    nullptr,
                                    caption ? caption : "",
                                    text ? text : "",
                                    count,
                                    buttons.data(),
                                    nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        std::fprintf(stderr, "%s: %s (no message box: %s)\n", caption ? caption : "",
                     text ? text : "", SDL_GetError());
        return count == 2 ? IDNO : IDOK;
    }
    // A box closed without a choice gives the Escape answer.
    if (chosen != answers[0] && (count == 1 || chosen != answers[1])) chosen = answers[count - 1];
    return chosen;
}
