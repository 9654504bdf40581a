// Tag bar rows and height.
#include "ui/models/TagLayout.h"

#include "store/FaqInfo.h"

namespace ui {

TagRows LayoutTagRows(const std::vector<int>& textWidths, int availableWidth) {
    TagRows result;
    result.rowOf.reserve(textWidths.size());
    int running = 0;
    for (int width : textWidths) {
        const int needed = TagRoom(width);
        // A new row opens only when the current row already holds a tag, so a first tag wider than
        // the bar stays on its row. With 200 available and widths 100 and 60, the rooms are 122
        // and 82. Since 204 > 200, the second tag opens row index 1 and the total height grows
        // from 42 to 72.
        if (running > 0 && running + needed > availableWidth) {
            ++result.rows;
            result.totalHeight += kTagRowGap + kTagRowHeight;
            running = needed;
        } else {
            running += needed;
        }
        // rows counts from 1, so the tag's index is rows - 1.
        result.rowOf.push_back(result.rows - 1);
    }
    return result;
}

int AutoTagBarHeight(int totalHeight, int currentHeight) {
    // At exactly 200 or more the current height is kept.
    return totalHeight < kTagAutoHeightLimit ? totalHeight : currentHeight;
}

const std::wstring& TagAttributes(int categoryType) {
    static const std::wstring kPrivate =
        L"group=\"tagcate\" bkcolor=\"#ff69a2cf\" hotbkcolor=\"#ff0664b0\" selectedbkcolor=\"#ff0664b0\" "
        L"textcolor=\"#fff3f8fb\"";
    static const std::wstring kPublic =
        L"group=\"tagcate\" bkcolor=\"#ff82c28e\" hotbkcolor=\"#ff2f9944\" selectedbkcolor=\"#ff2f9944\" "
        L"textcolor=\"#fff3f8fb\"";
    // Any type other than kPrivateType gets the public look. The returned references point to
    // function statics, so they stay valid after the call.
    return categoryType == kPrivateType ? kPrivate : kPublic;
}

}  // namespace ui
