// The virtual list on a window-less host: rows made only near the screen, yet indexed, selected,
// scrolled and notified as if every row existed.
#include "uikit/VirtualList.h"

#include "GalleryFixture.h"
#include "uikit/Button.h"
#include "uikit/ControlHost.h"
#include "uikit/HeadlessCanvas.h"
#include "uikit/Label.h"
#include "uikit/SkinBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using uikit::Rect;
using uikittest::Seen;
using Seens = std::vector<Seen>;

// 200 × 100 pixels of 20-pixel rows: five rows a page; an 8-pixel scroll bar while they do not fit.
constexpr char kSkin[] = R"(<Window size="200,100">
  <VerticalLayout>
    <VirtualList name="rows" rowheight="20" itemselectedbkcolor="#FF0664B0" itemlinecolor="#FFD8E6F0"/>
  </VerticalLayout>
</Window>)";

// A search-list-like row: a send button whose tag is the row index, and a text.
std::unique_ptr<uikit::ListElement> MakeRow(int index) {
    // A row holds a layout with a 20-pixel send button tagged with its index, then a label with
    // the index in its text; the fixture's factory names the row after the index too.
    auto row = std::make_unique<uikit::ListElement>();
    auto line = std::make_unique<uikit::HorizontalLayout>();
    auto send = std::make_unique<uikit::Button>();
    send->SetName(L"send" + std::to_wstring(index));
    send->SetFixedWidth(20);
    send->SetTag(index);
    line->Add(std::move(send));
    auto text = std::make_unique<uikit::Label>();
    text->SetText(L"answer " + std::to_wstring(index));
    line->Add(std::move(text));
    row->Add(std::move(line));
    return row;
}

// Builds the one-list skin into a window-less host and records every notification it raises; each
// test sets its own row count.
class VirtualListTest : public testing::Test {
protected:
    void SetUp() override {
        uikit::SkinBuilder builder(host);
        uikit::SkinResult skin = builder.BuildFromText(kSkin);
        ASSERT_TRUE(skin.Ok());
        host.SetRoot(std::move(skin.root));
        host.SetClientSize(skin.windowSize);
        host.SetNotifyListener([this](uikit::Notification& n) {
            // The sender may be null here, so it is checked; lParam is kept apart because the key
            // test compares it with the previous selection.
            seen.emplace_back(n.type, n.sender ? n.sender->Name() : std::wstring(), n.wParam);
            lParams.push_back(n.lParam);
        });
        list = host.Find<uikit::VirtualList>(L"rows");
        ASSERT_NE(list, nullptr);
        // `made` counts factory calls, so the refresh test can show that rows were made again.
        list->SetRowFactory([this](int index) {
            ++made;
            auto row = MakeRow(index);
            row->SetName(L"row" + std::to_wstring(index));
            return row;
        });
        // Lays the host out once so that rects, scroll values and hit tests are valid before the
        // first test step.
        host.EnsureLayout();
    }

    // Every row control that exists is the row its index says, at the place that row has.
    void ExpectRowsInPlace() {
        // Count is only the row controls made now, not RowCount; each must sit at its own index's
        // rect and look selected only when it is CurSel.
        for (int i = 0; i < list->Count(); ++i) {
            auto* row = dynamic_cast<uikit::ListElement*>(list->ItemAt(i));
            ASSERT_NE(row, nullptr);
            int index = row->Index();
            EXPECT_EQ(row->Name(), L"row" + std::to_wstring(index));
            EXPECT_EQ(list->RowAt(index), row);
            EXPECT_EQ(row->GetRect(), list->RowRect(index));
            EXPECT_EQ(row->IsSelected(), index == list->CurSel()) << index;
        }
    }

    void Click(uikit::Point pt) {
        // Moving first lets the host track the hot control before the press, as a real pointer
        // would.
        host.MouseMove(pt);
        host.ButtonDown(pt);
        host.ButtonUp(pt);
    }

    uikit::ControlHost host;
    uikit::VirtualList* list = nullptr;
    Seens seen;
    std::vector<std::intptr_t> lParams;
    int made = 0;
};

TEST_F(VirtualListTest, MakesOnlyTheRowsNearTheScreenAndPlacesThemAsIfAllExisted) {
    // 100000 rows need 2,000,000 pixels, far more than 100, so the scroll bar appears and takes 8
    // of the 200 pixels.
    list->SetRowCount(100000);
    host.EnsureLayout();
    EXPECT_LE(list->Count(), 10) << "five rows on screen and a few spare";
    EXPECT_EQ(list->RowRect(0), (Rect{0, 0, 192, 20})) << "the scroll bar takes 8 pixels";
    ASSERT_NE(list->RowAt(4), nullptr);
    // Row 50 is far below the screen, so it has no control.
    EXPECT_EQ(list->RowAt(50), nullptr);
    ExpectRowsInPlace();

    list->EnsureVisible(99999);
    EXPECT_EQ(list->ScrollPos(), list->ScrollRange());
    // The range is every row's height minus one screen: 100000 × 20 − 100, and 1,999,900 / 20
    // gives top row 99995.
    EXPECT_EQ(list->ScrollPos(), 100000 * 20 - 100);
    EXPECT_EQ(list->TopRow(), 99995);
    uikit::ListElement* last = list->RowAt(99999);
    ASSERT_NE(last, nullptr);
    // The last row fills the bottom 20 pixels of the screen.
    EXPECT_EQ(last->GetRect(), (Rect{0, 80, 192, 100}));
    EXPECT_EQ(host.Find<uikit::Button>(L"send99999")->Tag(), 99999);
    EXPECT_EQ(host.ControlAt({100, 90})->Text(), L"answer 99999") << "the pointer finds the last row at the bottom";
    EXPECT_LE(list->Count(), 10);
    ExpectRowsInPlace();

    // A count of 0 removes every row control and the scroll bar and resets the scroll.
    list->SetRowCount(0);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->ScrollPos(), 0);
    EXPECT_TRUE(list->ScrollBarRect().IsEmpty());
    EXPECT_EQ(host.FindControl(L"send99999"), nullptr);
}

TEST_F(VirtualListTest, FewRowsTakeTheWholeWidthAndMakeNoScrollBar) {
    // Three rows take 60 of the 100 pixels, so there is no bar, and the rows keep the full
    // 200-pixel width.
    list->SetRowCount(3);
    host.EnsureLayout();
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->RowRect(2), (Rect{0, 40, 200, 60}));
    EXPECT_TRUE(list->ScrollBarRect().IsEmpty());
    EXPECT_EQ(list->ScrollRange(), 0);
    // With no range, any scroll position is clamped to 0.
    list->SetScrollPos(50);
    EXPECT_EQ(list->ScrollPos(), 0);
    EXPECT_FALSE(list->SelectItem(3)) << "not a row";
    EXPECT_FALSE(list->SelectItem(99));
    EXPECT_TRUE(list->SelectItem(2));
    // −1 is accepted and clears the selection.
    EXPECT_TRUE(list->SelectItem(-1));
    EXPECT_EQ(list->CurSel(), -1);
}

TEST_F(VirtualListTest, KeysMoveTheSelectionClampedAndScrollItIntoView) {
    list->SetRowCount(50);
    struct Case {
        int from;
        int key;
        int to;
    };
    // From no selection, Up and Down both go to row 0; Page keys move five rows, one screen,
    // clamped to 0 and 49; from −1, PageDown lands on 4.
    const Case cases[] = {
        {-1, uikit::kKeyDown, 0},       {-1, uikit::kKeyUp, 0},          {0, uikit::kKeyUp, 0},
        {0, uikit::kKeyDown, 1},        {10, uikit::kKeyUp, 9},          {49, uikit::kKeyDown, 49},
        {0, uikit::kKeyPageDown, 5},    {47, uikit::kKeyPageDown, 49},   {12, uikit::kKeyPageUp, 7},
        {3, uikit::kKeyPageUp, 0},      {20, uikit::kKeyHome, 0},        {20, uikit::kKeyEnd, 49},
        {-1, uikit::kKeyPageDown, 4},
    };
    // Clicking a row gives the list the focus, so the host's key presses reach it.
    Click(list->RowRect(0).Center());  // the list takes the focus
    ASSERT_EQ(host.Focus(), list);
    for (const Case& c : cases) {
        list->SelectItem(c.from, false);
        seen.clear();
        lParams.clear();
        host.KeyDown(c.key);
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
        EXPECT_EQ(list->CurSel(), c.to);
        if (c.from == c.to) {
            EXPECT_TRUE(seen.empty()) << "no change, no notification";
        } else {
            EXPECT_EQ(seen, (Seens{{L"selectchanged", L"rows", static_cast<std::uintptr_t>(c.to)}}));
            // The notification's lParam carries the selection before the move, and its wParam the
            // new one.
            EXPECT_EQ(lParams, (std::vector<std::intptr_t>{c.from}));
        }
        // Whatever the move, the new selection must lie wholly within the 100-pixel screen.
        Rect shown = list->RowRect(c.to);
        EXPECT_GE(shown.top, 0);
        EXPECT_LE(shown.bottom, 100);
        ExpectRowsInPlace();
    }
    // Keys the list does not move by are refused, while a navigation key works even when called
    // directly.
    EXPECT_FALSE(list->MoveSelectionByKey('A'));
    EXPECT_TRUE(list->MoveSelectionByKey(uikit::kKeyHome)) << "a window may pass keys on from its edit box";
    EXPECT_EQ(list->CurSel(), 0);
}

TEST_F(VirtualListTest, RowsRaiseItemNotificationsWithTheirRowIndex) {
    list->SetRowCount(1000);
    // Each notch moves three 20-pixel rows: two notches give 120 pixels, so the top row is 6.
    host.Wheel({50, 50}, -120 * 2);  // two notches down: six rows
    EXPECT_EQ(list->ScrollPos(), 120);
    EXPECT_EQ(list->TopRow(), 6);
    ExpectRowsInPlace();

    // y = 30 is in the second visible row: 6 + 30 / 20 = 7.
    Click({100, 30});  // the second row on screen
    EXPECT_EQ(list->CurSel(), 7);
    EXPECT_EQ(seen, (Seens{{L"selectchanged", L"rows", 7}, {L"itemclick", L"row7", 7}}));

    seen.clear();
    host.DoubleClick({100, 50});
    host.ButtonUp({100, 50});
    host.RightButtonDown({100, 70});
    host.RightButtonUp({100, 70});
    // Only the double click and the right click are logged, each from the row under the pointer:
    // row 8 at y = 50 and row 9 at y = 70.
    EXPECT_EQ(seen, (Seens{{L"itemdbclick", L"row8", 8}, {L"itemrclick", L"row9", 9}}));

    // The send button's own click, with the tag the window gave it.
    seen.clear();
    host.EnsureLayout();
    // Layout first, so the button's rect is current; its click is logged once as a plain click,
    // not as the row's item click.
    Click(host.FindControl(L"send9")->GetRect().Center());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, L"click");
    EXPECT_EQ(host.FindControl(L"send9")->Tag(), 9);

    // Ten notches up would go above the top, so the scroll stops at 0.
    host.Wheel({50, 50}, 120 * 10);
    EXPECT_EQ(list->ScrollPos(), 0) << "clamped at the top";
}

TEST_F(VirtualListTest, TheRowUnderTheRestingPointerTurnsHotWhenTheUserScrolls) {
    list->SetRowCount(100);
    // y = 30 lies on row 1, whose label is hot.
    host.MouseMove({100, 30});
    ASSERT_NE(host.Hot(), nullptr);
    EXPECT_EQ(host.Hot()->Text(), L"answer 1");
    host.Wheel({100, 30}, -120);
    ASSERT_NE(host.Hot(), nullptr);
    // The pointer does not move, yet scrolling three rows puts row 4 under it and turns that row
    // hot, and the old row is no longer hot.
    EXPECT_EQ(host.Hot()->Text(), L"answer 4") << "three rows moved under the pointer";
    EXPECT_FALSE(list->RowAt(1)->IsHot());
    list->SetFocus();
    // End scrolls to the last screen: top row (2000 − 100) / 20 = 95, so y = 30 rests on row 96.
    host.KeyDown(uikit::kKeyEnd);
    ASSERT_NE(host.Hot(), nullptr);
    EXPECT_EQ(host.Hot()->Text(), L"answer 96");
}

TEST_F(VirtualListTest, ASelectedRowKeepsItsLookWhenScrolledAwayAndBack) {
    list->SetRowCount(1000);
    list->SelectItem(2);
    // Scrolling to row 500 drops row 2's control; the selection must live in the list, not in the
    // row.
    list->EnsureVisible(500);
    EXPECT_EQ(list->RowAt(2), nullptr) << "far off screen, the row control is gone";
    list->EnsureVisible(0);
    ASSERT_NE(list->RowAt(2), nullptr);
    EXPECT_TRUE(list->RowAt(2)->IsSelected());

    uikit::HeadlessCanvas canvas;
    host.Paint(canvas);
    Rect row2 = list->RowRect(2);
    bool painted = std::any_of(canvas.Ops().begin(), canvas.Ops().end(), [&](const auto& op) {
        // The selected row is filled with the skin's itemselectedbkcolor over exactly its rect.
        return op.kind == uikit::HeadlessCanvas::OpKind::Fill && op.rect == row2 && op.color == 0xFF0664B0u;
    });
    EXPECT_TRUE(painted) << "the selection colour fills the selected row";
}

TEST_F(VirtualListTest, TheScrollBarPagesAndItsThumbDrags) {
    list->SetRowCount(100);  // 2000 pixels in a 100-pixel window
    Rect bar = list->ScrollBarRect();
    EXPECT_EQ(bar, (Rect{192, 0, 200, 100}));
    Rect thumb = list->ThumbRect();
    // 100 of 2000 pixels would make a 5-pixel thumb; the minimum of 16 applies.
    EXPECT_EQ(thumb, (Rect{192, 0, 200, 16})) << "never smaller than 16 pixels";

    // A click on the track scrolls by one screen, 100 pixels, toward the side clicked.
    Click({196, 60});  // the track below the thumb: one page down
    EXPECT_EQ(list->ScrollPos(), 100);
    Click({196, 2});   // above it: back
    EXPECT_EQ(list->ScrollPos(), 0);

    host.MouseMove({196, 8});
    // The thumb is taken 8 pixels below its top, so at y = 50 its top is 50 − 8 = 42.
    host.ButtonDown({196, 8});
    host.MouseMove({196, 50});
    EXPECT_EQ(list->ThumbRect().top, 42) << "the thumb follows where it was taken";
    // Dragging past the end clamps to the range and makes the last row.
    host.MouseMove({196, 500});  // far below the window: the last row
    EXPECT_EQ(list->ScrollPos(), list->ScrollRange());
    ASSERT_NE(list->RowAt(99), nullptr);
    host.ButtonUp({196, 500});
    // After the button is released, moving the pointer must not drag.
    host.MouseMove({196, 8});
    EXPECT_EQ(list->ScrollPos(), list->ScrollRange()) << "released: moving no longer scrolls";
    ExpectRowsInPlace();
}

TEST_F(VirtualListTest, RefreshKeepsThePlaceAndANewCountStartsOver) {
    list->SetRowCount(100);
    list->SelectItem(40);
    int scroll = list->ScrollPos();
    made = 0;
    // Rows are made again from the factory while the scroll and selection stay.
    list->RefreshRows();
    EXPECT_GT(made, 0) << "the rows were made again";
    EXPECT_EQ(list->ScrollPos(), scroll);
    EXPECT_EQ(list->CurSel(), 40);
    ExpectRowsInPlace();

    // With 30 rows, row 40 no longer exists, so the selection is cleared; the old scroll is more
    // than the new range and is clamped to it.
    list->RefreshRows(30);  // the selection is no longer a row; the place is kept as far as it can be
    EXPECT_EQ(list->CurSel(), -1);
    EXPECT_EQ(list->ScrollPos(), list->ScrollRange());
    ExpectRowsInPlace();

    list->SelectItem(5);
    seen.clear();
    // Unlike RefreshRows, a new count also scrolls back to the top, and clears the selection
    // without a notification.
    list->SetRowCount(30);
    EXPECT_EQ(list->CurSel(), -1);
    EXPECT_EQ(list->ScrollPos(), 0);
    EXPECT_TRUE(seen.empty()) << "a new count clears the selection silently";
}

TEST_F(VirtualListTest, AHandlerMayRefillTheListInTheMiddleOfARowsClick) {
    list->SetRowCount(20);
    bool refilled = false;
    // Shrinking the list from inside the selectchanged of the click removes the clicked row before
    // its itemclick would run.
    list->AddNotifyHandler([&](uikit::Notification& n) {
        if (n.type != uikit::kNotifySelectChanged || refilled) return;
        refilled = true;
        list->SetRowCount(3);
    });
    Click(list->RowRect(1).Center());  // the clicked row is gone before its "itemclick"
    EXPECT_EQ(list->RowCount(), 3);
    // The click selected row 1, and the refill then cleared the selection.
    EXPECT_EQ(list->CurSel(), -1);
    ExpectRowsInPlace();

    // A factory that gives nothing still leaves a row in its place.
    list->SetRowFactory([](int) { return std::unique_ptr<uikit::ListElement>(); });
    EXPECT_EQ(list->Count(), 3);
    list->SelectItem(1);
    Click(list->RowRect(2).Center());
    // Rows left without factory controls still take the selection when clicked.
    EXPECT_EQ(list->CurSel(), 2);
}

TEST_F(VirtualListTest, RowsComeOnlyFromTheFactory) {
    uikit::ControlHost other;
    uikit::SkinBuilder builder(other);
    uikit::SkinResult skin = builder.BuildFromText(R"(<VirtualList rowheight="25"><ListItem text="x"/></VirtualList>)");
    ASSERT_TRUE(skin.Ok());
    // Row elements written inside a VirtualList in the skin are skipped and reported by their
    // path.
    EXPECT_EQ(skin.skipped, (std::vector<std::wstring>{L"VirtualList/ListItem"}));
    auto* rows = dynamic_cast<uikit::VirtualList*>(skin.root.get());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->RowHeight(), 25);
    // AddAt refuses a row that does not come from the factory, returning nullptr and adding
    // nothing.
    EXPECT_EQ(rows->AddAt(std::make_unique<uikit::ListItem>(), -1), nullptr);
    EXPECT_EQ(rows->Count(), 0);
}

}  // namespace
