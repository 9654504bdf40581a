// The editors' rules without a window: how they open for an agent and which input they refuse.
#include "store/FaqInfo.h"
#include "ui/models/FaqEditorRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

using ui::CategoryCheck;
using ui::FaqEditor;

// The three sessions the cases use. The first field is the login and the second the administrator
// flag. The answer checks below show that an administrator flag without a login grants nothing.
const FaqEditor kLoggedOut{false, false};
const FaqEditor kAgent{true, false};
const FaqEditor kAdmin{true, true};

// The cases show the order of the checks. A logged-out editor gets NeedsLogin even with an empty
// name, so the login check comes before the empty-name check. A blank name stops at EmptyName with
// an empty reported name, before any lookup.
TEST(FaqEditorRulesTest, CategorySaveChecksInTheirOrder) {
    // Existing categories: "报价" (private) and "公司" (public).
    const std::set<std::pair<std::wstring, int>> existing = {{L"报价", kPrivateType}, {L"公司", kPublicType},
                                                             {L"vip", kPrivateType}};
    // The lookup matches the name and the kind together. Because of that, the public "公司" does not
    // block a private "公司", which is the "same name in the other kind" case.
    const auto exists = [&existing](const std::wstring& name, int type) { return existing.count({name, type}) > 0; };
    // openedName and openedType describe the category the editor was opened on, left empty in new
    // mode. typed is the raw text and chosen is the kind picked, 2 private and 1 public. name is
    // the cleaned name the decision reports.
    struct Case {
        const char* what;
        FaqEditor editor;
        bool newMode;
        std::wstring openedName;
        int openedType;
        std::wstring typed;
        int chosen;
        CategoryCheck check;
        std::wstring name;
    };
    // Worked examples. "  New VIP 客户 " trims and lowers to "new vip 客户". "VIP" lowers to "vip",
    // which exists as private, so it gives NameExists. " 报价 " trims to the stored name of the same
    // kind, so it gives Unchanged. A stored "Vip2" lowers to "vip2", which differs from the stored
    // text, so it is a save. An agent renaming a public category is refused even though its kind
    // stays public.
    const Case cases[] = {
        {"logged out before anything else", kLoggedOut, true, L"", 2, L"", 2, CategoryCheck::NeedsLogin, L""},
        {"blanks only", kAgent, true, L"", 2, L" \t ", 2, CategoryCheck::EmptyName, L""},
        {"trimmed and lowered", kAgent, true, L"", 2, L"  New VIP 客户 ", 2, CategoryCheck::Save, L"new vip 客户"},
        {"a name of the same kind exists", kAgent, true, L"", 2, L"报价", 2, CategoryCheck::NameExists, L"报价"},
        {"capitals meet the lowered name", kAgent, true, L"", 2, L"VIP", 2, CategoryCheck::NameExists, L"vip"},
        {"the same name in the other kind", kAdmin, true, L"", 2, L"公司", 2, CategoryCheck::Save, L"公司"},
        {"new public needs an administrator", kAgent, true, L"", 2, L"新的", 1, CategoryCheck::AdminOnly, L"新的"},
        {"an administrator adds public", kAdmin, true, L"", 2, L"新的", 1, CategoryCheck::Save, L"新的"},
        {"nothing changed closes", kAgent, false, L"报价", 2, L" 报价 ", 2, CategoryCheck::Unchanged, L"报价"},
        {"capitals of the stored name are a change", kAgent, false, L"Vip2", 2, L"Vip2", 2, CategoryCheck::Save,
         L"vip2"},
        {"private renamed by an agent", kAgent, false, L"报价", 2, L"价格", 2, CategoryCheck::Save, L"价格"},
        {"private to public needs an administrator", kAgent, false, L"报价", 2, L"报价", 1, CategoryCheck::AdminOnly,
         L"报价"},
        {"public to private needs an administrator", kAgent, false, L"公司", 1, L"公司", 2, CategoryCheck::AdminOnly,
         L"公司"},
        {"public renamed needs an administrator", kAgent, false, L"公司", 1, L"公司二", 1, CategoryCheck::AdminOnly,
         L"公司二"},
        {"an administrator changes the kind", kAdmin, false, L"公司", 1, L"公司", 2, CategoryCheck::Save, L"公司"},
    };
    // SCOPED_TRACE labels each failure with the case's description, so one loop can report many
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The aggregate fills the fields in order: mode, opened name, opened type, typed text and
        // chosen kind.
        ui::CategoryInput input{c.newMode, c.openedName, c.openedType, c.typed, c.chosen};
        const ui::CategoryDecision decision = ui::CheckCategorySave(input, c.editor, exists);
        EXPECT_EQ(decision.check, c.check);
        EXPECT_EQ(decision.name, c.name);
    }
}

// The expected state is {type, typeEnabled, nameEnabled}. An agent opening a new category gets
// private (2) even when public (1) is asked for, with the kind locked. An agent on a public
// category gets both controls locked, so it is view only. An unknown kind of 0 falls back to
// private.
TEST(FaqEditorRulesTest, HowTheCategoryEditorOpens) {
    struct Case {
        const char* what;
        bool newMode;
        int type;
        FaqEditor editor;
        ui::CategoryEditorState state;
    };
    const Case cases[] = {
        {"new, agent: private only", true, 1, kAgent, {2, false, true}},
        {"new, administrator: the kind given", true, 1, kAdmin, {1, true, true}},
        {"new, logged out", true, 2, kLoggedOut, {2, false, true}},
        {"edit private, agent", false, 2, kAgent, {2, false, true}},
        {"edit public, agent: only looked at", false, 1, kAgent, {1, false, false}},
        {"edit public, administrator", false, 1, kAdmin, {1, true, true}},
        {"an unknown kind counts as private", false, 0, kAdmin, {2, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::CategoryEditorState state = ui::InitialCategoryState(c.newMode, c.type, c.editor);
        EXPECT_EQ(state.type, c.state.type);
        EXPECT_EQ(state.typeEnabled, c.state.typeEnabled);
        EXPECT_EQ(state.nameEnabled, c.state.nameEnabled);
    }
}

// A private answer stays editable even when logged out. A public one needs both a login and the
// administrator flag.
TEST(FaqEditorRulesTest, AnswersOfPublicCategoriesNeedAnAdministratorAndTextIsRequired) {
    EXPECT_TRUE(ui::AnswerEditable(kPrivateType, kLoggedOut));
    EXPECT_FALSE(ui::AnswerEditable(kPublicType, kAgent));
    EXPECT_FALSE(ui::AnswerEditable(kPublicType, {false, true}));  // the flag alone is not a login
    EXPECT_TRUE(ui::AnswerEditable(kPublicType, kAdmin));

    // The category is checked before the text, so a missing category wins even over valid text.
    // Text made only of blanks, tabs and line breaks counts as empty. Text with surrounding
    // newlines still saves.
    EXPECT_EQ(ui::CheckAnswerSave(false, L"您好"), ui::AnswerCheck::NoCategory);
    EXPECT_EQ(ui::CheckAnswerSave(true, L" \r\n\t "), ui::AnswerCheck::EmptyText);
    EXPECT_EQ(ui::CheckAnswerSave(true, L"\n您好\n"), ui::AnswerCheck::Save);
}

}  // namespace
