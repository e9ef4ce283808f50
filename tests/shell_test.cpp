// The platform layer and the shell's own routines, with real SDL on a private Xvfb: event
// translation, keys, message-box styles, classes, window metrics, the window procedure and
// the display window's opening and closing.
#include "render.h"
#include "sdl_platform.h"
#include "shell.h"
#include "support/platform_environment.h"
#include "support/wait.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

// Drives the Win32-style layer over SDL from both ends: made-up SDL events go in and the resulting
// messages are read out, and messages are handed straight to WindowProc to see which globals and
// GL state it changes. Messages arrive by two routes: some are sent at once to a window's
// procedure, where RecordingProc logs them in seen, and others wait in the queue until Drain takes
// them. Tests therefore clear seen and drain the queue before the step they measure. LayerTest
// works on a window of its own class, ShellTest on the shell's display window.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by all windows whose class comes from TestClass, in order of arrival. It is not emptied
// by itself: a test clears it before the messages it wants to count.
std::vector<Seen> seen;

// Logs first and then hands on, so a message stands before those that its default handling causes:
// WM_CLOSE is listed ahead of the WM_DESTROY it leads to.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

WNDCLASSA TestClass(const char *name) {
    WNDCLASSA c;
    c.style = CS_OWNDC;
    c.lpfnWndProc = RecordingProc;
    c.lpszClassName = name;
    return c;
}

// Every message waiting now, taken from the queue without dispatching.
std::vector<MSG> Drain() {
    // Reading the queue also makes the layer take in SDL's events, and changes of state among them
    // go to the window's procedure at once. A call can therefore add to seen even when it returns
    // nothing.
    std::vector<MSG> messages;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        messages.push_back(m);
    return messages;
}

// Hands an SDL event watch to a lambda.
template <typename Watch> int CallWatch(void *watch, SDL_Event *event) {
    (*static_cast<Watch *>(watch))(event);
    // SDL ignores the result of an event watch.
    return 0;
}

// Gives each test a shown window with an empty queue. A test may destroy the window or swap the
// class's procedure.
class LayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const WNDCLASSA c = TestClass("LayerTest");
        ASSERT_NE(RegisterClassA(&c), 0);
        seen.clear();
        // The size is that of the outer frame: 16 across and 39 down go to the borders and the
        // caption, which leaves a client area of 512 x 384.
        window = CreateWindowExA(0, "LayerTest", "layer", WS_OVERLAPPEDWINDOW, 0, 0, 528, 423,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        // The server's answers to the mapping (configure, expose) come a moment later; the
        // cases start once the last of them, the expose, has been read.
        bool exposed = false;
        const Uint32 id = WindowId();
        // A watch is called as an event enters SDL's queue, so it notices the expose even though
        // Drain takes the event out again.
        auto watch = [&](SDL_Event *event) {
            exposed |= event->type == SDL_WINDOWEVENT && event->window.windowID == id &&
                       event->window.event == SDL_WINDOWEVENT_EXPOSED;
        };
        // A lambda with captures does not convert to a function pointer; its address goes along as
        // the user data, and CallWatch casts it back.
        SDL_AddEventWatch(CallWatch<decltype(watch)>, &watch);
        const auto shown = WaitFor("the new window to be exposed", patience, [&] {
            Drain();
            return exposed;
        });
        // Removed before the assertion, which may leave the function: SDL would otherwise go on
        // calling a lambda that no longer exists.
        SDL_DelEventWatch(CallWatch<decltype(watch)>, &watch);
        ASSERT_TRUE(shown);
        Drain();
    }
    void TearDown() override {
        // A test may have closed the window already, so it is looked up first. It has to go before
        // its class, which cannot be unregistered while a window of it exists, and the next SetUp
        // needs the name free.
        if (LookUpWindow(window)) DestroyWindow(window);
        UnregisterClassA("LayerTest", nullptr);
        Drain();
    }
    Uint32 WindowId() const { return SDL_GetWindowID(window->window); }

    HWND window = nullptr;
};

// Builds a key event as SDL would report it, with unset fields at zero. mod carries the Alt state
// that turns a key message into its system form, and windowId decides which window gets it.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod, bool repeat, Uint32 windowId) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.windowID = windowId;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    return e;
}

// For a size change, data1 and data2 are the new width and height; the other events used here
// leave them at 0.
SDL_Event WindowEvent(Uint8 event, Uint32 windowId, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// The flag bits of a Win32 key message: 29 says Alt was held, 30 that the key was already down,
// and 31 that it is being released.
constexpr LPARAM bit29 = LPARAM{1} << 29, bit30 = LPARAM{1} << 30;
// Shifted as an unsigned DWORD, because bit 31 is the sign bit where LPARAM has 32 bits.
constexpr LPARAM bit31 = static_cast<LPARAM>(DWORD{1} << 31);

TEST_F(LayerTest, SdlEventsComeOutAsWindowMessages) {
    struct Expected {
        UINT message;
        WPARAM wParam;
        // Bits in neither mask are not checked. To demand an exact value, it is given here and its
        // complement below: 640 x 480 packs to 480 * 65536 + 640 = 31457920, and a mask of 0 with
        // a complement of ~0 demands zero.
        LPARAM lParamMask;  // bits that must be set
        LPARAM lParamClear; // bits that must be clear
    };
    struct Case {
        const char *what;
        SDL_Event event;
        std::vector<Expected> messages;
    };
    const Uint32 id = WindowId();
    // The order of the rows matters, for they share one window and its state carries over. The
    // resize to 640 x 480 is what the later restore reports again, since the 1 x 1 that comes
    // while minimised sends nothing. A second loss or gain of focus is silent because the state no
    // longer changes, and a key pressed while minimised comes as a system key, though Alt is not
    // held.
    const std::vector<Case> cases = {
        {"F1 down",
         KeyEvent(SDL_KEYDOWN, SDLK_F1, 0, false, id),
         {{WM_KEYDOWN, VK_F1, 1, bit29 | bit30 | bit31}}},
        {"F1 repeat",
         KeyEvent(SDL_KEYDOWN, SDLK_F1, 0, true, id),
         {{WM_KEYDOWN, VK_F1, bit30, bit31}}},
        {"F1 up",
         KeyEvent(SDL_KEYUP, SDLK_F1, 0, false, id),
         {{WM_KEYUP, VK_F1, bit30 | bit31, 0}}},
        {"Esc down",
         KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 0, false, id),
         {{WM_KEYDOWN, VK_ESCAPE, 1, bit30}}},
        {"shifted letter",
         KeyEvent(SDL_KEYDOWN, SDLK_q, KMOD_LSHIFT, false, id),
         {{WM_KEYDOWN, 'Q', 1, bit29}}},
        {"Alt+A",
         KeyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LALT, false, id),
         {{WM_SYSKEYDOWN, 'A', bit29, 0}}},
        {"Alt up",
         KeyEvent(SDL_KEYUP, SDLK_a, KMOD_RALT, false, id),
         {{WM_SYSKEYUP, 'A', bit29 | bit31, 0}}},
        {"F10", KeyEvent(SDL_KEYDOWN, SDLK_F10, 0, false, id), {{WM_SYSKEYDOWN, VK_F10, 1, bit29}}},
        {"F10 up", KeyEvent(SDL_KEYUP, SDLK_F10, 0, false, id), {{WM_SYSKEYUP, VK_F10, bit31, 0}}},
        {"unknown key", KeyEvent(SDL_KEYDOWN, SDLK_F13, 0, false, id), {}},
        {"foreign window", KeyEvent(SDL_KEYDOWN, SDLK_F1, 0, false, id + 1000), {}},
        {"close box", WindowEvent(SDL_WINDOWEVENT_CLOSE, id), {{WM_SYSCOMMAND, SC_CLOSE, 0, 0}}},
        {"resize",
         WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, id, 640, 480),
         {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), ~MAKELPARAM(640, 480)}}},
        {"minimise",
         WindowEvent(SDL_WINDOWEVENT_MINIMIZED, id),
         {{WM_SYSCOMMAND, SC_MINIMIZE, 0, 0},
          {WM_SIZE, SIZE_MINIMIZED, 0, ~LPARAM{0}},
          {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0, 0}}},
        {"focus lost while minimised", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, id), {}},
        {"key while minimised",
         KeyEvent(SDL_KEYDOWN, SDLK_F2, 0, false, id),
         {{WM_SYSKEYDOWN, VK_F2, 1, 0}}},
        {"resize while minimised", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, id, 1, 1), {}},
        {"restore",
         WindowEvent(SDL_WINDOWEVENT_RESTORED, id),
         {{WM_SYSCOMMAND, SC_RESTORE, 0, 0},
          {WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), ~MAKELPARAM(640, 480)},
          {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, 0},
          {WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0},
          {WM_SYSCOMMAND, SC_MONITORPOWER, 2, ~LPARAM{2}}}},
        {"focus lost",
         WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, id),
         {{WM_ACTIVATE, WA_INACTIVE, 0, 0}}},
        {"focus lost again", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, id), {}},
        {"focus gained",
         WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, id),
         {{WM_ACTIVATE, WA_ACTIVE, 0, 0},
          {WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0},
          {WM_SYSCOMMAND, SC_MONITORPOWER, 2, ~LPARAM{2}}}},
        {"focus gained again", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, id), {}},
    };
    for (const Case &c : cases) {
        // SDL_PushEvent takes a pointer to a non-const event, and the table is const.
        SDL_Event event = c.event;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << c.what;
        // Changes of state are sent to the procedure while the queue is read; input waits in
        // the queue. Both, in the order the procedure would see them.
        seen.clear();
        // Taken but not dispatched: the SC_CLOSE of the close box never reaches the default
        // handling, which would destroy the window the later rows need.
        const auto queued = Drain();
        std::vector<Seen> messages = seen;
        for (const MSG &m : queued) {
            EXPECT_EQ(m.hwnd, window) << c.what;
            messages.push_back({m.message, m.wParam, m.lParam});
        }
        // Fatal, because the loop below indexes the expected list by the position in the actual
        // one.
        ASSERT_EQ(messages.size(), c.messages.size()) << c.what;
        for (size_t i = 0; i < messages.size(); ++i) {
            const Expected &e = c.messages[i];
            EXPECT_EQ(messages[i].message, e.message) << c.what;
            EXPECT_EQ(messages[i].wParam, e.wParam) << c.what;
            EXPECT_EQ(messages[i].lParam & e.lParamMask, e.lParamMask) << c.what;
            EXPECT_EQ(messages[i].lParam & e.lParamClear, 0) << c.what;
        }
    }
}

TEST_F(LayerTest, QuitRequestClosesTheWindowAndQuitComesLast) {
    // SDL's quit request names no window; the layer turns it into a WM_CLOSE for the window that
    // is open.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CLOSE);
    EXPECT_EQ(m.hwnd, window);

    // WM_QUIT waits behind everything else, and comes once.
    PostQuitMessage(7);
    SDL_Event key = KeyEvent(SDL_KEYDOWN, SDLK_F5, 0, false, WindowId());
    SDL_PushEvent(&key);
    // Peeking without removal must leave the message where it is, so the next call finds the same
    // key again.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    // The exit code given to PostQuitMessage travels in wParam.
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(LayerTest, TranslateAndDispatchAndDefaults) {
    // Filled in by hand, with the fields the two calls need here.
    MSG key;
    key.hwnd = window;
    key.message = WM_KEYDOWN;
    key.wParam = 'A';
    // A letter posts a WM_CHAR, which Drain then finds in the queue; F1 has no character, so below
    // the answer is false.
    EXPECT_TRUE(TranslateMessage(&key));
    auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_CHAR);
    key.wParam = VK_F1;
    EXPECT_FALSE(TranslateMessage(&key));

    seen.clear();
    key.wParam = VK_F3;
    DispatchMessageA(&key);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_KEYDOWN);
    EXPECT_EQ(seen[0].wParam, VK_F3);

    // SC_CLOSE becomes WM_CLOSE, and the default for WM_CLOSE destroys the window.
    seen.clear();
    // The whole chain runs inside this call: the default turns the command into WM_CLOSE, the
    // procedure logs it and passes it on, and the default then destroys the window, which logs
    // WM_DESTROY. Nothing has to be dispatched.
    DefWindowProcA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, WM_CLOSE);
    // The handle is only looked up from here on, as the window behind it is gone. TearDown makes
    // the same check and skips it.
    EXPECT_EQ(LookUpWindow(window), nullptr);
    bool destroyed = false;
    for (const Seen &s : seen)
        destroyed |= s.message == WM_DESTROY;
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(DestroyWindow(window)) << "a second destroy fails";
}

TEST_F(LayerTest, ScreenSaverFollowsTheProcedure) {
    // The recording procedure passes everything on: the screen saver is allowed.
    SetForegroundWindow(window);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    // One that swallows both commands holds it off.
    window->windowClass->procedure = WindowProc;
    SetForegroundWindow(window);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // Losing the focus gives the screen saver back, whatever the procedure answered while the
    // window was active.
    SDL_Event lost = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, WindowId());
    SDL_PushEvent(&lost);
    Drain();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    // The recording procedure goes back in before TearDown destroys the window, so the shell's
    // procedure does not see those messages.
    window->windowClass->procedure = RecordingProc;
}

TEST(Keys, EveryTableEntryIsAVirtualKeyAndUnknownKeysGiveZero) {
    // SDL's letter keys are the lower-case ASCII codes, and the virtual keys of letters are the
    // upper-case ones: SDLK_c is two after SDLK_a and gives 'C'.
    for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k)
        EXPECT_EQ(VirtualKeyFromSdl(k), WPARAM('A' + (k - SDLK_a)));
    for (SDL_Keycode k = SDLK_0; k <= SDLK_9; ++k)
        EXPECT_EQ(VirtualKeyFromSdl(k), WPARAM('0' + (k - SDLK_0)));
    const SDL_Keycode functionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                        SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(VirtualKeyFromSdl(functionKeys[i]), VK_F1 + WPARAM(i));
    // The left and right Shift keys share one virtual key. A key without a counterpart gives 0,
    // even for the largest positive key code.
    struct Case {
        SDL_Keycode key;
        WPARAM vk;
    };
    for (const Case &c :
         {Case{SDLK_ESCAPE, VK_ESCAPE}, Case{SDLK_RETURN, VK_RETURN}, Case{SDLK_SPACE, VK_SPACE},
          Case{SDLK_TAB, VK_TAB}, Case{SDLK_BACKSPACE, VK_BACK}, Case{SDLK_LEFT, VK_LEFT},
          Case{SDLK_UP, VK_UP}, Case{SDLK_RIGHT, VK_RIGHT}, Case{SDLK_DOWN, VK_DOWN},
          Case{SDLK_LSHIFT, VK_SHIFT}, Case{SDLK_RSHIFT, VK_SHIFT}, Case{SDLK_LCTRL, VK_CONTROL},
          Case{SDLK_RALT, VK_MENU}, Case{SDLK_F13, 0}, Case{SDLK_UNKNOWN, 0},
          Case{SDLK_AUDIOPLAY, 0}, Case{0x7FFFFFFF, 0}}) {
        EXPECT_EQ(VirtualKeyFromSdl(c.key), c.vk) << c.key;
    }
    // Walk every SDL key code there is: what comes out is 0 or a code below 256, and no two
    // different printable keys share a code.
    std::set<WPARAM> printable;
    // Key codes below 0x80 are those of keys that have a character. Zero is left out of the set,
    // since many unknown keys share it.
    for (SDL_Keycode k = 0; k < 0x80; ++k) {
        const WPARAM vk = VirtualKeyFromSdl(k);
        EXPECT_LT(vk, 256u);
        if (vk) {
            // insert reports false in second when the code was already there, that is, when two
            // keys collide.
            EXPECT_TRUE(printable.insert(vk).second) << k;
        }
    }
    // Keys without a character have codes made from the scancode with a high bit set, far outside
    // the range above, so they are walked separately. The bound of 256 matches the codes for which
    // the shell's procedure keeps an entry.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        EXPECT_LT(VirtualKeyFromSdl(SDL_SCANCODE_TO_KEYCODE(s)), 256u);
    }
}

TEST(MessageBoxStyles, ButtonsAndIcons) {
    struct Case {
        UINT style;
        int count;
        std::array<int, 2> answers;
        Uint32 icon;
    };
    // SDL has no question icon, so MB_ICONQUESTION shares the one for information. A style without
    // an icon gives no flag at all.
    for (const Case &c :
         {Case{MB_OK | MB_ICONEXCLAMATION, 1, {IDOK, 0}, SDL_MESSAGEBOX_WARNING},
          Case{MB_OK | MB_ICONSTOP, 1, {IDOK, 0}, SDL_MESSAGEBOX_ERROR},
          Case{MB_OK | MB_ICONINFORMATION, 1, {IDOK, 0}, SDL_MESSAGEBOX_INFORMATION},
          Case{MB_YESNO | MB_ICONQUESTION, 2, {IDYES, IDNO}, SDL_MESSAGEBOX_INFORMATION},
          Case{MB_YESNO | MB_ICONEXCLAMATION, 2, {IDYES, IDNO}, SDL_MESSAGEBOX_WARNING},
          Case{MB_OK, 1, {IDOK, 0}, 0}}) {
        // Zeroed for each case: a box with one button must leave the second entry at 0, and an
        // IDNO left from an earlier case would hide that.
        std::array<int, 2> answers{};
        EXPECT_EQ(MessageBoxButtons(c.style, answers), c.count) << c.style;
        EXPECT_EQ(answers, c.answers) << c.style;
        EXPECT_EQ(MessageBoxIconFlags(c.style), c.icon) << c.style;
    }
}

TEST(Classes, RegistrationErrors) {
    const WNDCLASSA c = TestClass("Twice");
    EXPECT_NE(RegisterClassA(&c), 0);
    EXPECT_EQ(RegisterClassA(&c), 0) << "a name already registered";
    EXPECT_FALSE(UnregisterClassA("Nobody", nullptr)) << "an unknown name";
    // An open window keeps its class in use: unregistering must fail until it has been destroyed,
    // and then succeed once.
    HWND w = CreateWindowExA(0, "Twice", "t", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(UnregisterClassA("Twice", nullptr)) << "while a window of it exists";
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_TRUE(UnregisterClassA("Twice", nullptr));
    EXPECT_FALSE(UnregisterClassA("Twice", nullptr));
    EXPECT_EQ(CreateWindowExA(0, "Twice", "t", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr)
        << "no class, no window";
}

TEST(Windows, FrameMetricsComeOffAgainAndTheFirstShowingSendsTheSize) {
    struct Case {
        DWORD style;
        RECT outer;
    };
    // The frame of an overlapped window adds 8 at the left, right and bottom and 31 at the top, so
    // 512 x 384 grows to 528 x 423. A popup has no frame and keeps its size.
    for (const Case &c :
         {Case{WS_OVERLAPPEDWINDOW, {-8, -31, 520, 392}}, Case{WS_POPUP, {0, 0, 512, 384}}}) {
        RECT r;
        r.right = 512;
        r.bottom = 384;
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, FALSE, WS_EX_APPWINDOW));
        EXPECT_EQ(r.left, c.outer.left);
        EXPECT_EQ(r.top, c.outer.top);
        EXPECT_EQ(r.right, c.outer.right);
        EXPECT_EQ(r.bottom, c.outer.bottom);

        const WNDCLASSA wc = TestClass("Metrics");
        ASSERT_NE(RegisterClassA(&wc), 0);
        seen.clear();
        // The outer size goes in, and the client size must come out: 528 - 16 = 512 and 423 - 39 =
        // 384.
        HWND w = CreateWindowExA(0, "Metrics", "m", c.style, 0, 0, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        int width = 0, height = 0;
        SDL_GetWindowSize(w->window, &width, &height);
        EXPECT_EQ(width, 512);
        EXPECT_EQ(height, 384);
        // As in Win32, a window made hidden hears of its client size when it is first shown,
        // and only then.
        const auto sizes = [] {
            // Counts only messages that carry the client size; one with the outer size would not
            // be seen.
            int count = 0;
            for (const Seen &s : seen)
                count += s.message == WM_SIZE && s.lParam == MAKELPARAM(512, 384);
            return count;
        };
        EXPECT_EQ(sizes(), 0) << "not during creation";
        ShowWindow(w, SW_SHOW);
        EXPECT_EQ(sizes(), 1);
        ShowWindow(w, SW_SHOW);
        EXPECT_EQ(sizes(), 1) << "once";
        // Making and showing a window must not create a GL context; that is left to the code that
        // opens the display window.
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
        DestroyWindow(w);
        UnregisterClassA("Metrics", nullptr);
    }
}

// Opens the shell's own window for each test. What is tested is mostly global (the handles,
// keyDown, windowActive), so those that opening might not reset are set first.
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keyDown = {};
        windowActive = true;
        ASSERT_TRUE(OpenDisplayWindow("shell test", 512, 384, 16, false));
        Drain();
    }
    void TearDown() override {
        // Also runs after a test that has closed the window itself, which works because a second
        // close does nothing.
        CloseDisplayWindow();
        Drain();
    }
};

TEST_F(ShellTest, OpeningGivesACurrentContextAndClosingReleasesEverything) {
    ASSERT_NE(windowHandle, nullptr);
    ASSERT_NE(deviceContext, nullptr);
    ASSERT_NE(renderContext, nullptr);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1)) << "the render state was set up";
    int width = 0, height = 0;
    SDL_GetWindowSize(windowHandle->window, &width, &height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    // 40 bytes is the size of a PIXELFORMATDESCRIPTOR in Win32.
    EXPECT_EQ(pixelFormatRequest.nSize, 40);
    EXPECT_EQ(pixelFormatRequest.cColorBits, 16);
    EXPECT_EQ(pixelFormatRequest.cDepthBits, 16);
    EXPECT_EQ(pixelFormatRequest.dwFlags,
              PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);

    // Kept because closing sets windowHandle to null, and the old handle is needed to see that the
    // layer no longer knows it.
    const HWND previous = windowHandle;
    CloseDisplayWindow();
    EXPECT_EQ(windowHandle, nullptr);
    EXPECT_EQ(deviceContext, nullptr);
    EXPECT_EQ(renderContext, nullptr);
    EXPECT_EQ(LookUpWindow(previous), nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    // The class is gone: it can be registered afresh.
    WNDCLASSA c = TestClass("OpenGL");
    EXPECT_NE(RegisterClassA(&c), 0);
    // Frees the name again; the opening below registers a class called OpenGL itself and would
    // fail on a duplicate.
    UnregisterClassA("OpenGL", nullptr);
    // A second close releases nothing twice: it shows no shutdown error box (which, with
    // this test's display, would block it).
    CloseDisplayWindow();

    // A second opening reuses the first one's request, colour depth included.
    ASSERT_TRUE(OpenDisplayWindow("again", 512, 384, 32, false));
    EXPECT_EQ(pixelFormatRequest.cColorBits, 16);
}

TEST_F(ShellTest, WindowProcByItsTable) {
    // For WM_ACTIVATE, the low word of wParam says whether the window is active and the high word
    // whether it is minimised. Only the high word counts here: WA_INACTIVE with 0 leaves
    // windowActive true, and WA_ACTIVE with 0x8000 makes it false, so any non-zero value means
    // minimised.
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool active;
    };
    // Activation follows only the minimised state.
    for (const Case &c : {Case{WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, false},
                          Case{WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, true},
                          Case{WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0, true},
                          Case{WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0x8000), 0, false}}) {
        EXPECT_EQ(WindowProc(windowHandle, c.message, c.wParam, c.lParam), 0);
        EXPECT_EQ(windowActive, c.active) << c.wParam;
    }
    // The last case left it false; the check after the key messages needs it true.
    windowActive = true;

    // Keys: below 256 they set and clear their entry; 256 and more change nothing.
    for (WPARAM code : {WPARAM{0}, VK_F1, VK_ESCAPE, WPARAM{255}}) {
        // The codes include both ends of the table, 0 and 255. A repeated key-down must leave the
        // entry set, and a single key-up must clear it.
        EXPECT_EQ(WindowProc(windowHandle, WM_KEYDOWN, code, 0), 0);
        EXPECT_TRUE(keyDown[code]);
        EXPECT_EQ(WindowProc(windowHandle, WM_KEYDOWN, code, 0), 0) << "repeat";
        EXPECT_TRUE(keyDown[code]);
        EXPECT_EQ(WindowProc(windowHandle, WM_KEYUP, code, 0), 0);
        EXPECT_FALSE(keyDown[code]);
    }
    // Also serves for the system keys further down, which must leave the table alone as well.
    const auto before = keyDown;
    for (WPARAM code : {WPARAM{256}, WPARAM{0x170}, WPARAM{0x10000}, ~WPARAM{0}}) {
        // From 256, the first code past the table, up to the largest WPARAM: none may be used as
        // an index.
        EXPECT_EQ(WindowProc(windowHandle, WM_KEYDOWN, code, 0), 0);
        EXPECT_EQ(WindowProc(windowHandle, WM_KEYUP, code, 0), 0);
    }
    EXPECT_EQ(keyDown, before);
    EXPECT_FALSE(windowActive == false);

    // System keys are left to the default handling: Alt+A sets nothing, Alt+F4 closes.
    Drain();
    EXPECT_EQ(WindowProc(windowHandle, WM_SYSKEYDOWN, 'A', bit29 | 1), 0);
    EXPECT_EQ(WindowProc(windowHandle, WM_SYSKEYUP, 'A', bit29 | bit30 | bit31 | 1), 0);
    EXPECT_EQ(keyDown, before);
    // The default handling turns Alt+F4 into a close, and this procedure answers WM_CLOSE by
    // posting WM_QUIT instead of destroying the window. The same window can therefore be used
    // below.
    WindowProc(windowHandle, WM_SYSKEYDOWN, VK_F4, bit29 | 1);
    EXPECT_FALSE(keyDown[VK_F4]);
    const auto altF4 = Drain();
    ASSERT_EQ(altF4.size(), 1u) << "Alt+F4 goes to the default, which closes the window";
    EXPECT_EQ(altF4[0].message, WM_QUIT);

    // Size: the viewport follows; a minimised window's 0 x 0 gives 0 x 1.
    struct Size {
        WORD width, height;
        std::array<GLint, 4> viewport;
    };
    for (const Size &s : {Size{300, 200, {0, 0, 300, 200}}, Size{0, 0, {0, 0, 0, 1}},
                          Size{512, 384, {0, 0, 512, 384}}}) {
        // The width is in the low word of lParam and the height in the high word. The last case
        // puts the original size back.
        EXPECT_EQ(WindowProc(windowHandle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.width, s.height)),
                  0);
        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ(viewport, s.viewport);
    }

    // The two system commands are swallowed only when exactly equal.
    screenSaverAllowed = false;
    EXPECT_EQ(WindowProc(windowHandle, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(WindowProc(windowHandle, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    EXPECT_FALSE(screenSaverAllowed);
    // Win32 keeps the low four bits of a system command for itself. The default ignores them and
    // allows the screen saver, while WindowProc compares the whole value and lets this one pass.
    WindowProc(windowHandle, WM_SYSCOMMAND, SC_SCREENSAVE | 0x3, 0);
    EXPECT_TRUE(screenSaverAllowed) << "passed on to the default";

    // Destroying posts no quit; closing posts it and leaves the window standing.
    Drain();
    // Only the message is delivered here; the window itself is not destroyed and serves the next
    // lines.
    WindowProc(windowHandle, WM_DESTROY, 0, 0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(WindowProc(windowHandle, WM_CLOSE, 0, 0), 0);
    EXPECT_NE(LookUpWindow(windowHandle), nullptr);
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_QUIT);
    EXPECT_EQ(messages[0].wParam, 0u);

    // Other system commands go to the default: SC_CLOSE comes back as WM_CLOSE.
    WindowProc(windowHandle, WM_SYSCOMMAND, SC_CLOSE, 0);
    const auto closing = Drain();
    ASSERT_EQ(closing.size(), 1u);
    // The WM_CLOSE is sent, not queued, so what remains to be read is the quit it led to.
    EXPECT_EQ(closing[0].message, WM_QUIT);
}

TEST_F(ShellTest, RandomMessagesOnlyTouchWhatTheyShould) {
    // A deterministic storm of (message, wParam, lParam) triples through the procedure.
    std::mt19937_64 random(20261222);
    const UINT messages[] = {WM_ACTIVATE, WM_KEYDOWN,    WM_KEYUP, WM_SIZE, WM_CHAR, WM_SETFOCUS,
                             WM_MOVE,     WM_SHOWWINDOW, WM_NULL,  0x7FFF,  0xC123};
    const int runs = 1'000'000;
    for (int i = 0; i < runs; ++i) {
        // About one message in eight is an arbitrary number; the others come from the list, so the
        // cases the procedure handles come up often.
        const UINT message = (random() % 8 == 0) ? static_cast<UINT>(random())
                                                 : messages[random() % std::size(messages)];
        // WM_CLOSE would post a quit, and a system command can lead to the same through SC_CLOSE;
        // both have their own checks above.
        if (message == WM_CLOSE || message == WM_SYSCOMMAND || message == WM_NCCREATE) continue;
        // Half of the values lie below 512, so both sides of the limit of 256 are hit often; fully
        // random ones would hardly ever fall within the table.
        const WPARAM wParam =
            (random() % 2) ? static_cast<WPARAM>(random() % 512) : static_cast<WPARAM>(random());
        const LPARAM lParam = static_cast<LPARAM>(random());
        const auto keysBefore = keyDown;
        const bool activeBefore = windowActive;
        WindowProc(windowHandle, message, wParam, lParam);
        if (message != WM_KEYDOWN && message != WM_KEYUP) {
            ASSERT_EQ(keyDown, keysBefore) << message;
        } else if (wParam >= 256) {
            // Below 256 a key message may change its entry, so nothing is compared there; from 256
            // on the whole table must stay as it was.
            ASSERT_EQ(keyDown, keysBefore) << wParam;
        }
        if (message != WM_ACTIVATE) {
            ASSERT_EQ(windowActive, activeBefore) << message;
        }
    }
    // Removes whatever the default handling queued along the way, so the teardown starts from an
    // empty queue.
    Drain();
    // Puts the number of messages into the test report.
    RecordProperty("random_messages", runs);
}

TEST(Translation, RandomSdlEventsNeverCrash) {
    const WNDCLASSA c = TestClass("Random");
    ASSERT_NE(RegisterClassA(&c), 0);
    HWND w = CreateWindowExA(0, "Random", "r", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    std::mt19937 random(7);
    const Uint32 types[] = {SDL_KEYDOWN, SDL_KEYUP, SDL_WINDOWEVENT, SDL_TEXTINPUT,
                            SDL_MOUSEMOTION};
    for (int i = 0; i < 100'000; ++i) {
        // Zeroed first, so that the text and mouse events, for which only the type is set, hold no
        // stray data.
        SDL_Event e{};
        e.type = types[random() % std::size(types)];
        if (e.type == SDL_WINDOWEVENT) {
            // Half of the events name the real window and get past the lookup; the others carry a
            // random id that will hardly ever match one.
            e.window.windowID = random() % 2 ? SDL_GetWindowID(w->window) : random();
            e.window.event = static_cast<Uint8>(random() % 20);
            e.window.data1 = static_cast<Sint32>(random());
            e.window.data2 = static_cast<Sint32>(random());
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) continue;
        } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            e.key.windowID = random() % 2 ? SDL_GetWindowID(w->window) : random();
            // Any 32-bit value may come here, negative ones included; the loop below checks that
            // the key messages made from them still carry a code under 256.
            e.key.keysym.sym = static_cast<SDL_Keycode>(random());
            e.key.keysym.scancode = static_cast<SDL_Scancode>(random());
            e.key.keysym.mod = static_cast<Uint16>(random());
            e.key.repeat = static_cast<Uint8>(random() % 2);
        }
        // Called directly, so the events do not pass through SDL's own queue first.
        TranslateSdlEvent(e);
        // Emptied every 64 events, which keeps the queue short over 100,000 of them and still
        // inspects the keys that were queued.
        if (i % 64 == 0) {
            for (const MSG &m : Drain()) {
                if (m.message == WM_KEYDOWN || m.message == WM_KEYUP ||
                    m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
                    ASSERT_LT(m.wParam, 256u);
                }
            }
        }
    }
    Drain();
    DestroyWindow(w);
    UnregisterClassA("Random", nullptr);
}

} // namespace

// GoogleTest reads its own flags from the arguments first. The environment is only registered
// here: its set-up runs inside RUN_ALL_TESTS, before the first test, and GoogleTest deletes it.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PlatformEnvironment("1024x768x24"));
    return RUN_ALL_TESTS();
}
