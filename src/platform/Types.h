// Portable handle, geometry and message types shared by every platform interface; no native header
// is needed to use them.
#pragma once

#include <cstdint>

namespace platform {

// A native window handle (HWND on Windows, a simulated window id in the headless backend).
using NativeWnd = std::uintptr_t;
constexpr NativeWnd kNoWindow = 0;

// Window message number and its two parameters, sized like the native ones on every system.
using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point& other) const { return !(*this == other); }
};

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size& other) const { return cx == other.cx && cy == other.cy; }
};

// Right and bottom are exclusive, as in native window rectangles. The same type carries the four
// margins of a padding or inset (left, top, right, bottom).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
    Point Center() const { return {left + Width() / 2, top + Height() / 2}; }
    // The overlap of two rectangles; an empty rectangle at the origin when they do not overlap.
    Rect Intersect(const Rect& other) const {
        Rect r{left > other.left ? left : other.left, top > other.top ? top : other.top,
               right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
        return r.IsEmpty() ? Rect{} : r;
    }
    // Moves each side inwards by the matching margin.
    Rect Deflate(const Rect& margins) const {
        return {left + margins.left, top + margins.top, right - margins.right, bottom - margins.bottom};
    }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const Rect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const Rect& other) const { return !(*this == other); }
};

}  // namespace platform
