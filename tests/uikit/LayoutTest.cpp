// Skin loading and layout: the sample skin's rectangles, and the layout rules on small trees.
#include "GalleryFixture.h"

#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"
#include "uikit/List.h"
#include "uikit/Tree.h"

#include <gtest/gtest.h>

namespace {

using uikit::Rect;
using uikittest::GalleryHost;

TEST_F(GalleryHost, SampleSkinLaysOutToTheExpectedRectangles) {
    // The trailing comment gives the root inset (10 on every side). Heights 30, 20, 24, 24, the 4
    // gap, then 24, 60, 24, 100, 100, 10, 20, 30, 60 and 40 add up to 570 of the 580 inside, which
    // leaves the 10 for filler.
    EXPECT_EQ(windowSize, (uikit::Size{400, 600}));
    struct Case {
        const wchar_t* name;
        Rect rect;
    };
    // Root inset 10 on every side: 380 × 580 inside. Fixed heights stack from the top; the
    // flexible "filler" takes the 10 pixels left over.
    const Case cases[] = {
        {L"titlebar", {10, 10, 390, 40}},
        {L"title", {10, 10, 110, 40}},
        {L"titlespacer", {110, 10, 355, 40}},
        {L"closebtn", {355, 15, 385, 35}},        // padding 0,5,5,5 inside the 30-high bar
        {L"userinfo", {10, 40, 390, 60}},
        {L"faqTabBtn", {10, 60, 70, 84}},
        {L"noteTabBtn", {74, 60, 134, 84}},       // childpadding 4
        {L"autologin", {222, 60, 302, 84}},
        {L"username", {10, 84, 390, 108}},
        {L"password", {10, 112, 390, 136}},       // 4 above it
        {L"faqansweredit", {10, 136, 390, 196}},
        {L"typecombo", {10, 196, 130, 220}},
        {L"faq_list", {10, 220, 390, 320}},
        {L"row1", {10, 220, 390, 245}},
        {L"row2", {10, 245, 390, 270}},
        {L"placeholder", {15, 245, 40, 270}},     // the hidden send button takes no room
        {L"row2text", {41, 245, 390, 270}},
        {L"faqtreeview", {10, 320, 390, 420}},
        {L"privroot", {10, 320, 390, 345}},
        {L"answer1", {10, 345, 390, 370}},
        {L"pubroot", {10, 395, 390, 420}},
        {L"progress", {10, 420, 390, 430}},
        {L"loading", {10, 430, 30, 450}},
        {L"tagContainer", {10, 450, 390, 480}},
        {L"answer_rows", {10, 480, 390, 540}},
        {L"filler", {10, 540, 390, 550}},
        {L"buttons", {10, 550, 390, 590}},
        {L"okbtn", {220, 555, 300, 585}},
        {L"cancelbtn", {310, 555, 390, 585}},
    };
    // ASSERT_NE stops at the first missing name, and the streamed name shows which one it was.
    for (const auto& c : cases) {
        uikit::Control* control = host.FindControl(c.name);
        ASSERT_NE(control, nullptr) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(control->GetRect(), c.rect) << testing::PrintToString(std::wstring(c.name));
    }
}

TEST_F(GalleryHost, SampleSkinBuildsEveryKindWithItsAttributes) {
    struct Case {
        const wchar_t* name;
        const wchar_t* kind;
    };
    const Case kinds[] = {
        {L"root", L"VerticalLayout"}, {L"titlebar", L"HorizontalLayout"}, {L"switchfaqnote", L"TabLayout"},
        {L"title", L"Label"},         {L"userinfo", L"RichLabel"},        {L"closebtn", L"Button"},
        {L"faqTabBtn", L"Option"},    {L"saveinfo", L"CheckBox"},         {L"username", L"Edit"},
        {L"faqansweredit", L"RichEdit"}, {L"typecombo", L"Combo"},        {L"faq_list", L"List"},
        {L"row1", L"ListItem"},       {L"row2", L"ListElement"},          {L"faqtreeview", L"TreeView"},
        {L"privroot", L"TreeNode"},   {L"progress", L"Progress"},         {L"webnote", L"WebBrowser"},
        {L"loading", L"AnimatedImage"}, {L"filler", L"Control"},          {L"tagContainer", L"TagBar"},
        {L"answer_rows", L"VirtualList"},
    };
    // The kind is checked by the ClassName string alone.
    for (const auto& c : kinds) {
        uikit::Control* control = host.FindControl(c.name);
        ASSERT_NE(control, nullptr) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(control->ClassName(), c.kind);
    }
    // The dynamic_cast proves the control is the factory's TagBar object, not just something
    // reporting that name.
    EXPECT_NE(dynamic_cast<uikittest::TagBar*>(host.FindControl(L"tagContainer")), nullptr);

    // Defaults for a class apply before the element's own attributes.
    EXPECT_EQ(Get<uikit::Button>(L"okbtn").TextColor(), 0xFF101010u);
    // source is the part of the picture that the hot image shows.
    EXPECT_EQ(Get<uikit::Button>(L"closebtn").Image(L"hotimage").source, (Rect{20, 0, 40, 20}));
    EXPECT_EQ(Get<uikit::Edit>(L"username").TipColor(), 0xFF0000FFu);
    EXPECT_TRUE(Get<uikit::Edit>(L"password").IsPassword());
    EXPECT_EQ(Get<uikit::Edit>(L"username").MaxChar(), 40);
    EXPECT_EQ(host.Font(1).bold, true);
    EXPECT_EQ(host.Font(7).size, 12) << "unknown font ids fall back to the default font";

    auto& combo = Get<uikit::Combo>(L"typecombo");
    ASSERT_EQ(combo.Count(), 2);
    EXPECT_EQ(combo.CurSel(), 0);
    // The expected text keeps its leading space, so the text is compared untrimmed.
    EXPECT_EQ(combo.ItemAt(1)->Text(), L" 公共分类");
    EXPECT_EQ(combo.ItemAt(1)->Tag(), 1);
    // The padding Rect is read as left, top, right, bottom: 3 on each side and none above or
    // below.
    EXPECT_EQ(combo.ItemAt(1)->TextPadding(), (Rect{3, 0, 3, 0}));

    auto& tree = Get<uikit::TreeView>(L"faqtreeview");
    // TopNodes holds only the top-level nodes; privroot's children are counted through
    // ChildNodeCount.
    ASSERT_EQ(tree.TopNodes().size(), 2u);
    auto& privroot = Get<uikit::TreeNode>(L"privroot");
    ASSERT_EQ(privroot.ChildNodeCount(), 2);
    EXPECT_EQ(privroot.ChildNodeAt(0)->Name(), L"answer1");
    EXPECT_EQ(privroot.UserData(), L"cate");
    EXPECT_EQ(privroot.ItemPart()->Font(), 1);
    auto& answer1 = Get<uikit::TreeNode>(L"answer1");
    EXPECT_TRUE(answer1.IsChecked());
    EXPECT_TRUE(answer1.IsCheckBoxVisible());
    EXPECT_FALSE(answer1.IsFolderButtonVisible());
    EXPECT_EQ(answer1.Tag(), 11);
    // answer1 sits one level under privroot, which is a top node, hence depth 1.
    EXPECT_EQ(answer1.Depth(), 1);
    EXPECT_FALSE(host.FindControl(L"answer3")->IsVisible()) << "its parent starts collapsed";

    EXPECT_EQ(Get<uikit::TabLayout>(L"switchfaqnote").CurSel(), 0);
    EXPECT_FALSE(host.FindControl(L"webnote")->IsVisible());
}

TEST(SkinBuilder, ReportsWhatItCannotBuild) {
    uikit::ControlHost host;
    uikit::SkinBuilder builder(host);
    // An unclosed element, a Window with no control inside it, and a file that cannot be read all
    // give a result that is not Ok.
    EXPECT_FALSE(builder.BuildFromText("<Window><VerticalLayout>").Ok());
    EXPECT_FALSE(builder.BuildFromText("<Window size=\"1,1\"/>").Ok());
    EXPECT_FALSE(builder.BuildFromFile(L"/nonexistent/skin.xml").Ok());

    uikit::SkinResult partial = builder.BuildFromText(
        "<Window><VerticalLayout><Fancy name=\"x\"/><Label name=\"l\"><Button/></Label></VerticalLayout></Window>");
    ASSERT_TRUE(partial.Ok());
    // An unknown element is reported by its name, and a child a Label cannot hold by its
    // parent/child path. Both are skipped while the rest still builds and Ok stays true.
    EXPECT_EQ(partial.skipped, (std::vector<std::wstring>{L"Fancy", L"Label/Button"}));
    EXPECT_NE(partial.root->FindControl(L"l"), nullptr);
}

// Builds a tree from a skin text into a host of the given size.
std::unique_ptr<uikit::ControlHost> Lay(const std::string& xml, uikit::Size size) {
    // EXPECT rather than ASSERT, so a skin that fails to parse still hands back a host for the
    // test to inspect.
    auto host = std::make_unique<uikit::ControlHost>();
    uikit::SkinBuilder builder(*host);
    uikit::SkinResult skin = builder.BuildFromText(xml);
    EXPECT_TRUE(skin.Ok());
    host->SetRoot(std::move(skin.root));
    host->SetClientSize(size);
    host->EnsureLayout();
    return host;
}

TEST(Layout, FlexibleChildrenShareWhatFixedOnesLeave) {
    auto host = Lay(R"(<HorizontalLayout inset="2,0,2,0">
                         <Control name="a"/><Control name="b" width="30" padding="3,1,3,1"/><Control name="c"/>
                         <Control name="gone" width="50" visible="false"/>
                       </HorizontalLayout>)",
                    {105, 20});
    // 101 inside, 36 fixed (30 + paddings): 65 shared as 32 and 33 (the last takes the rest).
    EXPECT_EQ(host->FindControl(L"a")->GetRect(), (Rect{2, 0, 34, 20}));
    // b lies inside its paddings: 34+3 to 67 across, 0+1 to 20-1 down.
    EXPECT_EQ(host->FindControl(L"b")->GetRect(), (Rect{37, 1, 67, 19}));
    EXPECT_EQ(host->FindControl(L"c")->GetRect(), (Rect{70, 0, 103, 20}));

    // Showing the hidden child takes its room from the flexible ones.
    host->FindControl(L"gone")->SetVisible(true);
    host->EnsureLayout();
    // With gone's 50 fixed, 101-36-50 = 15 is shared as 7 and 8. a spans 2..9, b 12..42 and c
    // 45..53, which leaves gone at 53..103.
    EXPECT_EQ(host->FindControl(L"a")->GetRect().Width(), 7);
    EXPECT_EQ(host->FindControl(L"gone")->GetRect(), (Rect{53, 0, 103, 20}));
}

TEST(Layout, FixedSizesOverflowingTheContainerAreKept) {
    // The fixed heights total 60 against a height of 40.
    auto host = Lay(R"(<VerticalLayout><Control name="a" height="30"/><Control name="b"/><Control name="c" height="30"/></VerticalLayout>)",
                    {10, 40});
    // Nothing is left for the flexible b. c still gets its full 30, placed at 30..60 past the
    // bottom rather than shrunk.
    EXPECT_EQ(host->FindControl(L"b")->GetRect().Height(), 0);
    EXPECT_EQ(host->FindControl(L"c")->GetRect(), (Rect{0, 30, 10, 60}));
}

TEST(Layout, FloatingChildrenSitAtTheirPosition) {
    auto host = Lay(R"(<VerticalLayout inset="5,5,5,5"><Control name="a" height="10"/>
                         <Button name="f" float="true" pos="20,30,50,40"/></VerticalLayout>)",
                    {100, 100});
    // pos is taken as given: the 5-pixel inset does not shift a floating child.
    EXPECT_EQ(host->FindControl(L"f")->GetRect(), (Rect{20, 30, 50, 40}));
    EXPECT_EQ(host->FindControl(L"a")->GetRect(), (Rect{5, 5, 95, 15})) << "floats take no room in the flow";
    // (25,35) lies below a's 5..15 and inside f, so hit testing finds the float.
    EXPECT_EQ(host->ControlAt({25, 35}), host->FindControl(L"f"));
}

TEST(Layout, TabLayoutShowsOnePage) {
    // selectedid is zero-based, so page p1 shows first and gets the whole 50 × 50.
    auto host = Lay(R"(<TabLayout name="tabs" selectedid="1"><Control name="p0"/><Control name="p1"/><Control name="p2"/></TabLayout>)",
                    {50, 50});
    auto* tabs = host->Find<uikit::TabLayout>(L"tabs");
    EXPECT_FALSE(host->FindControl(L"p0")->IsVisible());
    EXPECT_TRUE(host->FindControl(L"p1")->IsVisible());
    EXPECT_EQ(host->FindControl(L"p1")->GetRect(), (Rect{0, 0, 50, 50}));
    EXPECT_TRUE(tabs->SelectItem(2));
    EXPECT_FALSE(host->FindControl(L"p1")->IsVisible());
    EXPECT_TRUE(host->FindControl(L"p2")->IsVisible());
    // Index 3 is past the last page: SelectItem refuses it and the selection stays at 2.
    EXPECT_FALSE(tabs->SelectItem(3));
    EXPECT_EQ(tabs->CurSel(), 2);
}

TEST(Layout, ListScrollsToShowTheSelectedRow) {
    auto host = Lay(R"(<List name="list" height="88"/>)", {100, 88});
    auto* list = host->Find<uikit::List>(L"list");
    host->EnsureLayout();
    // With no rows there is nothing to scroll, so the indicator rectangle is empty.
    EXPECT_TRUE(list->ScrollIndicatorRect().IsEmpty());
    for (int i = 0; i < 7; ++i) {
        auto row = std::make_unique<uikit::ListItem>();
        row->SetFixedHeight(22);
        row->SetText(std::to_wstring(i));
        list->Add(std::move(row));
    }
    host->EnsureLayout();
    // Seven 22-pixel rows give 154, and the range is 154 - 88 = 66.
    EXPECT_EQ(list->ContentHeight(), 154);
    EXPECT_EQ(list->ScrollRange(), 66);
    ASSERT_TRUE(list->SelectItem(6));
    host->EnsureLayout();
    EXPECT_EQ(list->ScrollPos(), 66);
    // Row 6 starts at 6 × 22 = 132, minus the scroll of 66, which puts it at the bottom of the
    // view.
    EXPECT_EQ(list->ElementAt(6)->GetRect(), (Rect{0, 66, 100, 88}));
    // The indicator at the right edge is as tall as the share of the content on view, and as far
    // down as the list is scrolled.
    EXPECT_EQ(list->ScrollIndicatorRect(), (Rect{95, 38, 99, 88}));
    // A row scrolled out of view cannot be hit.
    EXPECT_EQ(host->ControlAt({50, 5}), list->ElementAt(3));
    host->Wheel({50, 50}, 120);
    // One positive notch of 120 scrolls up 30: 66 becomes 36. The top moves to 36 × 38 / 66 =
    // 20.7, shown as 20.
    EXPECT_EQ(list->ScrollPos(), 36);
    EXPECT_EQ(list->ScrollIndicatorRect(), (Rect{95, 20, 99, 70}));
    host->Wheel({50, 50}, 120 * 5);
    // Five notches would scroll up 150, but the position is clamped at 0.
    EXPECT_EQ(list->ScrollPos(), 0);
    EXPECT_EQ(list->ScrollIndicatorRect(), (Rect{95, 0, 99, 50}));
}

}  // namespace
