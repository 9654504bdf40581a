// Portable handle types shared by every platform interface; no native header is needed to use them.
#pragma once

#include <cstdint>

namespace platform {

// A native window handle (HWND on Windows, a simulated window id in the headless backend).
using NativeWnd = std::uintptr_t;
constexpr NativeWnd kNoWindow = 0;

}  // namespace platform
