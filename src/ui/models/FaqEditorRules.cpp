// The editors' rules.
#include "ui/models/FaqEditorRules.h"

#include "store/FaqInfo.h"

#include <cwctype>

namespace ui {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

// Two indices close in from both ends, so "  ab\n" gives begin 2 and end 4, hence "ab". A text of
// blanks only ends with begin equal to end and gives an empty string, which both save checks treat
// as no input.
std::wstring TrimBlanks(const std::wstring& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Characters outside A to Z, accented Latin letters included, are kept as typed.
std::wstring LowerCaseName(const std::wstring& name) {
    std::wstring lower = name;
    for (wchar_t& c : lower) {
        // Only Latin capitals: the same result on every system, whatever its locale tables say.
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(std::towlower(c));
    }
    return lower;
}

// An administrator keeps the opener's kind with both controls enabled. Anyone else cannot switch
// the kind: a new category is forced private, and an existing public one also has its name locked.
CategoryEditorState InitialCategoryState(bool newMode, int type, const FaqEditor& editor) {
    CategoryEditorState state;
    state.type = type == kPublicType ? kPublicType : kPrivateType;
    if (editor.IsAdmin()) return state;
    state.typeEnabled = false;
    if (newMode) {
        state.type = kPrivateType;
    } else if (state.type == kPublicType) {
        state.nameEnabled = false;
    }
    return state;
}

// For an agent who is not an administrator, editing may not change the kind at all, and neither a
// new nor an edited category may be public.
bool CategoryTypeAllowed(const CategoryInput& input, const FaqEditor& editor) {
    if (editor.IsAdmin()) return true;
    if (!input.newMode && input.chosenType != input.openedType) return false;
    return input.chosenType != kPublicType;
}

bool AnswerEditable(int categoryType, const FaqEditor& editor) {
    return categoryType != kPublicType || editor.IsAdmin();
}

// The category is checked before the text, so with no category and an empty text the agent is told
// to create a category first.
AnswerCheck CheckAnswerSave(bool haveCategory, const std::wstring& typedText) {
    if (!haveCategory) return AnswerCheck::NoCategory;
    if (TrimBlanks(typedText).empty()) return AnswerCheck::EmptyText;
    return AnswerCheck::Save;
}

}  // namespace ui
