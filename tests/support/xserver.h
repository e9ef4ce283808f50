// X servers that a test starts for itself: Xvfb with one fixed screen, or Xorg with the dummy
// video driver, which can really change its mode. Each picks a free display number.
#pragma once

#include <string>
#include <sys/types.h>

struct XServer {
    pid_t pid = -1;
    std::string display;   // ":N"
    std::string directory; // the server's own files, removed when it stops
};

// Starts Xvfb with one screen of the given geometry ("1024x768x24"); empty display on failure.
XServer StartXvfb(const std::string &screen);
// Starts Xorg on the dummy driver with the modes 1024x768 and 512x384 at 24 bits, in 1024x768.
XServer StartDummyXorg();
// Ends the server and waits for it.
void StopXServer(XServer &server);
// Points DISPLAY at the server for this process and its children.
void UseXServer(const XServer &server);
