// Points, sizes and rectangles in window client pixels, shared by controls, layout and canvases.
#pragma once

namespace uikit {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size& other) const { return cx == other.cx && cy == other.cy; }
};

// Right and bottom are exclusive, as in native window rectangles. The same type carries the four
// margins of "padding", "inset" and "corner" values (left, top, right, bottom).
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
    Rect Intersect(const Rect& other) const;
    Rect Deflate(const Rect& margins) const {
        return {left + margins.left, top + margins.top, right - margins.right, bottom - margins.bottom};
    }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const Rect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const Rect& other) const { return !(*this == other); }
};

inline Rect Rect::Intersect(const Rect& other) const {
    Rect r{left > other.left ? left : other.left, top > other.top ? top : other.top,
           right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
    if (r.IsEmpty()) return {};
    return r;
}

}  // namespace uikit
