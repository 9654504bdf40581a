// What the search list shows and where it opens: its height for a result count, its rectangle
// against the bar and the work area, and the two rows it shows when nothing was found.
#pragma once

#include "platform/DpiScale.h"
#include "platform/Types.h"

#include <string>

namespace ui {

// Every row of the search list is this high; at most this many rows show at once.
constexpr int kSearchRowHeight = 22;
constexpr int kSearchListVisibleRows = 4;
// The list window is this much taller than its rows (its frame and margins).
constexpr int kSearchListFrame = 12;
// The list opens under the bar only when this much room is left below it in the work area.
constexpr int kSearchListBelowMargin = 8;

// Height of the rows on screen for `resultCount` found answers: four rows at most, and two (the
// hint rows) when nothing was found; each row as high as the list draws it on a screen of `scale`.
int SearchListRowsHeight(int resultCount, const platform::DpiScale& scale = platform::DpiScale());

// The list window's rectangle in screen coordinates, as wide as the bar: under the bar when the
// work area has room for it there, above the bar otherwise (frame and margin scaled with `scale`).
platform::Rect SearchListRect(const platform::Rect& barScreen, const platform::Rect& workArea, int rowsHeight,
                              const platform::DpiScale& scale = platform::DpiScale());

// The rows shown when nothing was found, and what choosing each does.
enum class HintRow { TypedReply = 0, NewAnswer = 1 };
constexpr int kHintRowCount = 2;
std::wstring HintRowText(HintRow row, const std::wstring& keyword);

// Width of a row's question label: the question's measured width, capped, or one pixel (the
// label all but vanishes) when the answer has no question.
constexpr int kQuestionLabelMaxWidth = 1000;
int QuestionLabelWidth(bool hasQuestion, int measuredWidth);

}  // namespace ui
