/*
 * Runs ImageMagick's convert in a child process and reads the file back through a pipe as a stream
 * of binary PPM images. The whole output is gathered in memory and the child's exit status checked
 * before any of it is parsed. The parser then walks the text with one shared position, which the
 * header reader moves along, and packs each pixel into the 0xRRGGBB form that the measures in
 * picture.h work on.
 */
#include "picture_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The next number of a PPM header, past white space and comments; -1 at the end.
int HeaderNumber(const std::string &text, size_t &at) {
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at < text.size() && text[at] == '#') {
            while (at < text.size() && text[at] != '\n')
                ++at;
            continue;
        }
        break;
    }
    // The position is left on the first character after the digits, so the caller can step over
    // the single byte that ends the header.
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return -1;
    int value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        value = value * 10 + (text[at++] - '0');
    return value;
}

// The frames of a run of binary PPM images with 8 bits a channel.
std::vector<Picture> ParsePpm(const std::string &text) {
    std::vector<Picture> frames;
    size_t at = 0;
    while (at + 2 <= text.size() && text.compare(at, 2, "P6") == 0) {
        at += 2;
        const int width = HeaderNumber(text, at), height = HeaderNumber(text, at);
        const int largest = HeaderNumber(text, at);
        // One white-space byte ends the header.
        ++at;
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
        // A 2 x 2 frame needs 12 bytes. A bad header or a frame cut short ends the parse, but the
        // frames already read are kept.
        if (width <= 0 || height <= 0 || largest != 255 || at + size > text.size()) break;
        Picture picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (unsigned &pixel : picture.pixels) {
            const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
            // Bytes 255, 128, 0 become 0xFF8000.
            pixel = (unsigned(byte(0)) << 16) | (unsigned(byte(1)) << 8) | byte(2);
            at += 3;
        }
        frames.push_back(std::move(picture));
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    }
    return frames;
}

} // namespace

std::vector<Picture> ReadPictures(const std::string &path, std::string &error) {
    int out[2] = {-1, -1};
    if (pipe(out) != 0) {
        error = "pipe failed";
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // An animation's frames each whole (a GIF may store only what changed); an icon's
        // frames each at its own size. Black where transparent.
        const bool animation = path.size() > 4 && path.compare(path.size() - 4, 4, ".gif") == 0;
        execlp("convert", "convert", path.c_str(), animation ? "-coalesce" : "+repage",
               "-background", "black", "-alpha", "remove", "-alpha", "off", "-depth", "8", "ppm:-",
               static_cast<char *>(nullptr));
        // Reached only if convert could not be started; the non-zero status makes the parent
        // report an error.
        _exit(127);
    }
    // The read below sees the end of the output only once every write end is closed, this
    // process's own included.
    close(out[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t n = 0; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
    // block in writing and never exit.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "convert could not read " + path;
        return {};
    }
    std::vector<Picture> frames = ParsePpm(text);
    if (frames.empty()) error = "no picture in " + path;
    return frames;
}
