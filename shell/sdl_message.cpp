// The message queue. Posted messages come first, then SDL's events, each turned into the
// window messages it means, and WM_QUIT once it was asked for and nothing else is waiting.
// As in Win32, input is queued and the window's changes of state (size, activation, the
// window manager's minimise and restore) are sent to its procedure while the queue is read.
#include "sdl_platform.h"

namespace {

constexpr int queueCapacity = 512;
std::array<MSG, queueCapacity> queue{};
int queueHead = 0;
int queueCount = 0;

// Keys already held when a window gained the focus. SDL re-reports them as pressed then;
// Win32 gives the window nothing for them but their auto-repeat and their release.
std::array<bool, SDL_NUM_SCANCODES> heldBeforeFocus{};

bool quitPosted = false;
int quitCode = 0;

// Key-message lParam bits.
constexpr LPARAM contextBit = LPARAM{1} << 29;
constexpr LPARAM previousStateBit = LPARAM{1} << 30;
constexpr LPARAM transitionBit = static_cast<LPARAM>(DWORD{1} << 31);

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = SDL_GetTicks();
    // The pointer as SDL last saw it, in screen coordinates; asking the X server instead
    // would cost a round trip for every message.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    if (WindowRecord *w = LookUpWindow(window); w && w->window) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(w->window, &left, &top);
        x += left;
        y += top;
    }
    m.pt.x = x;
    m.pt.y = y;
    return m;
}

int Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostToQueue(MakeMessage(window, message, wParam, lParam)) ? 1 : 0;
}

// The window a key or window event belongs to; keys with no window id go to the first one.
WindowRecord *EventWindow(Uint32 windowId) {
    if (WindowRecord *w = WindowFromSdlId(windowId)) return w;
    if (windowId != 0) return nullptr;
    for (auto &w : windowTable) {
        if (w.used) return &w;
    }
    return nullptr;
}

LPARAM SizeParameter(int width, int height) {
    return MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height));
}

int TranslateKey(const SDL_KeyboardEvent &key) {
    WindowRecord *w = EventWindow(key.windowID);
    const WPARAM vk = VirtualKeyFromSdl(key.keysym.sym);
    if (!w || vk == 0) return 0;
    const bool up = key.type == SDL_KEYUP;
    const auto scancode = static_cast<size_t>(key.keysym.scancode);
    if (scancode < heldBeforeFocus.size() && heldBeforeFocus[scancode]) {
        // HACK: SDL's X11 backend sends a key-down for every key held while the focus comes
        // in (its keyboard-state reconciliation); that one is not a press.
        if (up) heldBeforeFocus[scancode] = false;
        if (!up && !key.repeat) return 0;
    }
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    // Alt combinations and F10 are system keys, and so is every key of a minimised window.
    const bool system = alt || vk == VK_F10 || w->minimised;
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16);
    if (alt) lParam |= contextBit;
    if (up || key.repeat) lParam |= previousStateBit;
    if (up) lParam |= transitionBit;
    const UINT message =
        up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    return Post(w, message, vk, lParam);
}

int TranslateWindowEvent(const SDL_WindowEvent &event) {
    WindowRecord *w = WindowFromSdlId(event.windowID);
    if (!w) return 0;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (w->minimised) return 0;
        w->clientWidth = event.data1;
        w->clientHeight = event.data2;
        SendToWindow(w, WM_SIZE, SIZE_RESTORED, SizeParameter(event.data1, event.data2));
        return 1;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The window manager minimised it: the procedure hears it as the system command, and
        // the default procedure carries it out (MinimiseWindow).
        if (w->minimised) return 0;
        SendToWindow(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return 1;
    case SDL_WINDOWEVENT_RESTORED:
        if (!w->minimised) return 0;
        SendToWindow(w, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 1;
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
        // By the time this event is read, SDL has already brought its key state up to date
        // with the keys held now.
        int count = 0;
        const Uint8 *state = SDL_GetKeyboardState(&count);
        for (int i = 0; i < count && i < static_cast<int>(heldBeforeFocus.size()); ++i)
            heldBeforeFocus[static_cast<size_t>(i)] = state[i] != 0;
        if (w->minimised) return 0;
        return ActivateWindow(w) ? 1 : 0;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A minimised window has lost the focus to its minimising and stays the active one.
        if (w->minimised) return 0;
        DeactivateWindow(w);
        return 1;
    case SDL_WINDOWEVENT_CLOSE:
        // The close box is the system menu's Close, as in Win32.
        return Post(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    default: return 0;
    }
}

// SIGINT, SIGTERM and a hangup: the window is asked to close with WM_CLOSE, as Windows' own
// polite request to end a program does, so the program ends through its normal close.
int TranslateQuitRequest() {
    for (auto &w : windowTable) {
        if (w.used) return Post(&w, WM_CLOSE, 0, 0);
    }
    PostQuitMessage(0);
    return 0;
}

char CharacterFromVirtualKey(WPARAM vk) {
    const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

} // namespace

bool PostToQueue(const MSG &message) {
    if (queueCount == queueCapacity) return false;
    queue[(queueHead + queueCount) % queueCapacity] = message;
    ++queueCount;
    return true;
}

void DropMessagesFor(WindowRecord *window) {
    int kept = 0;
    for (int i = 0; i < queueCount; ++i) {
        const MSG m = queue[(queueHead + i) % queueCapacity];
        if (m.hwnd != window) queue[(queueHead + kept++) % queueCapacity] = m;
    }
    queueCount = kept;
}

int TranslateSdlEvent(const SDL_Event &event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return TranslateKey(event.key);
    case SDL_WINDOWEVENT: return TranslateWindowEvent(event.window);
    case SDL_QUIT: return TranslateQuitRequest();
    default: return 0;
    }
}

BOOL PeekMessageA(MSG *message, HWND, UINT, UINT, UINT remove) {
    if (!message) return FALSE;
    if (hangupPending) {
        hangupPending = 0;
        TranslateQuitRequest();
    }
    // NOTE: SDL_PollEvent stops at SDL's poll sentinel even with events still queued behind
    // it, which would let WM_QUIT or an empty answer overtake them; so the queue is pumped
    // once and read to its end.
    if (queueCount == 0) SDL_PumpEvents();
    SDL_Event event;
    while (queueCount == 0 &&
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        TranslateSdlEvent(event);
    }
    if (queueCount > 0) {
        *message = queue[queueHead];
        if (remove & PM_REMOVE) {
            queueHead = (queueHead + 1) % queueCapacity;
            --queueCount;
        }
        return TRUE;
    }
    if (quitPosted) {
        *message = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
        if (remove & PM_REMOVE) quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

BOOL TranslateMessage(const MSG *message) {
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    const char character = CharacterFromVirtualKey(message->wParam);
    if (character == 0) return FALSE;
    const UINT charMessage = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    return Post(message->hwnd, charMessage,
                static_cast<WPARAM>(static_cast<unsigned char>(character)), message->lParam);
}

LRESULT DispatchMessageA(const MSG *message) {
    if (!message) return 0;
    WindowRecord *w = LookUpWindow(message->hwnd);
    if (!w) return 0;
    return SendToWindow(w, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord *w = LookUpWindow(window);
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & contextBit)) SendToWindow(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendToWindow(w, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE:
            if (w) MinimiseWindow(w);
            break;
        case SC_MAXIMIZE:
            if (w) SDL_MaximizeWindow(w->window);
            break;
        case SC_RESTORE:
            if (w) RestoreWindow(w);
            break;
        case SC_SCREENSAVE:
        case SC_MONITORPOWER: screenSaverAllowed = true; break;
        default: break;
        }
        return 0;
    default: return 0;
    }
}

bool screenSaverAllowed = false;

void AskAboutScreenSaver(WindowRecord *window) {
    // HACK: X11 gives no notice before the screen saver starts, so the window is asked once
    // when it comes to the front, and the answer holds until it loses the front again.
    screenSaverAllowed = false;
    SendToWindow(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    SendToWindow(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    if (screenSaverAllowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

WPARAM VirtualKeyFromSdl(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_KP_ENTER: return VK_RETURN;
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
    default: return 0;
    }
}
