// A list of many rows that makes row controls only for the rows on screen.
#pragma once

#include "uikit/Container.h"
#include "uikit/List.h"

#include <functional>
#include <memory>

namespace uikit {

// RowCount() rows of RowHeight() pixels that behave as if every row existed, while only the rows
// on screen (and a few above and below) are controls. The window makes the rows: its row factory
// is asked for row `index` whenever that row comes near the screen (again after RefreshRows).
//
//   // skin: <VirtualList name="search_list" rowheight="22" itemlinecolor="#FFD8E6F0"/>
//   auto* list = Find<uikit::VirtualList>(L"search_list");
//   list->SetRowFactory([this](int index) {
//       auto row = std::make_unique<CSearchListItemUI>(m_results[index]);   // a ListElement
//       row->SendButton()->SetTag(index);   // tags and texts as if the row always existed
//       return row;
//   });
//   list->SetRowCount(static_cast<int>(m_results.size()));   // new rows: none selected, at the top
//   list->SelectItem(0);
//
// Rows are ListElements. A row's Index() is its row index; while enabled it selects itself on a
// left press and raises "itemclick", and raises "itemdbclick" on a double-click and "itemrclick" on
// a right press, each with sender = the row and wParam = the row index. The list raises
// "selectchanged" (wParam = new index, lParam = old index, -1 for none) when the selection changes
// by input or by SelectItem(index, true); never for SetRowCount or RefreshRows.
//
// Input: Up, Down, PageUp, PageDown, Home and End move the selection (clamped to the first and
// last row) and scroll it into view, when the list has the focus or when the window passes a key
// on with MoveSelectionByKey (a search bar whose edit box keeps the focus). The wheel scrolls three
// rows a notch. While the rows do not fit, a scroll bar is drawn at the right: a press on its track
// pages, its thumb can be dragged.
//
// A row control lives only while its row is near the screen: keep no pointer to it past the
// current event, ask RowAt(index) instead. The factory's row is not yet in the window: measure text
// with the window's host (SkinWindow::Host().MeasureText), and do not change the list from there. Children cannot be added from a skin or by AddAt.
// Attributes: "rowheight" (default 22), "itembkcolor", "itemhotbkcolor", "itemselectedbkcolor",
// "itemlinecolor" (a line under every row), "scrollbarwidth" (default 8), "scrollbarcolor",
// "thumbcolor", "thumbhotcolor".
class VirtualList : public Container {
public:
    using RowFactory = std::function<std::unique_ptr<ListElement>(int index)>;

    VirtualList();
    std::wstring ClassName() const override { return L"VirtualList"; }

    // Rows already made are remade with the new factory.
    void SetRowFactory(RowFactory factory);
    int RowCount() const { return m_rowCount; }
    // A new set of rows: every row control is remade, nothing is selected, scrolled to the top.
    void SetRowCount(int count);
    // The data behind the rows changed (and their number, with `count`): the row controls are
    // remade; the scroll position is kept as far as it can be, the selection while it is a row.
    void RefreshRows();
    void RefreshRows(int count);
    int RowHeight() const { return m_rowHeight; }
    void SetRowHeight(int height);

    int CurSel() const { return m_curSel; }
    // -1 clears the selection. False when the index is not a row. Scrolls the row into view.
    bool SelectItem(int index, bool notify = true);
    // Up, Down, PageUp, PageDown, Home, End as the list itself takes them; false for other keys.
    bool MoveSelectionByKey(int key);
    // Scrolls the least that shows the whole row.
    void EnsureVisible(int index);

    // The row's control, or null when the row is not made (off screen or not a row).
    ListElement* RowAt(int index) const;
    // Where the row is (or would be, off screen), in window client coordinates.
    Rect RowRect(int index) const;
    // The first row at least partly on screen, and how many whole rows fit on screen.
    int TopRow() const;
    int RowsPerPage() const;

    // Vertical scrolling in pixels from the top of the first row.
    int ScrollPos() const { return m_scrollPos; }
    int ScrollRange() const;
    void SetScrollPos(int pos);
    // The scroll bar and its thumb; empty while every row fits.
    Rect ScrollBarRect() const;
    Rect ThumbRect() const;

    std::uint32_t ItemLineColor() const { return m_colors.line; }
    std::uint32_t ItemBkColor() const { return m_colors.bk; }
    std::uint32_t ItemHotBkColor() const { return m_colors.hot; }
    std::uint32_t ItemSelectedBkColor() const { return m_colors.selected; }
    const RowColors& Colors() const { return m_colors; }

    Control* AddAt(std::unique_ptr<Control> control, int index) override;
    bool AddChild(std::unique_ptr<Control>) override { return false; }
    void RemoveAll() override { SetRowCount(0); }
    void SetPos(const Rect& rect) override;
    bool WantsFocus() const override { return true; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoEvent(Event& event) override;
    void Paint(Canvas& canvas) override;

private:
    // The part of the list that rows take (the inner rectangle less the scroll bar).
    Rect RowArea() const;
    bool HasScrollBar() const;
    // Makes the rows near the screen, drops the others and places them.
    void Realize();
    void DropRows();
    std::unique_ptr<ListElement> MakeRow(int index);
    // Scrolling by the user: the row under the resting pointer becomes the hot one.
    void ScrollBy(int delta);
    void DragThumb(int y);

    RowFactory m_factory;
    int m_rowCount = 0;
    int m_rowHeight = 22;
    int m_firstMade = 0;  // row index of the first row control (children are rows, in order)
    int m_curSel = -1;
    int m_scrollPos = 0;
    int m_pendingVisible = -1;  // a row to show once the list has its size
    bool m_realizing = false;
    RowColors m_colors;
    int m_barWidth = 8;
    std::uint32_t m_barColor = 0xFFF0F0F0u;
    std::uint32_t m_thumbColor = 0xFFC8C8C8u;
    std::uint32_t m_thumbHotColor = 0xFFA0A0A0u;
    bool m_thumbHot = false;
    bool m_dragging = false;
    int m_dragGrab = 0;  // where in the thumb it was taken
};

}  // namespace uikit
