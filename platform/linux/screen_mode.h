// What one CRTC of the screen shows, and the screen around it: enough to put both back as
// they were. Plain numbers, so that the layer's state, the display guardian's orders and
// their pipe can hold it without Xlib; x11_modes.h reads and sets it through XRandR.
#pragma once

struct ScreenMode {
    unsigned long crtc = 0;      // an RRCrtc
    unsigned long mode = 0;      // an RRMode
    int x = 0, y = 0;            // the CRTC's place on the screen
    int width = 0, height = 0;   // the area it shows, rotation applied
    unsigned short rotation = 1; // a Rotation: RR_Rotate_0
    int screenWidth = 0, screenHeight = 0;
    int screenMmWidth = 0, screenMmHeight = 0;
};
