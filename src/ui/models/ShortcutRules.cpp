// The shortcut replies window's rules.
#include "ui/models/ShortcutRules.h"

namespace ui {

std::wstring ShortcutRowText(int number, const std::wstring& name) {
    std::wstring digits = std::to_wstring(number);
    // Pads only up to two characters: 9 gives "09", while 10 and 123 stay as they are. A negative
    // number such as -1 already has two characters and gets no zero.
    if (digits.size() < 2) digits.insert(0, 1, L'0');
    return digits + L"." + name;
}

ShortcutChoice DecideShortcuts(const std::vector<ShortcutRow>& rows) {
    ShortcutChoice choice;
    for (const ShortcutRow& row : rows) {
        if (row.ticked) choice.faqIds.push_back(row.faqId);
        // One differing row marks the whole choice changed. Unticking a former shortcut counts
        // too, although it adds no id.
        if (row.ticked != row.wasShortcut) choice.changed = true;
    }
    return choice;
}

std::vector<int> UploadedIds(const std::vector<int>& serverIds) {
    std::vector<int> uploaded;
    for (int id : serverIds) {
        // Ids of 0 or below are dropped and the order of the rest is kept.
        if (id > 0) uploaded.push_back(id);
    }
    return uploaded;
}

}  // namespace ui
