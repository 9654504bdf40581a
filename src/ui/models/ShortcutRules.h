// What the shortcut replies window decides without a window: the numbering of its answer rows, which
// rows the filter shows, and what a confirmation changes.
#pragma once

#include <string>
#include <vector>

namespace ui {

// An answer row: its number in its category (from 1) with at least two digits, ".", the answer's
// text ("09.text", "10.text").
std::wstring ShortcutRowText(int number, const std::wstring& name);

// With "showShortCut" ticked only the ticked answers are shown; otherwise all of them.
inline bool ShortcutRowShown(bool onlyTicked, bool ticked) { return !onlyTicked || ticked; }

// One answer row at confirmation: the answer's id, whether it was a shortcut reply before, whether
// its box is ticked now.
struct ShortcutRow {
    int faqId = 0;
    bool wasShortcut = false;
    bool ticked = false;
};
// What a confirmation does: the ticked answers in row order, and whether anything changed (only
// then is anything written or sent).
struct ShortcutChoice {
    std::vector<int> faqIds;
    bool changed = false;
};
ShortcutChoice DecideShortcuts(const std::vector<ShortcutRow>& rows);

// The answer ids the server is told about: the uploaded ones (server id above 0), in order.
std::vector<int> UploadedIds(const std::vector<int>& serverIds);

}  // namespace ui
