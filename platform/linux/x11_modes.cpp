/*
 * Reads, plans and sets the mode of one CRTC through XRandR. ReadScreenMode fills a ScreenMode
 * with what the server reports, FindScreenMode derives from it a target with another mode and
 * screen size, SetScreenMode applies such a target, and ScreenShows compares one with the server's
 * state. The two requests that change the screen run between StartChecking and StopChecking, which
 * share three variables, so only one check can be open at a time. Records fetched from XRandR are
 * freed in the function that fetched them.
 */
#include "x11_modes.h"

#include <algorithm>

namespace {

// Errors of the requests made between StartChecking and StopChecking on the checked
// connection are noted, where Xlib's default handler would end the process; errors on any
// other connection go to the handler that was there before.
Display *checkedDisplay = nullptr;
int checkedError = 0;
XErrorHandler otherHandler = nullptr;

int NoteError(Display *display, XErrorEvent *event) {
    if (display == checkedDisplay) {
        // Later errors may only follow from the first, so the first code is kept.
        if (checkedError == 0) checkedError = event->error_code;
        return 0;
    }
    return otherHandler ? otherHandler(display, event) : 0;
}

void StartChecking(Display *display) {
    // Errors of earlier requests must arrive while the old handler is still in place, or they
    // would count against this check.
    XSync(display, False);
    checkedDisplay = display;
    checkedError = 0;
    otherHandler = XSetErrorHandler(NoteError);
}

// The first error since StartChecking, 0 if none.
int StopChecking(Display *display) {
    // Xlib buffers requests and their errors come back late; without this round trip an error
    // could arrive after NoteError is gone.
    XSync(display, False);
    XSetErrorHandler(otherHandler);
    checkedDisplay = nullptr;
    return checkedError;
}

Window Root(Display *display) {
    return DefaultRootWindow(display);
}

// The root window's size now. Xlib's own record of it changes only with the events this
// connection does not read, so the server is asked.
void RootSize(Display *display, int &width, int &height) {
    // If XGetGeometry fails, the zeros set here are what the caller gets.
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(display, Root(display), &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

// A length in millimetres for a screen of 'pixels', at the density the screen had when the
// connection was opened; 96 dots per inch where the server gave no size.
int Millimetres(int pixels, int screenPixels, int screenMillimetres) {
    // 1280 pixels on a screen opened at 1920 pixels and 508 mm give 508 * 1280 / 1920 = 338 mm,
    // rounded down. The product is taken as long before dividing.
    if (screenPixels > 0 && screenMillimetres > 0)
        return static_cast<int>(static_cast<long>(screenMillimetres) * pixels / screenPixels);
    // 254 / 960 is 25.4 mm over 96 dots: 1920 pixels give 508 mm.
    return static_cast<int>(pixels * 254L / 960L);
}

void ReadScreenSize(Display *display, ScreenMode &mode) {
    // Comes first, because the millimetres below are worked out from these pixels.
    RootSize(display, mode.screenWidth, mode.screenHeight);
    const int screen = DefaultScreen(display);
    mode.screenMmWidth = Millimetres(mode.screenWidth, DisplayWidth(display, screen),
                                     DisplayWidthMM(display, screen));
    mode.screenMmHeight = Millimetres(mode.screenHeight, DisplayHeight(display, screen),
                                      DisplayHeightMM(display, screen));
}

// The result points into 'resources' and is valid only until that is freed.
const XRRModeInfo *ModeInfo(const XRRScreenResources *resources, RRMode mode) {
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].id == mode) return &resources->modes[i];
    }
    return nullptr;
}

bool Offers(Display *display, XRRScreenResources *resources, RROutput output, RRMode mode) {
    XRROutputInfo *info = XRRGetOutputInfo(display, resources, output);
    if (!info) return false;
    const bool offered =
        std::find(info->modes, info->modes + info->nmode, mode) != info->modes + info->nmode;
    XRRFreeOutputInfo(info);
    return offered;
}

// The size may be an interim one, so its millimetres are scaled from the target's, which keeps the
// density the same at each step. XRRSetScreenSize returns nothing; a refusal shows only as an X
// error.
bool SetScreenSize(Display *display, int width, int height, const ScreenMode &target) {
    StartChecking(display);
    XRRSetScreenSize(display, Root(display), width, height,
                     Millimetres(width, target.screenWidth, target.screenMmWidth),
                     Millimetres(height, target.screenHeight, target.screenMmHeight));
    return StopChecking(display) == 0;
}

bool SetCrtc(Display *display, const ScreenMode &target) {
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, Root(display));
    if (!resources) return false;
    // Read for its outputs: the CRTC keeps driving those it drives now, and only mode, place and
    // rotation come from the target.
    XRRCrtcInfo *crtc = XRRGetCrtcInfo(display, resources, target.crtc);
    bool done = false;
    if (crtc) {
        StartChecking(display);
        const Status status =
            XRRSetCrtcConfig(display, resources, target.crtc, CurrentTime, target.x, target.y,
                             target.mode, target.rotation, crtc->outputs, crtc->noutput);
        // A refusal can come as an X error or as a status in the reply, so both are checked.
        done = StopChecking(display) == 0 && status == RRSetConfigSuccess;
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return done;
}

} // namespace

bool HasScreenModes(Display *display) {
    int event = 0, error = 0, major = 0, minor = 0;
    // Version 1.3 brought XRRGetScreenResourcesCurrent and XRRGetOutputPrimary, both used here.
    // 1.2 fails the test; 1.3 and 2.0 pass.
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 3));
}

bool ReadCrtcMode(Display *display, RRCrtc crtc, ScreenMode &now) {
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, Root(display));
    if (!resources) return false;
    XRRCrtcInfo *info = XRRGetCrtcInfo(display, resources, crtc);
    const bool lit = info && info->mode != None;
    // 'now' is written only for a lit CRTC; otherwise the caller's value stays as it was.
    if (lit) {
        now = ScreenMode{};
        now.crtc = crtc;
        now.mode = info->mode;
        now.x = info->x;
        now.y = info->y;
        now.width = static_cast<int>(info->width);
        now.height = static_cast<int>(info->height);
        now.rotation = info->rotation;
        ReadScreenSize(display, now);
    }
    if (info) XRRFreeCrtcInfo(info);
    XRRFreeScreenResources(resources);
    return lit;
}

bool ReadScreenMode(Display *display, ScreenMode &now) {
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, Root(display));
    if (!resources) return false;
    RRCrtc crtc = None;
    if (const RROutput primary = XRRGetOutputPrimary(display, Root(display)); primary != None) {
        if (XRROutputInfo *output = XRRGetOutputInfo(display, resources, primary)) {
            crtc = output->crtc;
            XRRFreeOutputInfo(output);
        }
    }
    // A primary output without a lit CRTC falls through to the scan below, which stops at the
    // first lit one.
    bool found = crtc != None && ReadCrtcMode(display, crtc, now);
    for (int i = 0; i < resources->ncrtc && !found; ++i)
        found = ReadCrtcMode(display, resources->crtcs[i], now);
    XRRFreeScreenResources(resources);
    return found;
}

bool FindScreenMode(Display *display, const ScreenMode &now, int width, int height,
                    ScreenMode &target) {
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, Root(display));
    if (!resources) return false;
    XRRCrtcInfo *crtc = XRRGetCrtcInfo(display, resources, now.crtc);
    // The first output's list supplies the candidates; a CRTC that drives no output has none, and
    // the search fails.
    XRROutputInfo *output = crtc && crtc->noutput > 0
                                ? XRRGetOutputInfo(display, resources, crtc->outputs[0])
                                : nullptr;
    // Mode sizes are given unrotated, while the wanted size is as seen on the screen: on a turned
    // CRTC, a wanted 1080 x 1920 matches a 1920 x 1080 mode.
    const bool turned = (now.rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
    bool found = false;
    // The output lists its modes best first, as xrandr picks them by size.
    for (int i = 0; output && i < output->nmode && !found; ++i) {
        const XRRModeInfo *mode = ModeInfo(resources, output->modes[i]);
        if (!mode || (mode->modeFlags & (RR_Interlace | RR_DoubleScan))) continue;
        const int w = static_cast<int>(turned ? mode->height : mode->width);
        const int h = static_cast<int>(turned ? mode->width : mode->height);
        if (w != width || h != height) continue;
        bool everywhere = true;
        // Starts at 1, since the mode came from output 0's own list.
        for (int o = 1; o < crtc->noutput && everywhere; ++o)
            everywhere = Offers(display, resources, crtc->outputs[o], mode->id);
        if (!everywhere) continue;
        // Place, rotation and CRTC carry over from 'now'; only what changes is overwritten.
        target = now;
        target.mode = mode->id;
        target.width = w;
        target.height = h;
        found = true;
    }
    if (found) {
        // The screen just holds every lit CRTC, this one changed.
        int right = target.x + target.width, bottom = target.y + target.height;
        for (int i = 0; i < resources->ncrtc; ++i) {
            // The server still reports this CRTC's old size, which would keep the screen from
            // shrinking.
            if (resources->crtcs[i] == now.crtc) continue;
            XRRCrtcInfo *other = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
            if (other && other->mode != None) {
                // With this CRTC going to 1280 wide at x 0 and another 1920 wide at x 1920, right
                // becomes 3840, and the screen keeps that width.
                right = std::max(right, other->x + static_cast<int>(other->width));
                bottom = std::max(bottom, other->y + static_cast<int>(other->height));
            }
            if (other) XRRFreeCrtcInfo(other);
        }
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        XRRGetScreenSizeRange(display, Root(display), &minWidth, &minHeight, &maxWidth, &maxHeight);
        // A size below the server's minimum is raised to it; one above the maximum makes the
        // search fail below, with 'target' already written.
        target.screenWidth = std::max(right, minWidth);
        target.screenHeight = std::max(bottom, minHeight);
        target.screenMmWidth = Millimetres(target.screenWidth, now.screenWidth, now.screenMmWidth);
        target.screenMmHeight =
            Millimetres(target.screenHeight, now.screenHeight, now.screenMmHeight);
        found = target.screenWidth <= maxWidth && target.screenHeight <= maxHeight;
    }
    if (output) XRRFreeOutputInfo(output);
    if (crtc) XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(resources);
    return found;
}

bool SetScreenMode(Display *display, const ScreenMode &target, const char *&failed) {
    failed = nullptr;
    // Other clients see the screen change once, not each step of it.
    XGrabServer(display);
    int width = 0, height = 0;
    RootSize(display, width, height);
    // The interim size holds both the old and the new layout. From 1280 x 1024 to 1366 x 768 it is
    // 1366 x 1024: the screen grows in width, the CRTC changes, then the height shrinks.
    const int wider = std::max(width, target.screenWidth);
    const int taller = std::max(height, target.screenHeight);
    // Each step runs only if those before it succeeded, and a step that would change nothing is
    // skipped.
    if ((wider != width || taller != height) && !SetScreenSize(display, wider, taller, target)) {
        failed = "XRRSetScreenSize";
    } else if (!SetCrtc(display, target)) {
        failed = "XRRSetCrtcConfig";
    } else if ((wider != target.screenWidth || taller != target.screenHeight) &&
               !SetScreenSize(display, target.screenWidth, target.screenHeight, target)) {
        failed = "XRRSetScreenSize";
    }
    // Reached after failures too, since a grab left in place would stall the other clients. The
    // XSync after it sends the release at once instead of leaving it in Xlib's buffer.
    XUngrabServer(display);
    XSync(display, False);
    return failed == nullptr;
}

bool ScreenShows(Display *display, const ScreenMode &mode) {
    ScreenMode now;
    // ReadCrtcMode must succeed before the fields of 'now' are compared, as it leaves them
    // unfilled otherwise.
    return ReadCrtcMode(display, mode.crtc, now) && now.mode == mode.mode && now.x == mode.x &&
           now.y == mode.y && now.screenWidth == mode.screenWidth &&
           now.screenHeight == mode.screenHeight;
}
