// The frames build of the model and the renderer: compiled with this header in front of them,
// their rand(), srand() and time() are one generator and one clock of the tests' own
// (frames.cpp), so that the Linux program and the web page see the same rain at the same frame.
#pragma once

#include <cstdlib>
#include <ctime>

namespace std {
int SameRand() noexcept;
void SameSrand(unsigned seed) noexcept;
time_t SameTime(time_t *out) noexcept;
} // namespace std

using std::SameRand;
using std::SameSrand;
using std::SameTime;

#define rand SameRand
#define srand SameSrand
#define time SameTime
