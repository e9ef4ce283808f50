// Pictures saved in files (PNG, GIF and whatever else ImageMagick reads), read back as the
// tests read the screen. Transparent parts read as black, the program's background.
#pragma once

#include "picture.h"

#include <string>
#include <vector>

// Every frame the file holds, in order; none, and why in the error, if it cannot be read.
std::vector<Picture> ReadPictures(const std::string &path, std::string &error);
