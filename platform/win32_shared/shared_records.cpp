// The tables of classes and windows, the look-ups in them, and the one instance.
#include "win32_shared.h"

#include <cstring>

// A window handle is the address of a slot in a fixed table, so LookUpWindow compares it with each
// slot without reading through it, and a null or destroyed window's handle gives null.
RecordTables records;

namespace {

InstanceRecord programInstance;

} // namespace

HINSTANCE GetModuleHandleA(const char *) {
    return &programInstance;
}

WindowRecord *LookUpWindow(HWND window) {
    for (auto &w : records.windows) {
        if (&w == window && w.used) return &w;
    }
    return nullptr;
}

WindowRecord *WindowOfDeviceContext(HDC deviceContext) {
    if (!deviceContext) return nullptr;
    WindowRecord *w = LookUpWindow(deviceContext->owner);
    return (w && &w->deviceContext == deviceContext) ? w : nullptr;
}

ClassRecord *FindClass(const char *name) {
    if (!name) return nullptr;
    for (auto &c : records.classes) {
        if (c.used && std::strncmp(c.name.data(), name, c.name.size()) == 0) return &c;
    }
    return nullptr;
}

// The pointer must lie in records.windows, but its slot need not be used yet: CreateWindowExA
// opens the canvas before setting used.
size_t WindowIndex(const WindowRecord *window) {
    return static_cast<size_t>(window - records.windows.data());
}
