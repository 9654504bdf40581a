// Parsing of skin attribute texts: attribute lists, numbers, rectangles, colours and image specs.
#pragma once

#include "uikit/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace uikit {

using AttributeList = std::vector<std::pair<std::wstring, std::wstring>>;

// Splits `name="value" other="x"` into pairs, in order. Values may use single or double quotes;
// a quote of the other kind inside a value is plain text. Stray characters between pairs (such
// as an extra quote) are skipped, a name without '=' or an unterminated value ends the list.
AttributeList ParseAttributeList(std::wstring_view text);

// Leading integer of the text (optional sign); 0 when there is none.
int ParseInt(std::wstring_view text);
// "true"/"1" (any case) are true, anything else false.
bool ParseBool(std::wstring_view text);
// "l,t,r,b": missing numbers are 0.
Rect ParseRect(std::wstring_view text);
// "cx,cy".
Size ParseSize(std::wstring_view text);
// "#AARRGGBB", "AARRGGBB", "0xAARRGGBB" or six digits "#RRGGBB" (opaque). 0 when unreadable.
std::uint32_t ParseColor(std::wstring_view text);

// An image reference: either a bare file name or `file='x.png' source='..' dest='..' corner='..'`.
struct ImageSpec {
    std::wstring file;
    Rect source;          // part of the image to draw; empty = whole image
    Rect dest;            // where inside the control; empty = whole control
    Rect corner;          // nine-grid margins kept unscaled
    std::uint32_t mask = 0;
    bool hasSource = false;
    bool hasDest = false;

    bool IsEmpty() const { return file.empty(); }
};

ImageSpec ParseImageSpec(std::wstring_view text);

}  // namespace uikit
