// What a key-down types, as TranslateMessage gives it: the ASCII of a US keyboard for the
// virtual keys of either layer.
#include "win32_shared.h"

char CharacterFromVirtualKey(WPARAM vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') {
        // What Shift gives over each digit, from 0 to 9.
        constexpr char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<char>(vk);
    }
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

BOOL TranslateMessage(const MSG *message) {
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    const char character = CharacterFromVirtualKey(message->wParam, ShiftHeld());
    if (character == 0) return FALSE;
    const UINT charMessage = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    return Post(message->hwnd, charMessage,
                static_cast<WPARAM>(static_cast<unsigned char>(character)), message->lParam)
               ? TRUE
               : FALSE;
}
