// The open-file dialog: scripted answers, the extension of the selected filter, the filter text.
#include "platform/FileDialog.h"

#include "platform/headless/HeadlessFileDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::wstring kFilter = L"图片|*.png;*.jpg|位图(*.bmp)|*.bmp|";
const std::vector<std::wstring> kExtensions = {L"png", L"bmp"};

TEST(FileDialog, ScriptedChoicesTakeTheSelectedFiltersExtensionAndUnscriptedDialogsCancel) {
    platform::headless::ResetFileDialogs();
    struct Case {
        std::wstring chosen;
        int filterIndex;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        {L"C:\\图片\\logo.gif", 1, L"C:\\图片\\logo.gif"},   // an extension of its own stays
        {L"C:\\图片\\logo", 1, L"C:\\图片\\logo.png"},
        {L"C:\\图片\\logo", 2, L"C:\\图片\\logo.bmp"},
        {L"C:\\v1.2\\logo", 2, L"C:\\v1.2\\logo.bmp"},     // a dot in a folder name is no extension
        {L"C:\\图片\\logo", 3, L"C:\\图片\\logo"},           // no extension known for that pair
        {L"", 1, L""},                                      // cancelled
    };
    for (const Case& c : cases) platform::headless::ScriptOpenFileAnswer(c.chosen, c.filterIndex);
    for (const Case& c : cases) {
        EXPECT_EQ(platform::PickOpenFile(7, kFilter, kExtensions), c.expected) << c.chosen.size();
    }
    EXPECT_EQ(platform::PickOpenFile(7, kFilter, kExtensions), L"");

    const auto log = platform::headless::FileDialogLog();
    ASSERT_EQ(log.size(), cases.size() + 1);
    EXPECT_EQ(log[1].owner, 7u);
    EXPECT_EQ(log[1].filter, kFilter);
    EXPECT_EQ(log[1].result, L"C:\\图片\\logo.png");
    platform::headless::ResetFileDialogs();
    EXPECT_TRUE(platform::headless::FileDialogLog().empty());
}

TEST(FileDialog, FilterTextEndsInTwoTerminators) {
    EXPECT_EQ(platform::DialogFilterText(kFilter), std::wstring(L"图片\0*.png;*.jpg\0位图(*.bmp)\0*.bmp\0\0", 32));
    EXPECT_EQ(platform::DialogFilterText(L"PNG|*.png"), std::wstring(L"PNG\0*.png\0\0", 11));
}

}  // namespace
