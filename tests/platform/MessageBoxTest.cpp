// Headless message boxes answer from the script and record every box.
#include "platform/headless/HeadlessMessageBox.h"

#include <gtest/gtest.h>

namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

TEST(HeadlessMessageBox, ScriptedAnswersThenSafeDefaults) {
    platform::headless::ResetMessageBoxes();
    platform::headless::ScriptMessageBoxAnswer(MsgResult::Yes);
    EXPECT_EQ(platform::ShowMessageBox(0, L"删除？", L"Quorvin", MsgIcon::Question, MsgButtons::YesNo), MsgResult::Yes);
    EXPECT_EQ(platform::ShowMessageBox(0, L"again", L"Quorvin", MsgIcon::Question, MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(platform::ShowMessageBox(0, L"done", L"Quorvin", MsgIcon::Information), MsgResult::Ok);
    auto log = platform::headless::MessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].text, L"删除？");
    EXPECT_EQ(log[1].result, MsgResult::No);
    EXPECT_EQ(log[2].icon, MsgIcon::Information);
    platform::headless::ResetMessageBoxes();
    EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

}  // namespace
