// Text measure of the headless canvas and the rich-text markup.
#include "uikit/HeadlessCanvas.h"
#include "uikit/Label.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessCanvas, MeasuresByTheDocumentedRule) {
    uikit::HeadlessCanvas canvas;
    uikit::FontSpec normal;  // size 12
    uikit::FontSpec large;
    large.size = 24;
    uikit::FontSpec bold = normal;
    bold.bold = true;
    struct Case {
        const wchar_t* text;
        const uikit::FontSpec* font;
        uikit::Size size;
    };
    const Case cases[] = {
        {L"", &normal, {0, 0}},
        {L"kf", &normal, {14, 16}},
        {L"你好", &normal, {24, 16}},
        {L"01. [图] ", &normal, {7 * 7 + 12, 16}},
        {L"ab\ncdef", &normal, {28, 32}},
        {L"a\r\n", &normal, {7, 32}},
        {L"kf你", &large, {14 * 2 + 24, 28}},
        {L"kf你", &bold, {26, 16}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canvas.MeasureText(c.text, *c.font), c.size) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(HeadlessCanvas, RecordsOnlyWhatTheClipLetsThrough) {
    uikit::HeadlessCanvas canvas;
    // The first fill is recorded cut down to its overlap with the clip, 50,40 to 100,50; the
    // second lies wholly outside and is dropped.
    canvas.PushClip({0, 0, 100, 50});
    canvas.FillRect({50, 40, 150, 90}, 0xFF112233u);
    canvas.FillRect({0, 60, 10, 70}, 0xFF000000u);  // entirely outside
    canvas.PopClip();
    // An empty string records nothing, so one operation is left.
    canvas.DrawString({0, 0, 10, 10}, L"", uikit::FontSpec(), 0, 0);  // nothing to draw
    ASSERT_EQ(canvas.Ops().size(), 1u);
    EXPECT_EQ(canvas.Ops()[0].rect, (uikit::Rect{50, 40, 100, 50}));
}

TEST(Markup, WelcomeAndLoginTexts) {
    // The second <b> does not close the first, so the text stays one bold, coloured run, and its
    // trailing spaces are kept.
    uikit::ParsedMarkup welcome = uikit::ParseMarkup(L"{c #ff1a66a2}<b>欢迎 张三  <b>{/c}");
    EXPECT_EQ(welcome.PlainText(), L"欢迎 张三  ");
    ASSERT_EQ(welcome.runs.size(), 1u);
    EXPECT_EQ(welcome.runs[0].color, 0xFF1A66A2u);
    EXPECT_TRUE(welcome.runs[0].bold);
    EXPECT_TRUE(welcome.links.empty());

    uikit::ParsedMarkup login =
        uikit::ParseMarkup(L"{c #ff1a66a2}<b>登录后即可多机器使用, <b>{/c}{c #ffde7e17}<a app:login>立即登录</a>{/c}");
    EXPECT_EQ(login.PlainText(), L"登录后即可多机器使用, 立即登录");
    ASSERT_EQ(login.links.size(), 1u);
    EXPECT_EQ(login.links[0].target, L"app:login");
    EXPECT_EQ(login.links[0].text, L"立即登录");
    ASSERT_EQ(login.runs.size(), 2u);
    EXPECT_EQ(login.runs[1].color, 0xFFDE7E17u);
    // A run's link is an index into links; 0 is the only link.
    EXPECT_EQ(login.runs[1].link, 0);
    EXPECT_TRUE(login.runs[1].bold) << "the unclosed <b> carries on";
}

TEST(Markup, NestingBreaksAndLiteralText) {
    struct Case {
        const wchar_t* text;
        const wchar_t* plain;
    };
    // Text that is not a known tag is kept as written; {n} is a line break; {a} with no target
    // uses its text as the target; a colour tag left unclosed stays as text.
    const Case cases[] = {
        {L"a < b {x} c", L"a < b {x} c"},   // not tags: kept as written
        {L"1{n}2\n3", L"1\n2\n3"},
        {L"{a}http://x{/a}", L"http://x"},
        {L"unclosed {c #ff000000", L"unclosed {c #ff000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(uikit::ParseMarkup(c.text).PlainText(), c.plain);

    // Colours nest: each {/c} goes back to the colour before it, and after the last one the run
    // has colour 0.
    uikit::ParsedMarkup nested = uikit::ParseMarkup(L"{c #ff000001}a{c #ff000002}b{/c}c{/c}d");
    ASSERT_EQ(nested.runs.size(), 4u);
    EXPECT_EQ(nested.runs[0].color, 0xFF000001u);
    EXPECT_EQ(nested.runs[1].color, 0xFF000002u);
    EXPECT_EQ(nested.runs[2].color, 0xFF000001u) << "closing the inner colour restores the outer one";
    EXPECT_EQ(nested.runs[3].color, 0u);
    EXPECT_EQ(uikit::ParseMarkup(L"{a}http://x{/a}").links[0].target, L"http://x") << "no target: the text";
}

}  // namespace
