// Virtual-key codes and typed characters for SDL's keys, as a US keyboard gives them. Keys
// that Win32 has no code for give 0 and so no message: SDLK_F13 and above, the media keys.
#include "sdl_platform.h"

// Two stateless mappings that meet at the virtual-key code: the first turns an SDL key symbol into
// that code, the second turns the code and the Shift state into a character. Modifiers play no
// part in the first, so a key gives the same code on press and release even if Shift changes in
// between. In both, 0 means there is nothing to deliver.
WPARAM VirtualKeyFromSdl(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    // Shares its code with the main Return key; only the scan code that TranslateKey puts in
    // lParam tells them apart.
    case SDLK_KP_ENTER: return VK_RETURN;
    // Left and right modifiers fold into one code, while TranslateKey still tracks the two presses
    // separately, by scan code.
    case SDLK_LSHIFT: return VK_SHIFT;
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: return VK_CONTROL;
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: return VK_MENU;
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_0: return '0';
    case SDLK_1: return '1';
    case SDLK_2: return '2';
    case SDLK_3: return '3';
    case SDLK_4: return '4';
    case SDLK_5: return '5';
    case SDLK_6: return '6';
    case SDLK_7: return '7';
    case SDLK_8: return '8';
    case SDLK_9: return '9';
    // SDL names letter keys by their lower-case symbol, but the Win32 code is the upper-case ASCII
    // letter, with or without Shift.
    case SDLK_a: return 'A';
    case SDLK_b: return 'B';
    case SDLK_c: return 'C';
    case SDLK_d: return 'D';
    case SDLK_e: return 'E';
    case SDLK_f: return 'F';
    case SDLK_g: return 'G';
    case SDLK_h: return 'H';
    case SDLK_i: return 'I';
    case SDLK_j: return 'J';
    case SDLK_k: return 'K';
    case SDLK_l: return 'L';
    case SDLK_m: return 'M';
    case SDLK_n: return 'N';
    case SDLK_o: return 'O';
    case SDLK_p: return 'P';
    case SDLK_q: return 'Q';
    case SDLK_r: return 'R';
    case SDLK_s: return 'S';
    case SDLK_t: return 'T';
    case SDLK_u: return 'U';
    case SDLK_v: return 'V';
    case SDLK_w: return 'W';
    case SDLK_x: return 'X';
    case SDLK_y: return 'Y';
    case SDLK_z: return 'Z';
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    // Num Lock is not consulted: the keypad's 7 is VK_NUMPAD0 + 7 in either state.
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_1: return VK_NUMPAD0 + 1;
    case SDLK_KP_2: return VK_NUMPAD0 + 2;
    case SDLK_KP_3: return VK_NUMPAD0 + 3;
    case SDLK_KP_4: return VK_NUMPAD0 + 4;
    case SDLK_KP_5: return VK_NUMPAD0 + 5;
    case SDLK_KP_6: return VK_NUMPAD0 + 6;
    case SDLK_KP_7: return VK_NUMPAD0 + 7;
    case SDLK_KP_8: return VK_NUMPAD0 + 8;
    case SDLK_KP_9: return VK_NUMPAD0 + 9;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_F1: return VK_F1;
    case SDLK_F2: return VK_F2;
    case SDLK_F3: return VK_F3;
    case SDLK_F4: return VK_F4;
    case SDLK_F5: return VK_F5;
    case SDLK_F6: return VK_F6;
    case SDLK_F7: return VK_F7;
    case SDLK_F8: return VK_F8;
    case SDLK_F9: return VK_F9;
    case SDLK_F10: return VK_F10;
    case SDLK_F11: return VK_F11;
    case SDLK_F12: return VK_F12;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    // The VK_OEM codes name keys by their US positions, so VK_OEM_PLUS is the = key even without
    // Shift.
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    // TranslateKey returns on 0 before it touches keysGiven, so an unmapped key leaves no held
    // state behind.
    default: return 0;
    }
}

char CharacterFromVirtualKey(WPARAM vk, bool shift) {
    // For Q without Shift, 0x51 - 0x41 + 0x61 gives 0x71, 'q'. Lower-case values must not be
    // tested as letters here, since 0x61 is the code of keypad 1.
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
    switch (vk) {
    case VK_SPACE: return ' ';
    // Return types a carriage return, as WM_CHAR carries it in Win32, not a line feed.
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}
