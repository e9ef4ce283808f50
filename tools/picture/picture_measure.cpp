// Says of each picture file what the tests read off a frame, one line a frame:
//   <file> <frame> <shading steps per mille> <drop lines>
// so that a script can choose a frame by the same measures (scripts/headless-run.sh).
#include "picture_file.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        const auto frames = ReadPictures(argv[i], error);
        if (frames.empty()) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            ++failures;
        }
        for (size_t frame = 0; frame < frames.size(); ++frame) {
            std::printf("%s %zu %.1f %d\n", argv[i], frame, ShadingSteps(frames[frame]),
                        DropLines(frames[frame]));
        }
    }
    return failures ? 1 : 0;
}
