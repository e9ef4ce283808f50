// The page's events as window messages: keys and the pointer are queued for the focus window,
// and the page's being hidden or shown, left, or taken out of fullscreen by the browser are told
// to the window as the desktop would tell it. Then taking, translating and dispatching messages.
#include "web_platform.h"

#include <emscripten/emscripten.h>

#include <array>
#include <string_view>

namespace {

// The kinds of event the page gathers, each with two numbers, and the flags of a key event: one
// table each, a kind numbered by its place and a flag by its bit, read here by name (Kind,
// Flag: a name missing from its table does not compile) and given to the page under the same names
// before the start (NamePageEvents, as WebPage.kind and WebPage.flag). The page lists the names it
// gives (web_page.js); a name that one side has and the other not stops the page at the start,
// naming it. TranslateMessage reads Shift from the keys held (ShiftHeld), not the flag.
constexpr std::array<std::string_view, 9> pageEventKinds{"keyDown",     "keyUp",       "visibility",
                                                         "leave",       "fullscreen",  "focus",
                                                         "pointerDown", "pointerMove", "pointerUp"};
constexpr std::array<std::string_view, 3> keyEventFlags{"repeat", "alt", "shift"};

template <std::size_t count>
consteval int PlaceOf(const std::array<std::string_view, count> &names, std::string_view name) {
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    throw "no such name in the page's events";
}
consteval int Kind(std::string_view name) {
    return PlaceOf(pageEventKinds, name) + 1;
}
consteval int Flag(std::string_view name) {
    return 1 << PlaceOf(keyEventFlags, name);
}

// Keys already down, as the page's repeats and releases say.
std::array<bool, 256> keysDown{};

WindowRecord *KeyWindow() {
    if (WindowRecord *w = LookUpWindow(records.focusWindow)) return w;
    return LookUpWindow(records.activeWindow);
}

void Key(bool down, int vk, int flags) {
    WindowRecord *w = KeyWindow();
    if (!w || vk <= 0 || vk > 255) return;
    const auto key = static_cast<std::size_t>(vk);
    const bool wasDown = keysDown[key];
    keysDown[key] = down;
    // Alt, and F10 on its own, are system keys in Win32.
    const bool system =
        (flags & Flag("alt")) || vk == static_cast<int>(VK_F10) || vk == static_cast<int>(VK_MENU);
    LPARAM lParam = 1;
    if (flags & Flag("alt")) lParam |= keyContextBit;
    if (down) {
        if ((flags & Flag("repeat")) || wasDown) lParam |= keyPreviousStateBit;
        Post(w, system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), lParam);
    } else {
        lParam |= keyPreviousStateBit | keyTransitionBit;
        Post(w, system ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), lParam);
    }
}

// The pointer on the window's canvas, in its client pixels: the left button's messages, a
// finger's too, as Windows promotes touch to them; the page gives moves only while it is down.
void Pointer(int kind, int x, int y) {
    WindowRecord *w = KeyWindow();
    if (!w) return;
    const LPARAM point = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    if (kind == Kind("pointerDown")) Post(w, WM_LBUTTONDOWN, MK_LBUTTON, point);
    if (kind == Kind("pointerMove")) Post(w, WM_MOUSEMOVE, MK_LBUTTON, point);
    if (kind == Kind("pointerUp")) Post(w, WM_LBUTTONUP, 0, point);
}

void Visibility(bool hidden) {
    layer.pageHidden = hidden;
    for (auto &w : records.windows) {
        if (!w.used) continue;
        SendToWindow(&w, WM_SYSCOMMAND, hidden ? SC_MINIMIZE : SC_RESTORE, 0);
    }
}

} // namespace

EM_JS(void, WebNameEvent, (const char *group, const char *name, int length, int number),
      { WebPage.nameEvent(UTF8ToString(group), UTF8ToString(name, length), number); });
EM_JS(void, WebEventsNamed, (), { WebPage.eventsNamed(); });

void NamePageEvents() {
    int kind = 1;
    for (std::string_view name : pageEventKinds) {
        WebNameEvent("kind", name.data(), static_cast<int>(name.size()), kind++);
    }
    int flag = 1;
    for (std::string_view name : keyEventFlags) {
        WebNameEvent("flag", name.data(), static_cast<int>(name.size()), flag);
        flag <<= 1;
    }
    WebEventsNamed();
}

// Gives the oldest event the page has gathered, false when there is none.
EM_JS(int, WebTakeEvent, (int *event), {
    const e = WebPage.events.shift();
    if (!e) return 0;
    HEAP32[(event >> 2) + 0] = e[0];
    HEAP32[(event >> 2) + 1] = e[1];
    HEAP32[(event >> 2) + 2] = e[2];
    return 1;
});

int TakePageEvents() {
    int count = 0;
    std::array<int, 3> event{};
    while (WebTakeEvent(event.data())) {
        ++count;
        switch (event[0]) {
        case Kind("keyDown"): Key(true, event[1], event[2]); break;
        case Kind("keyUp"): Key(false, event[1], event[2]); break;
        case Kind("visibility"): Visibility(event[1] != 0); break;
        case Kind("pointerDown"):
        case Kind("pointerMove"):
        case Kind("pointerUp"): Pointer(event[0], event[1], event[2]); break;
        case Kind("leave"):
            for (auto &w : records.windows) {
                if (w.used) SendToWindow(&w, WM_CLOSE, 0, 0);
            }
            break;
        case Kind("focus"):
            // A minimised window has lost the focus to its minimising and stays the active one.
            for (auto &w : records.windows) {
                if (!w.used || w.minimised || !w.shown) continue;
                if (event[1]) {
                    MakeActive(&w);
                } else {
                    MakeInactive(&w);
                }
            }
            break;
        case Kind("fullscreen"):
            // The browser left fullscreen by itself (or the user did): the program goes on in
            // the page, and gives no mode back at its end.
            if (event[1] == 0) layer.fullscreen = false;
            break;
        default: break;
        }
    }
    return count;
}

bool ShiftHeld() {
    return keysDown[static_cast<std::size_t>(VK_SHIFT)];
}

extern "C" {

BOOL PeekMessageA(MSG *message, HWND, UINT, UINT, UINT remove) {
    if (!message) return FALSE;
    TakePageEvents();
    return TakeMessage(*message, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

} // extern "C"
