// What the category and answer editors decide without a window: how they open for an agent, which
// input they refuse, and who may change the kind of a category.
#pragma once

#include "ui/models/FaqPermissions.h"

#include <string>

namespace ui {

inline const wchar_t* const kManageNeedsLoginText = L"您需要登录后才可以使用管理功能";
inline const wchar_t* const kEnterCategoryNameText = L"请输入分类名称";
inline const wchar_t* const kCategoryExistsText = L"该分类名称已经存在,请输入其他分类名称";
inline const wchar_t* const kAdminOnlyText = L"只有管理员才能修改公共知识库。";
inline const wchar_t* const kCategoryChangeFailedText = L"修改失败";
inline const wchar_t* const kCreateCategoryFirstText = L"请创建分组后再添加知识库";
inline const wchar_t* const kImageUploadFailedText = L"图片上传失败";
inline const wchar_t* const kEnterAnswerText = L"请输入回复内容";
inline const wchar_t* const kAddAnswerFailedText = L"添加知识库发生错误";
inline const wchar_t* const kChangeAnswerFailedText = L"修改知识库发生错误";
inline const wchar_t* const kStoreAnswerFailedText = L"增加知识问题时发生错误。";
inline const wchar_t* const kRemoveImageQuestion = L"确定要移除该回复的图片吗?移除后将不显示图片";
inline const wchar_t* const kRemoveImageText = L"移除回复中的图片";
inline const wchar_t* const kAddImageText = L"在回复中添加图片";
inline const wchar_t* const kImageFilter =
    L"所有图片文件|*.bmp;*.dib;*.jpg;*.jpeg;*.gif;*.png|位图文件(*.bmp;*.dib)|*.bmp;*.dib|JPEG(*.jpg;*.jpeg)|*.jpg;*.jpeg|"
    L"GIF(*.gif)|*.gif|PNG(*.png)|*.png|";

// The text without the blanks (spaces, tabs, line breaks) before and after it.
std::wstring TrimBlanks(const std::wstring& text);
// Latin capitals lowered one character at a time: the form a category name is compared and kept in.
std::wstring LowerCaseName(const std::wstring& name);

// --- the category editor ------------------------------------------------------------------------

// How the category editor opens: which kind is chosen, and what the agent may change.
struct CategoryEditorState {
    int type = 2;
    bool typeEnabled = true;
    bool nameEnabled = true;
};
// `type` is the kind given by the opener (private unless 1).
CategoryEditorState InitialCategoryState(bool newMode, int type, const FaqEditor& editor);

// The outcome of the checks before a category is saved, in the order they are made.
enum class CategoryCheck {
    Save,        // go ahead and write it
    NeedsLogin,  // kManageNeedsLoginText
    EmptyName,   // kEnterCategoryNameText
    Unchanged,   // same name and kind as opened: close, writing nothing
    NameExists,  // kCategoryExistsText
    AdminOnly,   // kAdminOnlyText
};

struct CategoryInput {
    bool newMode = true;
    std::wstring openedName;  // the name the editor was opened with (empty in new mode)
    int openedType = 2;
    std::wstring typedName;   // the edit's text as typed
    int chosenType = 2;
};

struct CategoryDecision {
    CategoryCheck check = CategoryCheck::Save;
    std::wstring name;  // the name to compare and keep: trimmed and lowered
};

// `nameExists(name, type)` asks whether a category of that name and kind exists.
template <class NameExists>
CategoryDecision CheckCategorySave(const CategoryInput& input, const FaqEditor& editor, NameExists nameExists);

// Who may save a category of `chosenType`: a public one, or any change of kind, needs an administrator.
bool CategoryTypeAllowed(const CategoryInput& input, const FaqEditor& editor);

// --- the answer editor --------------------------------------------------------------------------

// Whether the answer editor lets the agent change the picture and save: a public category needs an
// administrator, otherwise the answer can only be looked at.
bool AnswerEditable(int categoryType, const FaqEditor& editor);

enum class AnswerCheck {
    Save,
    NoCategory,  // kCreateCategoryFirstText
    EmptyText,   // kEnterAnswerText
};
AnswerCheck CheckAnswerSave(bool haveCategory, const std::wstring& typedText);

// --- template definition --------------------------------------------------------------------------

template <class NameExists>
CategoryDecision CheckCategorySave(const CategoryInput& input, const FaqEditor& editor, NameExists nameExists) {
    CategoryDecision decision;
    if (!editor.loggedIn) {
        decision.check = CategoryCheck::NeedsLogin;
        return decision;
    }
    decision.name = TrimBlanks(input.typedName);
    if (decision.name.empty()) {
        decision.check = CategoryCheck::EmptyName;
        return decision;
    }
    decision.name = LowerCaseName(decision.name);
    if (!input.newMode && decision.name == input.openedName && input.chosenType == input.openedType) {
        decision.check = CategoryCheck::Unchanged;
    } else if (nameExists(decision.name, input.chosenType)) {
        decision.check = CategoryCheck::NameExists;
    } else if (!CategoryTypeAllowed(input, editor)) {
        decision.check = CategoryCheck::AdminOnly;
    }
    return decision;
}

}  // namespace ui
