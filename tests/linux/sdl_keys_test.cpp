// The layer's keys: SDL's key codes as virtual-key codes, walked whole, and the characters a
// key-down types. Pure mappings: no display is needed.
#include "sdl_platform.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SdlKeys, EveryTableEntryIsAVirtualKeyAndUnknownKeysGiveZero) {
    for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k)
        EXPECT_EQ(VirtualKeyFromSdl(k), WPARAM('A' + (k - SDLK_a)));
    for (SDL_Keycode k = SDLK_0; k <= SDLK_9; ++k)
        EXPECT_EQ(VirtualKeyFromSdl(k), WPARAM('0' + (k - SDLK_0)));
    const SDL_Keycode functionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                        SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(VirtualKeyFromSdl(functionKeys[i]), VK_F1 + WPARAM(i));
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
    for (SDL_Keycode k = 0; k < 0x80; ++k) {
        const WPARAM vk = VirtualKeyFromSdl(k);
        EXPECT_LT(vk, 256u);
        if (vk) {
            EXPECT_TRUE(printable.insert(vk).second) << k;
        }
    }
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        EXPECT_LT(VirtualKeyFromSdl(SDL_SCANCODE_TO_KEYCODE(s)), 256u);
    }
}

TEST(SdlKeys, CharactersTypedByAKeyDown) {
    struct Case {
        WPARAM vk;
        bool shift;
        char typed;
    };
    for (const Case &c :
         {Case{'A', false, 'a'}, Case{'A', true, 'A'}, Case{'Z', false, 'z'}, Case{'7', false, '7'},
          Case{'1', true, '!'}, Case{'0', true, ')'}, Case{'9', true, '('},
          Case{VK_SPACE, false, ' '}, Case{VK_RETURN, false, '\r'}, Case{VK_BACK, false, '\b'},
          Case{VK_TAB, false, '\t'}, Case{VK_ESCAPE, false, '\x1B'}, Case{VK_F1, false, 0},
          Case{VK_SHIFT, true, 0}, Case{255, false, 0}}) {
        EXPECT_EQ(CharacterFromVirtualKey(c.vk, c.shift), c.typed) << c.vk << " shift " << c.shift;
    }
}

} // namespace
