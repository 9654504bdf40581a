// The search list's arithmetic and hint texts.
#include "ui/models/SearchListRules.h"

#include <algorithm>

namespace ui {

// The row height is scaled once and then multiplied, so rounding happens per row. With scale 1 and
// 7 results, min(7, 4) = 4 rows of 22 give 88 pixels.
int SearchListRowsHeight(int resultCount, const platform::DpiScale& scale) {
    const int rowHeight = scale.Scale(kSearchRowHeight);
    // A count of zero or below sizes the list for the hint rows, so the list never collapses to no
    // height.
    if (resultCount <= 0) return kHintRowCount * rowHeight;
    return std::min(resultCount, kSearchListVisibleRows) * rowHeight;
}

platform::Rect SearchListRect(const platform::Rect& barScreen, const platform::Rect& workArea, int rowsHeight,
                              const platform::DpiScale& scale) {
    const int height = rowsHeight + scale.Scale(kSearchListFrame);
    // The room test adds the scaled margin to the rows' height only, not the frame. At scale 1
    // with the bar bottom at 500 and rows of 88, the list opens below only when the work area's
    // bottom is above 596.
    if (workArea.bottom > barScreen.bottom + rowsHeight + scale.Scale(kSearchListBelowMargin)) {
        return {barScreen.left, barScreen.bottom, barScreen.right, barScreen.bottom + height};
    }
    // Otherwise the list's bottom edge meets the bar's top edge.
    return {barScreen.left, barScreen.top - height, barScreen.right, barScreen.top};
}

std::wstring HintRowText(HintRow row, const std::wstring& keyword) {
    // Only TypedReply embeds the keyword, in brackets. Any other value gets the fixed new-answer
    // text.
    if (row == HintRow::TypedReply) return L"【" + keyword + L"】<--选中可直接回复输入内容";
    return L"鼠标或键盘上下键选中[本行]可直接新增回复";
}

int QuestionLabelWidth(bool hasQuestion, int measuredWidth) {
    // Without a question the width is 1, not 0. A measured width is kept between 1 and 1000, so a
    // zero or negative measure also gives 1.
    if (!hasQuestion) return 1;
    return std::clamp(measuredWidth, 1, kQuestionLabelMaxWidth);
}

}  // namespace ui
