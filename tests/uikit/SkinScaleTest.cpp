// Screen scaling: the scale itself, skin attribute values scaled to it, and a skin read on a
// 150 % screen laid out, measured and hit in screen pixels.
#include "platform/DpiScale.h"
#include "platform/headless/HeadlessDesktop.h"
#include "uikit/Attributes.h"
#include "uikit/ControlHost.h"
#include "uikit/SkinBuilder.h"
#include "uikit/SkinScale.h"

#include <gtest/gtest.h>

namespace {

using platform::DpiScale;

TEST(DpiScale, SizesForTheCommonScreenScales) {
    struct Case {
        int dpi;
        int percent;
        int bar, searchRow, answerRow, border, negative, ten;
    };
    // The bar's 32, the search list's 22-pixel rows and the knowledge base's 25-pixel rows; halves
    // round away from zero.
    const Case cases[] = {
        {96, 100, 32, 22, 25, 1, -5, 10},
        {120, 125, 40, 28, 31, 1, -6, 13},
        {144, 150, 48, 33, 38, 2, -8, 15},
        {192, 200, 64, 44, 50, 2, -10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const DpiScale scale(c.dpi);
        EXPECT_EQ(scale.Percent(), c.percent);
        EXPECT_EQ(scale.IsIdentity(), c.dpi == 96);
        EXPECT_EQ(scale.Scale(32), c.bar);
        EXPECT_EQ(scale.Scale(22), c.searchRow);
        EXPECT_EQ(scale.Scale(25), c.answerRow);
        EXPECT_EQ(scale.Scale(1), c.border);
        EXPECT_EQ(scale.Scale(-5), c.negative);
        EXPECT_EQ(scale.Scale(platform::Rect{0, 0, 10, 32}), (platform::Rect{0, 0, c.ten, c.bar}));
    }
    // A DPI the system could not report counts as 100 %.
    EXPECT_EQ(DpiScale(0).Dpi(), 96);
    EXPECT_EQ(DpiScale(-120).Scale(32), 32);
}

TEST(SkinScale, PixelValuesScaleAndEverythingElseStays) {
    const DpiScale scale(120);
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"height", L"32", L"40"},
        {L"pos", L"-8,4,20,22", L"-10,5,25,28"},
        {L"inset", L"24,16,24,12", L"30,20,30,15"},
        {L"size", L"320,232", L"400,290"},
        {L"caption", L"0,0,0,40", L"0,0,0,50"},
        {L"rowheight", L"22", L"28"},
        {L"bordersize", L"1", L"1"},
        // Only the place of a picture scales; the part of the picture it shows does not.
        {L"normalimage", L"file='login/checkbox.png' source='0,0,16,16' dest='0,2,16,18'",
         L"file='login/checkbox.png' source='0,0,16,16' dest='0,3,20,23'"},
        {L"bkimage", L"login/loading.png", L"login/loading.png"},
        {L"hotimage", L"file=\"a.png\" dest=\"4,4,20,20\" corner=\"2,2,2,2\"", L"file=\"a.png\" dest=\"5,5,25,25\" corner=\"2,2,2,2\""},
        // Not pixels: colours, text with digits, counts and ids.
        {L"bkcolor", L"#FF202020", L"#FF202020"},
        {L"text", L"满 99 减 20", L"满 99 减 20"},
        {L"maxchar", L"64", L"64"},
        {L"font", L"1", L"1"},
        {L"tipvalue", L"用户名@公司", L"用户名@公司"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uikit::ScaledAttribute(c.name, c.value, scale), c.expected);
        EXPECT_EQ(uikit::ScaledAttribute(c.name, c.value, DpiScale()), c.value);
    }
}

class ScaledScreen : public ::testing::Test {
protected:
    ScaledScreen() { platform::headless::HeadlessDesktop::SetScreenDpi(144); }
    ~ScaledScreen() override { platform::headless::HeadlessDesktop::SetScreenDpi(platform::kBaseDpi); }
};

// A skin read on a 150 % screen: the window, the layout, the fonts and attribute lists applied
// later from code all come out in screen pixels, scaled once.
TEST_F(ScaledScreen, ASkinIsLaidOutInScreenPixels) {
    uikit::ControlHost host;
    uikit::SkinBuilder builder(host);
    uikit::SkinResult skin = builder.BuildFromText(R"(<Window size="600,32" caption="0,0,0,20">
        <Font id="0" name="WenQuanYi Micro Hei" size="12" default="true"/>
        <Default name="Button" value="height=&quot;24&quot;"/>
        <HorizontalLayout name="bar" inset="4,4,4,4" childpadding="4" bordersize="1">
          <Button name="menu" width="24"/>
          <Edit name="box" height="24" textpadding="6,0,6,0"/>
          <Button name="web"/>
        </HorizontalLayout>
      </Window>)");
    ASSERT_TRUE(skin.Ok()) << std::string(skin.error.begin(), skin.error.end());
    EXPECT_EQ(skin.windowSize, (uikit::Size{900, 48}));
    EXPECT_EQ(skin.windowAttributes[1].second, L"0,0,0,30");
    EXPECT_EQ(host.Font(0).size, 18);
    host.SetRoot(std::move(skin.root));
    uikit::Control* web = host.FindControl(L"web");
    web->ApplyAttributeList(L"width=\"24\" textpadding=\"22,0,6,0\"");
    host.SetClientSize(skin.windowSize);
    host.EnsureLayout();
    // Inset 6, the 36-pixel menu button, 6 apart, the edit taking what the fixed ones leave.
    EXPECT_EQ(host.FindControl(L"menu")->GetRect(), (uikit::Rect{6, 6, 42, 42}));
    EXPECT_EQ(host.FindControl(L"box")->GetRect(), (uikit::Rect{48, 6, 852, 42}));
    EXPECT_EQ(web->GetRect(), (uikit::Rect{858, 6, 894, 42}));
    EXPECT_EQ(host.FindControl(L"box")->TextPadding(), (uikit::Rect{9, 0, 9, 0}));
    EXPECT_EQ(web->TextPadding(), (uikit::Rect{33, 0, 9, 0}));
    EXPECT_EQ(host.FindControl(L"bar")->Attribute(L"bordersize"), L"2");
}

}  // namespace
