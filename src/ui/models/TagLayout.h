// The arithmetic of the category tag bar: which row each tag goes to, how tall the bar becomes,
// and the looks of private and public tags.
#pragma once

#include <string>
#include <vector>

namespace ui {

// Fixed measures of the tag bar.
constexpr int kTagRowHeight = 24;        // one row of tags
constexpr int kTagRowGap = 6;            // spacer above every row
constexpr int kTagGap = 6;               // spacer left of every tag
constexpr int kTagTextMargin = 16;       // a tag is its text plus this
constexpr int kTagBottomGap = 12;        // spacer under the last row
constexpr int kTagAutoHeightLimit = 200; // at this total height or more the bar stops growing
constexpr int kTagMinLayoutWidth = 100;  // narrower widths are transient: the last real one is used
constexpr int kDefaultTagBarHeight = 120;

// Room a tag takes in its row: its own spacer and its text margin.
constexpr int TagRoom(int textWidth) { return textWidth + kTagGap + kTagTextMargin; }
// Width of the tag's option control.
constexpr int TagWidth(int textWidth) { return textWidth + kTagTextMargin; }

struct TagRows {
    // Row index (from 0) of each tag, in the order given.
    std::vector<int> rowOf;
    int rows = 1;
    // Spacers and rows from the top, with the bottom spacer: 30 per row + 12.
    int totalHeight = kTagRowGap + kTagRowHeight + kTagBottomGap;
};

// Tags fill a row left to right; one that would pass `availableWidth` opens a new row. A tag that
// is wider than the whole bar still starts its row rather than leaving an empty row behind.
TagRows LayoutTagRows(const std::vector<int>& textWidths, int availableWidth);

// The bar's fixed height after a layout: the content's height while it stays below the limit,
// otherwise the height it has (the bar then scrolls).
int AutoTagBarHeight(int totalHeight, int currentHeight);

// Attribute lists of a tag option by the category's type (private blue, public green).
const std::wstring& TagAttributes(int categoryType);

}  // namespace ui
