// The message queue: a ring of posted messages, and the one quit request that comes after them.
// It knows no window: a message taken from it is dispatched by shared_window.cpp.
#include "win32_shared.h"

#include <cstddef>

// Messages occupy count slots from head, wrapping at queueCapacity, so the tail is computed and
// not stored. The quit request is a flag and a code outside the ring: it takes no slot, and a full
// ring cannot keep it out. A later PostQuitMessage replaces the code of one still waiting.
MessageQueue messageQueue;

int QueueMessage(const MSG &message) {
    if (messageQueue.count == queueCapacity) return 0;
    messageQueue
        .messages[static_cast<size_t>((messageQueue.head + messageQueue.count) % queueCapacity)] =
        message;
    ++messageQueue.count;
    return 1;
}

// Compacts in place: kept never passes i, so no unread message is overwritten and the survivors
// keep their order. Dropping A from A, B, A leaves B at head and count 1.
void DropMessagesFor(HWND window) {
    int kept = 0;
    for (int i = 0; i < messageQueue.count; ++i) {
        const MSG m =
            messageQueue.messages[static_cast<size_t>((messageQueue.head + i) % queueCapacity)];
        if (m.hwnd != window)
            messageQueue
                .messages[static_cast<size_t>((messageQueue.head + kept++) % queueCapacity)] = m;
    }
    messageQueue.count = kept;
}

bool MessageWaiting() {
    return messageQueue.count > 0;
}

bool TakePosted(MSG &message, bool remove) {
    if (messageQueue.count == 0) return false;
    message = messageQueue.messages[static_cast<size_t>(messageQueue.head)];
    if (remove) {
        messageQueue.head = (messageQueue.head + 1) % queueCapacity;
        --messageQueue.count;
    }
    return true;
}

bool TakeQuit(int &exitCode, bool remove) {
    if (!messageQueue.quitPosted) return false;
    exitCode = messageQueue.quitCode;
    if (remove) messageQueue.quitPosted = false;
    return true;
}

void PostQuitMessage(int exitCode) {
    messageQueue.quitPosted = true;
    messageQueue.quitCode = exitCode;
}
