// The floor of the frame benchmark (what a frame costs at the least): one frame's GL call stream,
// worked out in advance from the model as RenderFrame would draw it, and sent again from arrays.
// The render test checks that the two streams are the same, call for call.
#pragma once

#include <vector>

struct ReplayedFrame {
    std::vector<float> normals;  // 3 per normal sent
    std::vector<float> vertices; // 12 per cell
    std::vector<float> drops;    // x, d, z per drop line
    int normalsPerCell = 0;
    float angle = 0.0f;
};

// Works out the next frame's stream from the model and the normal flags, leaving the model as
// it was. Needs a current context: the normals are read back from it.
ReplayedFrame PrepareReplayedFrame();
// Sends the stream.
void ReplayFrame(const ReplayedFrame &frame);
