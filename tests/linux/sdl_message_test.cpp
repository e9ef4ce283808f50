// SDL's events as window messages, with real SDL on a private Xvfb: what each event becomes
// and in which state of the window, the order of the queue and its quit message, the messages
// a destroyed window leaves behind, translation and dispatch, and a storm of random events.
#include "support/layer_window.h"
#include "support/platform_environment.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Stand-ins for window ids in the table, put right when a row runs in its own window.
constexpr Uint32 thisWindow = 1;
// Push sends any value but thisWindow to the real id plus 1000, so the two constants need only
// differ.
constexpr Uint32 otherWindow = 2;

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = 0, bool repeat = false,
                   Uint32 windowId = thisWindow) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.windowID = windowId;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    // SDL looks this up in its current keyboard layout, and gives SDL_SCANCODE_UNKNOWN for a key
    // the layout lacks.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    // Modifiers travel in the event itself. Pushing an event leaves SDL's modifier state as it
    // was, so a row such as Alt+A has to pass KMOD_LALT here.
    e.key.keysym.mod = mod;
    return e;
}

// For a size change data1 is the width and data2 the height. The id is fixed to thisWindow, so the
// foreign-window case is made with a key event instead.
SDL_Event WindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.type = SDL_WINDOWEVENT;
    e.window.windowID = thisWindow;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Puts the event into SDL's queue for the window, the stand-in id put right.
void Push(SDL_Event event, HWND window) {
    const Uint32 id = SDL_GetWindowID(SdlPartOf(window).window);
    // Whatever is not a window event is taken for a key event. Other kinds, such as SDL_QUIT, must
    // go to SDL_PushEvent directly.
    Uint32 &target = event.type == SDL_WINDOWEVENT ? event.window.windowID : event.key.windowID;
    target = target == thisWindow ? id : id + 1000;
    // SDL copies the event, so the local may go away. The result 1 means queued; 0 would mean
    // filtered out and a negative value a failure.
    EXPECT_EQ(SDL_PushEvent(&event), 1);
}

// In a key message's lParam, bit 29 says Alt was held, bit 30 that the key was already down, bit
// 31 that it is being released. The low word is the repeat count.
constexpr LPARAM bit29 = keyContextBit, bit30 = keyPreviousStateBit, bit31 = keyTransitionBit;

// SetUp does not stop on a failed open, so a test that uses the window asserts first that it is
// not null.
class SdlMessageTest : public ::testing::Test {
  protected:
    void SetUp() override { window = OpenRecordedWindow(); }
    HWND window = nullptr;
};

TEST_F(SdlMessageTest, EventsComeOutAsWindowMessages) {
    // Bits named in neither mask go unchecked. The "F1 down" row wants the count bit 1 set and
    // bits 29 to 31 clear, and says nothing of the scan code bits.
    struct Expected {
        UINT message;
        WPARAM wParam;
        LPARAM lParamMask;  // bits that must be set
        LPARAM lParamClear; // bits that must be clear
    };
    // An empty messages list is a claim too: the event must produce nothing at all.
    struct Case {
        const char *what;
        std::vector<SDL_Event> before; // what brings a new window into the state of the case
        SDL_Event event;
        std::vector<Expected> messages;
    };
    const SDL_Event minimise = WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    const SDL_Event focusLost = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    const SDL_Event focusGained = WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // A mask paired with its complement pins the whole lParam: MAKELPARAM(640, 480) is 0x01E00280,
    // and any other bit fails the row. In WM_ACTIVATE the high word of wParam tells whether the
    // window is minimised, so minimising expects 0x10001 and focus lost plain 0. The restore row
    // sets 640 by 480 before minimising, because that size has to come back in its WM_SIZE.
    const std::vector<Case> cases = {
        {"F1 down",
         {},
         KeyEvent(SDL_KEYDOWN, SDLK_F1),
         {{WM_KEYDOWN, VK_F1, 1, bit29 | bit30 | bit31}}},
        {"F1 repeat",
         {},
         KeyEvent(SDL_KEYDOWN, SDLK_F1, 0, true),
         {{WM_KEYDOWN, VK_F1, bit30, bit31}}},
        {"F1 up", {}, KeyEvent(SDL_KEYUP, SDLK_F1), {{WM_KEYUP, VK_F1, bit30 | bit31, 0}}},
        // SDL reports a key held while a window gains the focus as pressed again.
        {"F1 reported pressed again while held",
         {KeyEvent(SDL_KEYDOWN, SDLK_F1)},
         KeyEvent(SDL_KEYDOWN, SDLK_F1),
         {}},
        {"F1 held, its auto-repeat",
         {KeyEvent(SDL_KEYDOWN, SDLK_F1)},
         KeyEvent(SDL_KEYDOWN, SDLK_F1, 0, true),
         {{WM_KEYDOWN, VK_F1, bit30, bit31}}},
        {"F1 pressed again after its release",
         {KeyEvent(SDL_KEYDOWN, SDLK_F1), KeyEvent(SDL_KEYUP, SDLK_F1)},
         KeyEvent(SDL_KEYDOWN, SDLK_F1),
         {{WM_KEYDOWN, VK_F1, 1, bit30 | bit31}}},
        // Released while the focus was elsewhere, so with no event: SDL's key state at the
        // focus says it is up, and the next press is one.
        {"F1 pressed after a release away from the window",
         {KeyEvent(SDL_KEYDOWN, SDLK_F1), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
          WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         KeyEvent(SDL_KEYDOWN, SDLK_F1),
         {{WM_KEYDOWN, VK_F1, 1, bit30 | bit31}}},
        {"Esc down", {}, KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), {{WM_KEYDOWN, VK_ESCAPE, 1, bit30}}},
        {"shifted letter",
         {},
         KeyEvent(SDL_KEYDOWN, SDLK_q, KMOD_LSHIFT),
         {{WM_KEYDOWN, 'Q', 1, bit29}}},
        {"Alt+A", {}, KeyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LALT), {{WM_SYSKEYDOWN, 'A', bit29, 0}}},
        {"Alt up",
         {},
         KeyEvent(SDL_KEYUP, SDLK_a, KMOD_RALT),
         {{WM_SYSKEYUP, 'A', bit29 | bit31, 0}}},
        {"F10", {}, KeyEvent(SDL_KEYDOWN, SDLK_F10), {{WM_SYSKEYDOWN, VK_F10, 1, bit29}}},
        {"F10 up", {}, KeyEvent(SDL_KEYUP, SDLK_F10), {{WM_SYSKEYUP, VK_F10, bit31, 0}}},
        {"unknown key", {}, KeyEvent(SDL_KEYDOWN, SDLK_F13), {}},
        {"foreign window", {}, KeyEvent(SDL_KEYDOWN, SDLK_F1, 0, false, otherWindow), {}},
        {"close box", {}, WindowEvent(SDL_WINDOWEVENT_CLOSE), {{WM_SYSCOMMAND, SC_CLOSE, 0, 0}}},
        {"resize",
         {},
         WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480),
         {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), ~MAKELPARAM(640, 480)}}},
        {"minimise",
         {},
         minimise,
         {{WM_SYSCOMMAND, SC_MINIMIZE, 0, 0},
          {WM_SIZE, SIZE_MINIMIZED, 0, ~LPARAM{0}},
          {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0, 0}}},
        {"minimise twice", {minimise}, minimise, {}},
        {"focus lost while minimised", {minimise}, focusLost, {}},
        {"key while minimised",
         {minimise},
         KeyEvent(SDL_KEYDOWN, SDLK_F2),
         {{WM_SYSKEYDOWN, VK_F2, 1, 0}}},
        {"resize while minimised", {minimise}, WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1, 1), {}},
        {"restore",
         {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480), minimise},
         WindowEvent(SDL_WINDOWEVENT_RESTORED),
         {{WM_SYSCOMMAND, SC_RESTORE, 0, 0},
          {WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), ~MAKELPARAM(640, 480)},
          {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, 0},
          {WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0},
          {WM_SYSCOMMAND, SC_MONITORPOWER, 2, ~LPARAM{2}}}},
        {"restore when not minimised", {}, WindowEvent(SDL_WINDOWEVENT_RESTORED), {}},
        {"focus lost", {}, focusLost, {{WM_ACTIVATE, WA_INACTIVE, 0, 0}}},
        {"focus lost again", {focusLost}, focusLost, {}},
        {"focus gained",
         {focusLost},
         focusGained,
         {{WM_ACTIVATE, WA_ACTIVE, 0, 0},
          {WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0},
          {WM_SYSCOMMAND, SC_MONITORPOWER, 2, ~LPARAM{2}}}},
        {"focus gained again", {focusLost, focusGained}, focusGained, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row in a window of its own, brought into the row's state first.
        const HWND w = OpenRecordedWindow();
        if (!w) continue;
        // Pushed events do not change SDL's own keyboard state. That is why F1 counts as up at the
        // focus gain in the row released away from the window, though its key-down was pushed.
        for (const SDL_Event &e : c.before)
            Push(e, w);
        // Reading the queue is what makes the layer take in the earlier events. Their messages are
        // dropped here and on the next line, so only those of c.event are compared.
        Drain();
        seen.clear();
        Push(c.event, w);
        // Changes of state are sent to the procedure while the queue is read; input waits in
        // the queue. Both, in the order the procedure would see them.
        const auto queued = Drain();
        // Sent messages go first and queued ones after them, so a row that gave both kinds would
        // have to list them in that order.
        std::vector<Seen> messages = seen;
        for (const MSG &m : queued) {
            // The handle is checked here because it is not carried over into the merged list.
            EXPECT_EQ(m.hwnd, w);
            messages.push_back({m.message, m.wParam, m.lParam});
        }
        // A wrong count does not end the row: the loop below stops at the shorter list and still
        // shows which messages differ.
        EXPECT_EQ(messages.size(), c.messages.size());
        for (size_t i = 0; i < messages.size() && i < c.messages.size(); ++i) {
            const Expected &e = c.messages[i];
            EXPECT_EQ(messages[i].message, e.message) << "message " << i;
            EXPECT_EQ(messages[i].wParam, e.wParam) << "message " << i;
            EXPECT_EQ(messages[i].lParam & e.lParamMask, e.lParamMask) << "message " << i;
            EXPECT_EQ(messages[i].lParam & e.lParamClear, 0) << "message " << i;
        }
    }
}

SDL_Event ButtonEvent(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MotionEvent(Uint32 buttons, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.state = buttons;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event FingerEvent(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1.0f;
    return e;
}

using Message = std::tuple<UINT, WPARAM, LPARAM>;

// The pointer's messages of a window, as Windows gives them: what the events pushed for it
// become, in order.
std::vector<Message> PointerMessagesOf(HWND window, std::vector<SDL_Event> events) {
    const Uint32 id = SDL_GetWindowID(SdlPartOf(window).window);
    for (SDL_Event &e : events) {
        if (e.type == SDL_MOUSEMOTION) e.motion.windowID = id;
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) e.button.windowID = id;
        if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION)
            e.tfinger.windowID = id;
        EXPECT_EQ(SDL_PushEvent(&e), 1);
    }
    std::vector<Message> messages;
    for (const MSG &m : Drain()) {
        EXPECT_EQ(m.hwnd, window);
        messages.emplace_back(m.message, m.wParam, m.lParam);
    }
    return messages;
}

TEST_F(SdlMessageTest, TheLeftButtonAndFingersComeAsTheMouseMessagesOnce) {
    ASSERT_NE(window, nullptr);
    const struct {
        const char *what;
        std::vector<SDL_Event> events;
        std::vector<Message> messages;
    } cases[] = {
        {"a click",
         {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
          ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)}, {WM_LBUTTONUP, 0, MAKELPARAM(11, 21)}}},
        {"a drag",
         {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
          MotionEvent(SDL_BUTTON_LMASK, 30, 40), MotionEvent(SDL_BUTTON_LMASK, 500, 380),
          ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 500, 380)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)},
          {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40)},
          {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 380)},
          {WM_LBUTTONUP, 0, MAKELPARAM(500, 380)}}},
        // Held outside the window, SDL's captured drag goes on past its edges.
        {"a drag out of the window",
         {MotionEvent(SDL_BUTTON_LMASK, -4, 400)},
         {{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-4), 400)}}},
        {"moves with no button, or another one",
         {MotionEvent(0, 30, 40), MotionEvent(SDL_BUTTON_RMASK, 30, 40)},
         {}},
        {"the other buttons",
         {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20),
          ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 10, 20)},
         {}},
        // What SDL gives for a tap and a drag on a touch screen: the finger's own events and
        // the mouse's it makes of them. Each comes once.
        {"a finger's tap and drag",
         {FingerEvent(SDL_FINGERDOWN, 0.25f, 0.5f),
          ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 128, 192, SDL_TOUCH_MOUSEID),
          FingerEvent(SDL_FINGERMOTION, 0.5f, 0.5f),
          MotionEvent(SDL_BUTTON_LMASK, 256, 192, SDL_TOUCH_MOUSEID),
          FingerEvent(SDL_FINGERUP, 0.5f, 0.5f),
          ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 256, 192, SDL_TOUCH_MOUSEID)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(128, 192)},
          {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(256, 192)},
          {WM_LBUTTONUP, 0, MAKELPARAM(256, 192)}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PointerMessagesOf(window, c.events), c.messages) << c.what;
}

TEST(OutputPoint, IsTakenIntoTheScaledPicture) {
    // The program's 512 x 384 on outputs of other shapes: bars beside it, above and below it
    // (a point on them gives the picture's nearest edge, where a drag begun on the picture
    // goes on; a press there is not the program's, below).
    const struct {
        int outputWidth, outputHeight, x, y, pictureX, pictureY;
    } cases[] = {
        {1024, 768, 0, 0, 0, 0},          {1024, 768, 1023, 767, 511, 383},
        {1024, 768, 600, 500, 300, 250},  {1280, 720, 160, 0, 0, 0},
        {1280, 720, 1119, 719, 511, 383}, {1280, 720, 640, 360, 256, 192},
        {1280, 720, 100, 10, 0, 5},       {1280, 720, 159, 10, 0, 5},
        {800, 900, 400, 150, 256, 0},     {800, 900, 0, 100, 0, 0},
        {800, 900, 799, 749, 511, 383},   {800, 900, 10, 750, 6, 383},
    };
    for (const auto &c : cases) {
        int x = c.x, y = c.y;
        PointInPicture(x, y, 512, 384, c.outputWidth, c.outputHeight, x, y);
        EXPECT_EQ(std::pair(x, y), std::pair(c.pictureX, c.pictureY))
            << c.x << "," << c.y << " of " << c.outputWidth << " x " << c.outputHeight;
    }
}

namespace {

// The display switched to 512 x 384, which it lacks, and a popup shown over it: the window
// of an emulated mode.
void ShowEmulatedPopup(HWND &popup) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = 512;
    mode.dmPelsHeight = 384;
    mode.dmBitsPerPel = 16;
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    popup = CreateWindowExA(0, "Recorded", "popup", WS_POPUP, 0, 0, 512, 384, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    ShowWindow(popup, SW_SHOW);
}

} // namespace

TEST_F(SdlMessageTest, AScaledWindowsPointsAreThePictures) {
    // The display has no 512 x 384 mode: the popup covers its 1024 x 768, scaled by two.
    HWND popup = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowEmulatedPopup(popup));
    ASSERT_TRUE(SdlPartOf(LookUpWindow(popup)).scaled);
    EXPECT_EQ(PointerMessagesOf(popup, {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 500),
                                        MotionEvent(SDL_BUTTON_LMASK, 1023, 767)}),
              (std::vector<Message>{{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 250)},
                                    {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(511, 383)}}));
    DestroyWindow(popup);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(SdlMessageTest, APressOnTheBarsIsNotTheProgramsNorItsDragAndRelease) {
    // The popup over the emulated 512 x 384, its drawable made 1280 x 720 as a 16:9 output's:
    // the picture is 960 x 720 in columns 160 to 1119, bars beside it.
    HWND popup = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowEmulatedPopup(popup));
    SDL_Window *drawable = SdlPartOf(LookUpWindow(popup)).window;
    SDL_SetWindowSize(drawable, 1280, 720);
    int width = 0, height = 0;
    SDL_GetWindowSize(drawable, &width, &height);
    ASSERT_EQ(std::pair(width, height), std::pair(1280, 720));
    Drain();
    const auto down = [](int x, int y) {
        return ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
    };
    const auto up = [](int x, int y) {
        return ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
    };
    const auto drag = [](int x, int y) { return MotionEvent(SDL_BUTTON_LMASK, x, y); };
    const struct {
        const char *what;
        std::vector<SDL_Event> events;
        std::vector<Message> messages;
    } cases[] = {
        {"a click on the left bar, at its last column", {down(159, 360), up(159, 360)}, {}},
        {"a click on the right bar, at its first column", {down(1120, 10), up(1120, 10)}, {}},
        {"a press on a bar dragged onto the picture and released there",
         {down(1200, 360), drag(640, 360), drag(700, 400), up(700, 400)},
         {}},
        // The press on the bars is over with its release: the next one is the program's.
        {"a click on the bars, then one on the picture's edge columns",
         {down(100, 10), up(100, 10), down(160, 360), up(1119, 360)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 192)},
          {WM_LBUTTONUP, 0, MAKELPARAM(511, 192)}}},
        // A drag begun on the picture goes on at its nearest edge, to its release.
        {"a drag from the picture out onto a bar",
         {down(640, 360), drag(100, 10), up(100, 10)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(256, 192)},
          {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 5)},
          {WM_LBUTTONUP, 0, MAKELPARAM(0, 5)}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PointerMessagesOf(popup, c.events), c.messages) << c.what;
    DestroyWindow(popup);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(SdlMessageTest, QuitRequestClosesTheWindowAndQuitComesLast) {
    ASSERT_NE(window, nullptr);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // A quit event carries no window id to put right, so it bypasses Push.
    SDL_PushEvent(&quit);
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // The message is only read, never dispatched, so the window is still there for the second
    // half.
    EXPECT_EQ(m.message, WM_CLOSE);
    EXPECT_EQ(m.hwnd, window);

    // WM_QUIT waits behind everything else, and comes once.
    PostQuitMessage(7);
    Push(KeyEvent(SDL_KEYDOWN, SDLK_F5), window);
    // PM_NOREMOVE must leave the key where it is: the next call has to return the same message
    // again.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    // Handing out WM_QUIT uses up the request; a second one here would mean it was not cleared.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(SdlMessageTest, DestroyingAWindowDropsItsPostedMessagesAndKeepsTheOthers) {
    ASSERT_NE(window, nullptr);
    // Both windows post into the queue that Drain empties, which lets one be destroyed while
    // messages for both are waiting.
    const HWND other = CreateWindowExA(0, "Recorded", "other", WS_OVERLAPPEDWINDOW, 0, 0, 256, 256,
                                       nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    // Interleaved, so that what is kept must close up behind the head of the queue.
    for (WPARAM c = 'a'; c <= 'f'; ++c)
        ASSERT_EQ(Post(c % 2 ? window : other, WM_CHAR, c, 0), 1);
    // The code of 'a' is 97, so the odd codes a, c and e went to window and b, d and f to other.
    ASSERT_TRUE(DestroyWindow(other));
    std::string kept;
    for (const MSG &m : Drain()) {
        // Creating and destroying windows may queue messages of other kinds, which have no part in
        // the order checked here.
        if (m.message != WM_CHAR) continue;
        EXPECT_EQ(m.hwnd, window) << "a message of the destroyed window came";
        kept += static_cast<char>(m.wParam);
    }
    EXPECT_EQ(kept, "ace") << "the other window's messages, in their order";
}

TEST_F(SdlMessageTest, TranslateAddsCharactersAndDispatchDelivers) {
    ASSERT_NE(window, nullptr);
    MSG key{};
    key.hwnd = window;
    key.message = WM_KEYDOWN;
    key.wParam = 'A';
    EXPECT_TRUE(TranslateMessage(&key));
    // Translation posts WM_CHAR to the queue rather than calling the procedure, so it is found by
    // draining. The letter is small because no Shift is held.
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_CHAR);
    EXPECT_EQ(messages[0].wParam, WPARAM{'a'});
    key.wParam = VK_F1;
    EXPECT_FALSE(TranslateMessage(&key)) << "F1 types nothing";
    EXPECT_TRUE(Drain().empty());

    key.wParam = VK_F3;
    DispatchMessageA(&key);
    // A count of 1 also shows that neither translation above called the procedure.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_KEYDOWN);
    EXPECT_EQ(seen[0].wParam, VK_F3);
    seen.clear();
    key.hwnd = nullptr;
    EXPECT_EQ(DispatchMessageA(&key), 0);
    EXPECT_TRUE(seen.empty()) << "a message for no window goes nowhere";
}

TEST_F(SdlMessageTest, RandomEventsNeverCrashAndGiveOnlyVirtualKeys) {
    ASSERT_NE(window, nullptr);
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(7);
    const Uint32 types[] = {SDL_KEYDOWN, SDL_KEYUP, SDL_WINDOWEVENT, SDL_TEXTINPUT,
                            SDL_MOUSEMOTION};
    const Uint32 id = SDL_GetWindowID(SdlPartOf(window).window);
    for (int i = 0; i < 100'000; ++i) {
        SDL_Event e{};
        e.type = types[random() % std::size(types)];
        if (e.type == SDL_WINDOWEVENT) {
            // About half the events name the real window; the rest carry a random id, which the
            // layer must cope with.
            e.window.windowID = random() % 2 ? id : random();
            e.window.event = static_cast<Uint8>(random() % 20);
            e.window.data1 = static_cast<Sint32>(random());
            e.window.data2 = static_cast<Sint32>(random());
            // A close would come out as SC_CLOSE, as the table above shows. It is skipped after
            // its random draws, so the sequence that follows is the same either way.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) continue;
        } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            e.key.windowID = random() % 2 ? id : random();
            e.key.keysym.sym = static_cast<SDL_Keycode>(random());
            // Most of these values lie outside SDL's range of scan codes, so code that indexes by
            // scan code has to check it first.
            e.key.keysym.scancode = static_cast<SDL_Scancode>(random());
            e.key.keysym.mod = static_cast<Uint16>(random());
            e.key.repeat = static_cast<Uint8>(random() % 2);
        }
        // The call goes straight to the layer, past SDL's queue and its filters.
        TranslateSdlEvent(e);
        // Draining only now and then lets messages pile up, so the layer's queue is exercised with
        // more than one entry.
        if (i % 64 == 0) {
            for (const MSG &m : Drain()) {
                if (m.message == WM_KEYDOWN || m.message == WM_KEYUP ||
                    m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
                    // Only key messages are held to this limit, since in other messages wParam is
                    // not a key code.
                    ASSERT_LT(m.wParam, 256u);
                }
            }
        }
    }
}

// The initialiser runs before the tests start, so the display is ready when the first SetUp opens
// a window. The pointer itself is not read.
[[maybe_unused]] const auto *platform = UsePlatform("1024x768x24");

} // namespace
