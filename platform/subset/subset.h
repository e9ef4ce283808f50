// What the Win32 subsets of Linux (platform/linux/) and the web (platform/web/) share: the parts
// that only keep records and move messages, with nothing of SDL, X11, the browser or GL. Each
// layer includes this from its own main header, which says what the platform honours and
// ignores; this folder includes nothing of theirs.
//   subset_queue.cpp  the message queue and the quit message
// The shell never includes this file; tests of the layers may.
#pragma once

#include "win32.h"

#include <array>

// subset_queue.cpp: posted messages in the order they were posted, then WM_QUIT once it was
// asked for and nothing else is waiting. The layer stamps each message with its time and the
// pointer's place before it is queued.

inline constexpr int queueCapacity = 512;

struct MessageQueue {
    // Oldest at head.
    std::array<MSG, queueCapacity> messages{};
    int head = 0, count = 0;
    bool quitPosted = false;
    int quitCode = 0;
};

extern MessageQueue messageQueue;

// Queues a stamped message behind those already waiting; 1, or 0 when the queue is full.
int QueueMessage(const MSG &message);
// Drops the posted messages of a window that is going away.
void DropMessagesFor(HWND window);
// Whether a posted message is waiting.
bool MessageWaiting();
// Gives the oldest posted message; false when none is waiting. Taken off the queue when
// 'remove' is set.
bool TakePosted(MSG &message, bool remove);
// Gives the exit code of the quit that was asked for, once; false when none was. Taken when
// 'remove' is set. The layer asks only once no posted message is left.
bool TakeQuit(int &exitCode, bool remove);
