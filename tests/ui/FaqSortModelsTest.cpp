// What the knowledge-base window decides without a window: tag rows and the bar's height, row and
// caption texts, the docked panel's rectangle per chat client, which change renews what, who may
// change what, and the note page's address.
#include "chat/ChatTarget.h"
#include "net/AnswerImages.h"
#include "net/ServerApi.h"
#include "store/FaqInfo.h"
#include "store/LoginState.h"
#include "support/TempDir.h"
#include "ui/UiIds.h"
#include "ui/models/AnswerRows.h"
#include "ui/models/FaqChangeReaction.h"
#include "ui/models/FaqPages.h"
#include "ui/models/FaqPermissions.h"
#include "ui/models/PanelDocking.h"
#include "ui/models/TagLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using platform::Rect;

TEST(TagLayoutTest, TagsFillRowsAndWrapAtTheBarsWidth) {
    struct Case {
        const char* what;
        std::vector<int> widths;
        int available;
        std::vector<int> rowOf;
        int totalHeight;
    };
    // Traced: each tag takes its width plus 22, and rows are 30 high plus 12 overall, so one row
    // gives 42 and two give 72. With widths 100,100,30,100 in 250, 122+122=244 fits, 52 more makes
    // 296 and wraps, and the new row holds 52+122=174. The 400-wide tag takes 422 yet stays in row
    // 0, and the 20-wide tag (42 more) then wraps.
    const Case cases[] = {
        {"no tags: one empty row", {}, 280, {}, 42},
        // 3 x (24 + 22) = 138 fits into 140 exactly, the fourth goes on.
        {"exact fit stays", {24, 24, 24}, 138, {0, 0, 0}, 42},
        {"one pixel over wraps", {24, 24, 24}, 137, {0, 0, 1}, 72},
        {"running width restarts in the new row", {100, 100, 30, 100}, 250, {0, 0, 1, 1}, 72},
        // A tag wider than the bar opens no empty row before itself.
        {"too wide for any row", {400, 20}, 200, {0, 1}, 72},
    };
    for (const Case& c : cases) {
        // LayoutTagRows returns a row index for each tag in input order and the height of all
        // rows; an empty width list still yields one row's height.
        const ui::TagRows rows = ui::LayoutTagRows(c.widths, c.available);
        EXPECT_EQ(rows.rowOf, c.rowOf) << c.what;
        EXPECT_EQ(rows.totalHeight, c.totalHeight) << c.what;
    }
}

TEST(TagLayoutTest, BarGrowsWithItsRowsBelowTwoHundredPixels) {
    // Six rows: 6 x 30 + 12 = 192, the bar takes it; seven rows (222) leave the height alone.
    const std::vector<int> sixRows(6, 200);
    const std::vector<int> sevenRows(7, 200);
    // Each 200-wide tag takes 222 of the 240 available, so every tag gets its own row, making six
    // and seven rows.
    const ui::TagRows six = ui::LayoutTagRows(sixRows, 240);
    const ui::TagRows seven = ui::LayoutTagRows(sevenRows, 240);
    EXPECT_EQ(six.totalHeight, 192);
    EXPECT_EQ(seven.totalHeight, 222);
    EXPECT_EQ(ui::AutoTagBarHeight(six.totalHeight, 120), 192);
    EXPECT_EQ(ui::AutoTagBarHeight(seven.totalHeight, 120), 120);
    // AutoTagBarHeight(total, current) gives the total while it is below 200 and otherwise keeps
    // the current height, so 199 passes through but 200 falls back to 150.
    EXPECT_EQ(ui::AutoTagBarHeight(199, 120), 199);
    EXPECT_EQ(ui::AutoTagBarHeight(200, 150), 150);
}

TEST(TagLayoutTest, PrivateTagsAreBlueAndPublicTagsGreen) {
    // Only the background-colour attribute is looked for in the returned markup, so other
    // attributes may change without failing this test.
    EXPECT_NE(ui::TagAttributes(kPrivateType).find(L"bkcolor=\"#ff69a2cf\""), std::wstring::npos);
    EXPECT_NE(ui::TagAttributes(kPublicType).find(L"bkcolor=\"#ff82c28e\""), std::wstring::npos);
}

TEST(AnswerRowsTest, NumbersHaveTwoDigitsAndMarkPictures) {
    // Numbers below ten get a leading zero, wider numbers keep all their digits (123), and the
    // picture flag inserts a marker before the trailing space.
    EXPECT_EQ(ui::AnswerNumberText(1, false), L"01. ");
    EXPECT_EQ(ui::AnswerNumberText(9, false), L"09. ");
    EXPECT_EQ(ui::AnswerNumberText(10, false), L"10. ");
    EXPECT_EQ(ui::AnswerNumberText(123, true), L"123. [图] ");
    EXPECT_EQ(ui::AnswerNumberText(3, true), L"03. [图] ");
}

TEST(AnswerRowsTest, CaptionCountsAnswersOfRealCategories) {
    FaqInfo category;
    category.kind = FaqKind::Category;
    category.id = 7;
    category.name = L"售后";
    category.children.push_back(std::make_unique<FaqInfo>());
    category.children.push_back(std::make_unique<FaqInfo>());
    // CategoryCaption appends the number of children in parentheses; a second argument is
    // subtracted from that number.
    EXPECT_EQ(ui::CategoryCaption(category), L"售后 (2)");
    // An answer announced as deleted before the repository drops it no longer counts.
    EXPECT_EQ(ui::CategoryCaption(category, 1), L"售后 (1)");

    FaqInfo publicRoot;
    publicRoot.kind = FaqKind::Category;
    publicRoot.type = kPublicType;
    publicRoot.name = L" 公共分类";
    // A public-type category shows a fixed suffix instead of a count; the same childless row typed
    // private shows its bare name, with no "(0)".
    EXPECT_EQ(ui::CategoryCaption(publicRoot), L" 公共分类 (管理员统一修改)");
    publicRoot.type = kPrivateType;
    EXPECT_EQ(ui::CategoryCaption(publicRoot), L" 公共分类");
}

TEST(AnswerRowsTest, ReplyCarriesTheAnswersIdTextAndFlags) {
    FaqInfo answer;
    answer.id = 42;
    answer.name = L"您好，请稍等";
    // The two flags map straight onto the request, true and false becoming send and noDefer; a
    // null picture store leaves imagePath empty.
    const chat::ReplyRequest request = ui::ReplyForAnswer(answer, nullptr, true, false);
    EXPECT_EQ(request.faqId, 42);
    EXPECT_EQ(request.text, L"您好，请稍等");
    EXPECT_TRUE(request.send);
    EXPECT_FALSE(request.noDefer);
    EXPECT_TRUE(request.imagePath.empty());
}

TEST(AnswerRowsTest, ReplyCarriesThePictureOnlyWhenItIsInTheCache) {
    qvtest::TempDir dir;
    LoginState login;
    net::ServerSession session(login, {}, L"http://127.0.0.1:1");
    // The picture store is built over a fresh temporary directory, so its cache starts empty.
    net::AnswerImages images(session, dir.Path());
    FaqInfo answer;
    answer.id = 7;
    answer.name = L"请看图片";
    answer.image = L"0123456789abcdef0123456789abcdef.png";
    // With no cached file the reply carries no picture, even though the answer names one.
    EXPECT_TRUE(ui::ReplyForAnswer(answer, &images, false, true).imagePath.empty());

    const std::filesystem::path cached = images.CachePath(answer.image);
    std::filesystem::create_directories(cached.parent_path());
    // Any bytes written at CachePath are enough: the next reply carries that path as a wide
    // string.
    std::ofstream(cached, std::ios::binary) << "png";
    EXPECT_EQ(ui::ReplyForAnswer(answer, &images, false, true).imagePath, cached.wstring());
}

TEST(PanelDockingTest, RectangleFollowsTheChatClientsKind) {
    // Rect is left, top, right, bottom.
    const Rect chat{100, 100, 700, 600};  // 600 x 500
    struct Case {
        int kind;
        bool expanded;
        bool attachRight;
        Rect expected;
    };
    // Traced for QQ docked right: left 700-4=696, width 300 gives 996, top 100+6=106, bottom 595,
    // so height 489. Docked left, the panel ends at 100+4=104 and starts 300 earlier at -196. The
    // Wangwang kinds drop both offsets but keep bottom 589; WeChat reaches 601. Collapsed tabs
    // ignore the side, as the two WeChat rows show; QQ's tab ends 10 pixels inside the right edge,
    // the others 199.
    const Case cases[] = {
        // QQ: 4 pixels into the frame, 6 lower.
        {chat::kKindQq, true, true, {696, 106, 996, 595}},
        {chat::kKindQq, true, false, {-196, 106, 104, 595}},
        {chat::kKindWangwangFrame, true, true, {696, 100, 996, 589}},
        {chat::kKindWangwangWeb, true, true, {696, 100, 996, 589}},
        // WeChat: 12 pixels taller.
        {chat::kKindWeChat, true, true, {700, 100, 1000, 601}},
        {chat::kKindWeChat, true, false, {-200, 100, 100, 601}},
        {chat::kKindDingTalk, true, true, {700, 100, 1000, 589}},
        // Collapsed: a 75 x 30 tab inside the top right corner.
        {chat::kKindQq, false, true, {615, 128, 690, 158}},
        {chat::kKindWangwangWeb, false, true, {426, 145, 501, 175}},
        {chat::kKindWeChat, false, true, {426, 168, 501, 198}},
        {chat::kKindWeChat, false, false, {426, 168, 501, 198}},
    };
    for (const Case& c : cases) {
        // The message names kind, state and side, so a failing row can be told apart from its
        // neighbours.
        EXPECT_EQ(ui::PanelRect(chat, c.kind, c.expanded, c.attachRight), c.expected)
            << "kind " << c.kind << (c.expanded ? " expanded" : " collapsed") << (c.attachRight ? " right" : " left");
    }
}

// Each case builds FaqChangeFacts for one command and compares the bit set ReactionTo returns;
// expected values are reaction flags OR-ed together, with kReactNone meaning no work.
TEST(FaqChangeReactionTest, EveryWindowFollowsEachChangeAsTheTableSays) {
    using namespace ui;
    struct Case {
        const char* what;
        FaqChangeFacts facts;
        unsigned expected;
    };
    // The helper sets only the command, the window that made the change and whether the record's
    // category is the one listed; every other fact keeps its default until a named variant below
    // switches it on.
    auto facts = [](int command, bool self, bool current) {
        FaqChangeFacts f;
        f.command = command;
        f.fromThisWindow = self;
        f.recordCategoryCurrent = current;
        return f;
    };
    // An in-place edit needs both categoryUnchanged and answerListed; editedAway instead marks the
    // previous category as the listed one, and its copy from another window differs only in
    // fromThisWindow.
    FaqChangeFacts editedInPlace = facts(kCmdFaqEditAnswer, true, true);
    editedInPlace.categoryUnchanged = true;
    editedInPlace.answerListed = true;
    FaqChangeFacts editedAway = facts(kCmdFaqEditAnswer, true, false);
    editedAway.previousCategoryCurrent = true;
    editedAway.answerListed = true;
    FaqChangeFacts editedAwayElsewhere = editedAway;
    editedAwayElsewhere.fromThisWindow = false;
    FaqChangeFacts editedWhileSearching = editedInPlace;
    editedWhileSearching.searching = true;
    FaqChangeFacts newWhileSearching = facts(kCmdFaqNewAnswer, true, true);
    newWhileSearching.searching = true;
    // Deletion turns on answerListed: with it false, as in "deleted, not listed", nothing happens
    // even in the current category.
    FaqChangeFacts deletedListed = facts(kCmdFaqDeleteAnswer, false, true);
    deletedListed.answerListed = true;
    FaqChangeFacts deletedFromSearch = facts(kCmdFaqDeleteAnswer, false, false);
    deletedFromSearch.answerListed = true;
    deletedFromSearch.searching = true;

    // Readings from the table: a new answer is appended whichever window made it, but not during a
    // search; an edit that moves the answer away removes the row here, yet another window lists
    // again; a search result drops a deleted row without touching the caption; an answer move
    // lists again and reselects only in its own window; category moves only rebuild tags.
    const Case cases[] = {
        {"new answer in the listed category", facts(kCmdFaqNewAnswer, false, true), kReactAppendRow | kReactUpdateCaption},
        {"new answer elsewhere", facts(kCmdFaqNewAnswer, true, false), kReactNone},
        {"new answer while a search is listed", newWhileSearching, kReactNone},
        {"edited in place here", editedInPlace, kReactRefreshRow},
        {"edited into another category here", editedAway, kReactRemoveRow | kReactUpdateCaption},
        {"edited out of the category another window lists", editedAwayElsewhere, kReactListAgain},
        {"edited in the category another window lists", facts(kCmdFaqEditAnswer, false, true), kReactListAgain},
        {"edited elsewhere", facts(kCmdFaqEditAnswer, false, false), kReactNone},
        {"edited while searching", editedWhileSearching, kReactListAgain},
        {"deleted from the listed category", deletedListed, kReactRemoveRow | kReactUpdateCaption},
        {"deleted from a search result", deletedFromSearch, kReactRemoveRow},
        {"deleted, not listed", facts(kCmdFaqDeleteAnswer, true, true), kReactNone},
        {"new category here", facts(kCmdFaqNewCategory, true, false),
         kReactMakeRecordCurrent | kReactRebuildTags | kReactListAgain},
        {"new category elsewhere", facts(kCmdFaqNewCategory, false, false), kReactRebuildTags},
        {"edited current category", facts(kCmdFaqEditCategory, false, true), kReactRebuildTags | kReactUpdateCaption},
        {"edited other category", facts(kCmdFaqEditCategory, true, false), kReactRebuildTags},
        {"deleted current category", facts(kCmdFaqDeleteCategory, false, true),
         kReactRebuildTagsSelectFirst | kReactListAgain},
        {"deleted other category", facts(kCmdFaqDeleteCategory, true, false), kReactRebuildTags},
        {"answer moved here", facts(kCmdFaqAnswerUp, true, true), kReactListAgain | kReactSelectRecord},
        {"answer moved in another window", facts(kCmdFaqAnswerDown, false, true), kReactListAgain},
        {"answer moved in a category not listed", facts(kCmdFaqAnswerDown, false, false), kReactNone},
        {"category moved", facts(kCmdFaqCategoryUp, false, false), kReactRebuildTags},
        {"category moved down here", facts(kCmdFaqCategoryDown, true, true), kReactRebuildTags},
        {"synchronised", facts(kCmdFaqSync, false, false), kReactRebuildTagsSelectFirst | kReactListAgain},
        {"not a change", facts(kCmdFaqCopy, true, true), kReactNone},
    };
    for (const Case& c : cases) EXPECT_EQ(ReactionTo(c.facts), c.expected) << c.what;
}

// NotePageNext(23, name) builds note?im=23&customerId= followed by the escaped name, then escapes
// the whole; the space thus becomes %20 and then %2520, while ?, = and & become %3F, %3D and %26.
TEST(FaqPagesTest, NotePageAddressIsEscapedTwice) {
    // Letters and ~ - . _ pass through unchanged; space and slash are escaped.
    EXPECT_EQ(ui::PercentEncode("a b/c~-._"), "a%20b%2Fc~-._");
    // "张" is E5 BC A0 in UTF-8: escaped once inside, and its "%" escaped again outside.
    EXPECT_EQ(ui::NotePageNext(23, L"张 三"), "note%3Fim%3D23%26customerId%3D%25E5%25BC%25A0%2520%25E4%25B8%2589");
}

TEST(FaqPermissionsTest, WhoMayChangeWhat) {
    using ui::FaqRefusal;
    // FaqEditor is {logged in, administrator}.
    const ui::FaqEditor loggedOut{false, false};
    const ui::FaqEditor agent{true, false};
    const ui::FaqEditor admin{true, true};
    // The administrator flag counts only while logged in.
    const ui::FaqEditor staleAdmin{false, true};
    // serverId 0 is what the case names call local; any other value they call uploaded.
    auto row = [](FaqKind kind, int type, int serverId) {
        FaqInfo info;
        info.kind = kind;
        info.type = type;
        info.serverId = serverId;
        return info;
    };
    struct Case {
        const char* what;
        FaqInfo row;
        ui::FaqEditor editor;
        FaqRefusal change, move;  // edit or delete; move
    };
    // Traced: public answers need a logged-in administrator for both checks, even when local; a
    // private uploaded answer needs login to be edited or deleted but may be moved while logged
    // out; a private local answer needs nothing.
    const Case cases[] = {
        {"public answer, agent", row(FaqKind::Answer, kPublicType, 5), agent, FaqRefusal::AdminOnly,
         FaqRefusal::AdminOnly},
        {"public local answer, agent", row(FaqKind::Answer, kPublicType, 0), agent, FaqRefusal::AdminOnly,
         FaqRefusal::AdminOnly},
        {"public answer, logged out admin", row(FaqKind::Answer, kPublicType, 5), staleAdmin, FaqRefusal::AdminOnly,
         FaqRefusal::AdminOnly},
        {"public answer, admin", row(FaqKind::Answer, kPublicType, 5), admin, FaqRefusal::None, FaqRefusal::None},
        {"private uploaded answer, logged out", row(FaqKind::Answer, kPrivateType, 1), loggedOut,
         FaqRefusal::NeedsLogin, FaqRefusal::None},
        {"private uploaded answer, agent", row(FaqKind::Answer, kPrivateType, 1), agent, FaqRefusal::None,
         FaqRefusal::None},
        {"private local answer, logged out", row(FaqKind::Answer, kPrivateType, 0), loggedOut, FaqRefusal::None,
         FaqRefusal::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::CheckAnswerChange(c.row, c.editor), c.change) << c.what;
        EXPECT_EQ(ui::CheckAnswerMove(c.row, c.editor), c.move) << c.what;
    }

    struct CategoryCase {
        const char* what;
        FaqInfo row;
        ui::FaqEditor editor;
        FaqRefusal newAnswer, remove, move;
    };
    // Categories differ from answers: a private uploaded category takes new answers and may be
    // deleted while logged out, yet moving it needs login; an unknown type lets an agent add
    // answers but refuses delete and move as administrator-only.
    const CategoryCase categories[] = {
        {"public, agent", row(FaqKind::Category, kPublicType, 3), agent, FaqRefusal::AdminOnly, FaqRefusal::AdminOnly,
         FaqRefusal::AdminOnly},
        {"public, admin", row(FaqKind::Category, kPublicType, 3), admin, FaqRefusal::None, FaqRefusal::None,
         FaqRefusal::None},
        {"private uploaded, logged out", row(FaqKind::Category, kPrivateType, 3), loggedOut, FaqRefusal::None,
         FaqRefusal::None, FaqRefusal::NeedsLogin},
        {"private local, logged out", row(FaqKind::Category, kPrivateType, 0), loggedOut, FaqRefusal::None,
         FaqRefusal::None, FaqRefusal::None},
        // A type that is neither private nor public is treated as not private.
        {"unknown type, agent", row(FaqKind::Category, 0, 0), agent, FaqRefusal::None, FaqRefusal::AdminOnly,
         FaqRefusal::AdminOnly},
    };
    for (const CategoryCase& c : categories) {
        EXPECT_EQ(ui::CheckNewAnswer(c.row, c.editor), c.newAnswer) << c.what;
        EXPECT_EQ(ui::CheckCategoryDelete(c.row, c.editor), c.remove) << c.what;
        EXPECT_EQ(ui::CheckCategoryMove(c.row, c.editor), c.move) << c.what;
    }
}

}  // namespace
