// The search bar's rules without a window: list height and placement, hint rows, the common-reply
// menu and its cut texts, the button roles and the command table.
#include "ui/UiIds.h"
#include "ui/models/MiniChatRules.h"
#include "ui/models/SearchListRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Rect;

TEST(SearchListRulesTest, RowsHeightShowsFourRowsAtMostAndTheTwoHintsForNothing) {
    // Two hint rows of 22 pixels stand in for zero results, and results count one row each up to
    // four, so 0 gives 44 and 5 or 60000 give the 88 of four rows.
    const std::pair<int, int> cases[] = {{0, 44}, {1, 22}, {2, 44}, {4, 88}, {5, 88}, {7, 88}, {60000, 88}};
    for (const auto& [results, height] : cases) {
        EXPECT_EQ(ui::SearchListRowsHeight(results), height) << results << " results";
    }
    // On a 125 % screen the rows are 28 pixels high, as the list's skin draws them: four are 112.
    EXPECT_EQ(ui::SearchListRowsHeight(7, platform::DpiScale(120)), 112);
    // With no results the two hint rows are still drawn at the scaled row height: 2 × 28 = 56.
    EXPECT_EQ(ui::SearchListRowsHeight(0, platform::DpiScale(120)), 56);
}

TEST(SearchListRulesTest, OpensBelowTheBarWhenTheWorkAreaHasRoomElseAbove) {
    const Rect bar{100, 600, 700, 632};
    struct Case {
        int workBottom;
        Rect expected;
    };
    // Below needs the work area's bottom past bar bottom + rows + 8 (632 + 88 + 8 = 728).
    const Case cases[] = {
        {1040, {100, 632, 700, 732}},
        {729, {100, 632, 700, 732}},
        {728, {100, 500, 700, 600}},
        {640, {100, 500, 700, 600}},
    };
    for (const auto& c : cases) {
        // The list is 100 high, the 88 of rows plus a 12 frame: below it runs from the bar's
        // bottom 632 to 732, above it ends at the bar's top 600 and starts at 500. A bottom of
        // exactly 728 already sends it above, so the room needed is strict.
        EXPECT_EQ(ui::SearchListRect(bar, {0, 0, 1920, c.workBottom}, 88), c.expected) << "work area bottom " << c.workBottom;
    }
    // At 150 % the frame is 18 and the margin 12.
    const Rect tallBar{100, 600, 700, 648};
    // 132 rows plus the 18 frame make 150, so the list runs from 648 to 798.
    EXPECT_EQ(ui::SearchListRect(tallBar, {0, 0, 1920, 1040}, 132, platform::DpiScale(144)), (Rect{100, 648, 700, 798}));
    // 648 + 132 + 12 = 792, and a bottom equal to that is not enough room, so the list goes above:
    // 600 − 150 = 450.
    EXPECT_EQ(ui::SearchListRect(tallBar, {0, 0, 1920, 792}, 132, platform::DpiScale(144)), (Rect{100, 450, 700, 600}));
}

TEST(SearchListRulesTest, HintRowsNameTheKeyword) {
    EXPECT_EQ(ui::HintRowText(ui::HintRow::TypedReply, L"kf"), L"【kf】<--选中可直接回复输入内容");
    EXPECT_EQ(ui::HintRowText(ui::HintRow::NewAnswer, L"kf"), L"鼠标或键盘上下键选中[本行]可直接新增回复");
}

TEST(SearchListRulesTest, QuestionLabelTakesTheQuestionsWidthUpToItsLimit) {
    // Without a question the width is 1 whatever is passed.
    EXPECT_EQ(ui::QuestionLabelWidth(false, 0), 1);
    EXPECT_EQ(ui::QuestionLabelWidth(true, 48), 48);
    // Widths over 1000 are clamped to 1000.
    EXPECT_EQ(ui::QuestionLabelWidth(true, 5000), 1000);
}

TEST(MiniChatRulesTest, AKeywordIsNeitherEmptyNorTheTip) {
    EXPECT_TRUE(ui::IsRealKeyword(L"kf", ui::kSearchTip));
    EXPECT_FALSE(ui::IsRealKeyword(L"", ui::kSearchTip));
    // Text equal to the tip shown in an empty bar does not count as a keyword.
    EXPECT_FALSE(ui::IsRealKeyword(ui::kSearchTip, ui::kSearchTip));
}

TEST(MiniChatRulesTest, MenuTextsAreCutAtFiftyCharactersNeverInsideASurrogatePair) {
    const std::wstring fifty(50, L'好');
    EXPECT_EQ(ui::MenuItemText(fifty), fifty);
    // A fifty-first character cuts the text after fifty and appends three dots.
    EXPECT_EQ(ui::MenuItemText(fifty + L"吗"), fifty + L"...");
    // 49 characters and then U+20BB7 (two code units) make 50 characters: nothing is cut.
    const std::wstring withPair = std::wstring(49, L'a') + L"\U00020BB7";
    // The limit counts characters, not UTF-16 code units: this text is 51 units long but only 50
    // characters.
    EXPECT_EQ(ui::MenuItemText(withPair), withPair);
    // The cut falls after the whole pair, so no lone surrogate is left before the dots.
    EXPECT_EQ(ui::MenuItemText(withPair + L"b"), withPair + L"...");
}

TEST(MiniChatRulesTest, CommonReplyMenuListsTheRepliesThenItsTwoCommands) {
    const platform::PopupMenu menu = ui::CommonReplyMenu({L"您好", std::wstring(60, L'长')}, true);
    // Two replies, a separator, the choose command, a separator and the checked auto-reply toggle
    // make six items.
    ASSERT_EQ(menu.items.size(), 6u);
    EXPECT_EQ(menu.items[0].command, 2025u);
    EXPECT_EQ(menu.items[0].text, L"您好");
    EXPECT_EQ(menu.items[1].command, 2026u);
    EXPECT_EQ(menu.items[1].text, std::wstring(50, L'长') + L"...");
    EXPECT_TRUE(menu.items[2].separator);
    EXPECT_EQ(menu.items[3].command, 2024u);
    EXPECT_EQ(menu.items[3].text, L"点击选择常用回复");
    EXPECT_TRUE(menu.items[4].separator);
    EXPECT_EQ(menu.items[5].command, 3238u);
    EXPECT_EQ(menu.items[5].text, L"直接发送回复内容");
    EXPECT_TRUE(menu.items[5].checked);
    EXPECT_FALSE(ui::CommonReplyMenu({L"您好"}, false).items.back().checked);

    // With no replies only the choose command remains, with its own text and no separators or
    // toggle.
    const platform::PopupMenu empty = ui::CommonReplyMenu({}, true);
    ASSERT_EQ(empty.items.size(), 1u);
    EXPECT_EQ(empty.items[0].command, 2024u);
    EXPECT_EQ(empty.items[0].text, L"您目前还没有常用问题，点击选择常用问题");
}

TEST(MiniChatRulesTest, MoreCommonRepliesThanCommandsStopAtTheLastCommand) {
    // Each reply takes the next command from 2025 on, so 1000 commands reach index 999.
    const platform::PopupMenu menu = ui::CommonReplyMenu(std::vector<std::wstring>(1200, L"r"), false);
    EXPECT_EQ(menu.items[999].command, ui::kCmdLastCommonReply);
    // Replies past the thousandth are dropped, and the separator follows at once.
    EXPECT_TRUE(menu.items[1000].separator);
}

TEST(MiniChatRulesTest, LayoutLeftGivesTheMenuToHotQuestion) {
    // The layout flag swaps the two buttons' roles, so each action belongs to exactly one button
    // in either layout.
    EXPECT_EQ(ui::ActionOf(ui::BarButton::HotQuestion, true), ui::BarAction::CommonReplyMenu);
    EXPECT_EQ(ui::ActionOf(ui::BarButton::Shortcut, true), ui::BarAction::WebPage);
    EXPECT_EQ(ui::ActionOf(ui::BarButton::HotQuestion, false), ui::BarAction::WebPage);
    EXPECT_EQ(ui::ActionOf(ui::BarButton::Shortcut, false), ui::BarAction::CommonReplyMenu);
}

TEST(MiniChatRulesTest, CommandTable) {
    struct Case {
        std::uint32_t command;
        ui::BarCommand::Kind kind;
        int index;
    };
    // Reply commands map to index = command − 2025, so 2030 gives 5 and 3024 gives 999. 3025, one
    // past the last reply, and 3237, between the tool commands and the toggle, both map to None.
    const Case cases[] = {
        {2024, ui::BarCommand::ChooseCommonReplies, 0}, {2025, ui::BarCommand::DeliverCommonReply, 0},
        {2030, ui::BarCommand::DeliverCommonReply, 5}, {3024, ui::BarCommand::DeliverCommonReply, 999},
        {3025, ui::BarCommand::None, 0},               {3231, ui::BarCommand::ToolsSearch, 0},
        {3232, ui::BarCommand::Notepad, 0},            {3233, ui::BarCommand::Calculator, 0},
        {3234, ui::BarCommand::Paint, 0},              {3235, ui::BarCommand::BlogSearch, 0},
        {3238, ui::BarCommand::ToggleAutoReply, 0},    {3237, ui::BarCommand::None, 0},
    };
    for (const auto& c : cases) {
        // An unknown command comes back with index 0 as well as kind None.
        const ui::BarCommand command = ui::CommandOf(c.command);
        EXPECT_EQ(command.kind, c.kind) << c.command;
        EXPECT_EQ(command.index, c.index) << c.command;
    }
}

}  // namespace
