// The permission rules of knowledge-base changes.
#include "ui/models/FaqPermissions.h"

#include "store/FaqInfo.h"

namespace ui {

// The administrator rule comes first, and IsAdmin needs a login, so a logged-out agent is told
// AdminOnly for a public answer. Rows with a serverId below 1 may be changed without logging in.
FaqRefusal CheckAnswerChange(const FaqInfo& answer, const FaqEditor& editor) {
    if (answer.type == kPublicType && !editor.IsAdmin()) return FaqRefusal::AdminOnly;
    if (answer.serverId >= 1 && !editor.loggedIn) return FaqRefusal::NeedsLogin;
    return FaqRefusal::None;
}

FaqRefusal CheckAnswerMove(const FaqInfo& answer, const FaqEditor& editor) {
    return answer.type == kPublicType && !editor.IsAdmin() ? FaqRefusal::AdminOnly : FaqRefusal::None;
}

FaqRefusal CheckNewAnswer(const FaqInfo& category, const FaqEditor& editor) {
    return category.type == kPublicType && !editor.IsAdmin() ? FaqRefusal::AdminOnly : FaqRefusal::None;
}

// The test is "not private" rather than "public", so any kind other than private needs an
// administrator, unlike the answer checks.
FaqRefusal CheckCategoryDelete(const FaqInfo& category, const FaqEditor& editor) {
    return category.type != kPrivateType && !editor.IsAdmin() ? FaqRefusal::AdminOnly : FaqRefusal::None;
}

// The same kind test as deleting, then the login rule for rows with a positive serverId.
FaqRefusal CheckCategoryMove(const FaqInfo& category, const FaqEditor& editor) {
    if (!editor.IsAdmin() && category.type != kPrivateType) return FaqRefusal::AdminOnly;
    if (category.serverId > 0 && !editor.loggedIn) return FaqRefusal::NeedsLogin;
    return FaqRefusal::None;
}

}  // namespace ui
