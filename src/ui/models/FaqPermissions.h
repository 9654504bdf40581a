// Who may change what in the knowledge base: the rules the knowledge-base window applies before an
// answer or a category is edited, deleted or moved.
#pragma once

struct FaqInfo;

namespace ui {

// The agent as the rules see her.
struct FaqEditor {
    bool loggedIn = false;
    bool admin = false;  // the administrator flag of the login reply

    bool IsAdmin() const { return loggedIn && admin; }
};

// Why a change is refused.
enum class FaqRefusal {
    None,
    AdminOnly,    // a public row needs an administrator
    NeedsLogin,   // an uploaded row changes only while logged in
};

// Editing or deleting an answer.
FaqRefusal CheckAnswerChange(const FaqInfo& answer, const FaqEditor& editor);
// Moving an answer: only the administrator rule, the login is not needed.
FaqRefusal CheckAnswerMove(const FaqInfo& answer, const FaqEditor& editor);
// A new answer in `category`.
FaqRefusal CheckNewAnswer(const FaqInfo& category, const FaqEditor& editor);
// Deleting a category (asked first, then checked): anything but a private one needs an administrator.
FaqRefusal CheckCategoryDelete(const FaqInfo& category, const FaqEditor& editor);
// Moving a category.
FaqRefusal CheckCategoryMove(const FaqInfo& category, const FaqEditor& editor);

}  // namespace ui
