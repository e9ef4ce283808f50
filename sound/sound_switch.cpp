#include "sound_switch.h"

#include "../render/render.h"
#include "../surface/surface.h"
#include "sound.h"
#include "sound_output.h"

#include <cmath>
#include <numbers>

void (*splashHanded)(long long frame, float pan) = nullptr;

namespace {

bool soundOn = false;

// A stroke's trail lays a splash every 2 grid points, up to 99 of them in one frame: heard
// each, a fast drag would be a roar. The pointer's splashes are heard one in strokeSpacing
// frames of sound at the most, so that a drag gives a run of bubbles; every raindrop is heard.
constexpr std::int64_t strokeSpacing = soundRate / 40;
std::int64_t strokeHeardAt = -strokeSpacing;

// Each splash as the model makes it: placed across the picture as the frame on the screen is
// turned, and its height as its strength.
void HearSplash(int row, int column, float height, bool byPointer) {
    if (byPointer && SoundFramesRendered() + soundDelay < strokeHeardAt + strokeSpacing) return;
    const float pan = SplashPan(row, column, SwingAngle(frameCount), viewWidth, viewHeight);
    const long long heardAt = QueueSplash(pan, height);
    if (byPointer && heardAt >= 0) strokeHeardAt = heardAt;
    if (splashHanded) splashHanded(heardAt, pan);
}

void HearFrame() {
    MarkFrameDrawn();
}

} // namespace

float SplashPan(int row, int column, int swing, int width, int height) {
    if (width < 1 || height < 1) return 0.0f;
    // The point in the grid's coordinates, turned as glRotatef(swing, 0, 1, 0) turns it.
    const double x = row - gridSize / 2, z = column - gridSize / 2;
    const double radians = swing * std::numbers::pi / 180.0;
    const double turnedX = x * std::cos(radians) + z * std::sin(radians);
    const double turnedZ = -x * std::sin(radians) + z * std::cos(radians);
    // Seen from the eye towards the centre, as gluLookAt places it: across (side) and ahead.
    const double ax = turnedX - viewEye.x, ay = -viewEye.y, az = turnedZ - viewEye.z;
    const double fx = viewCentre.x - viewEye.x, fy = viewCentre.y - viewEye.y,
                 fz = viewCentre.z - viewEye.z;
    const double forwardLength = std::sqrt(fx * fx + fy * fy + fz * fz);
    // side = forward x up, with up (0, 1, 0).
    const double sx = -fz, sz = fx;
    const double sideLength = std::sqrt(sx * sx + sz * sz);
    const double across = (ax * sx + az * sz) / sideLength;
    const double ahead = (ax * fx + ay * fy + az * fz) / forwardLength;
    if (ahead <= 0.0) return 0.0f;
    // Through gluPerspective's projection to the picture's x, -1 to 1.
    const double f = 1.0 / std::tan(viewFieldOfView * std::numbers::pi / 360.0);
    const double aspect = static_cast<double>(width) / height;
    const double pictureX = across / ahead * f / aspect;
    return static_cast<float>(pictureX < -1.0 ? -1.0 : pictureX > 1.0 ? 1.0 : pictureX);
}

void ToggleSound() {
    if (soundOn) {
        CloseSoundOutput();
        splashHeard = nullptr;
        dropsAdvanced = nullptr;
        soundOn = false;
        return;
    }
    ResetSound();
    strokeHeardAt = -strokeSpacing;
    splashHeard = HearSplash;
    dropsAdvanced = HearFrame;
    soundOn = OpenSoundOutput();
    if (!soundOn) {
        splashHeard = nullptr;
        dropsAdvanced = nullptr;
    }
}

bool SoundPlaying() {
    return soundOn;
}
