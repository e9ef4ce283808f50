// The one polling loop of the tests and benchmarks: a condition tried every 20 ms until it
// holds or a deadline passes. Tests wait through WaitFor (wait.h), which says what it waited for.
#pragma once

#include <chrono>
#include <thread>

// Whether the condition held within the seconds; it is tried once more at the deadline.
template <typename Condition> bool PollUntil(double seconds, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const bool last = std::chrono::steady_clock::now() >= end;
        if (condition()) return true;
        if (last) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
