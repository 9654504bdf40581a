// The virtual list: row controls only for the rows near the screen.
#include "uikit/VirtualList.h"

#include "uikit/ControlHost.h"

#include <algorithm>
#include <climits>

namespace uikit {
namespace {

constexpr int kSpareRows = 2;   // rows made above and below the screen
constexpr int kWheelRows = 3;   // rows scrolled per wheel notch
constexpr int kMinThumb = 16;   // the thumb stays big enough to take with the pointer

// Pixel sums are worked out in long long and clamped back here, so a row index times the row
// height that passes INT_MAX comes out as INT_MAX instead of wrapping to a negative top.
int ClampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

}  // namespace

VirtualList::VirtualList() = default;

void VirtualList::SetRowFactory(RowFactory factory) {
    m_factory = std::move(factory);
    RefreshRows();
}

// Selection, scroll position and pending row are reset before the rows are remade, so the new rows
// start unselected at the top; no "selectchanged" is raised for the dropped selection.
void VirtualList::SetRowCount(int count) {
    m_curSel = -1;
    m_scrollPos = 0;
    m_pendingVisible = -1;
    RefreshRows(count);
}

void VirtualList::RefreshRows() { RefreshRows(m_rowCount); }

void VirtualList::RefreshRows(int count) {
    // Every row's top must stay within int pixels.
    m_rowCount = std::clamp(count, 0, INT_MAX / m_rowHeight);
    // The selection and the pending row are cleared only when they fall past the new count; an
    // index still in range stays on whatever row now has that index.
    if (m_curSel >= m_rowCount) m_curSel = -1;
    if (m_pendingVisible >= m_rowCount) m_pendingVisible = -1;
    // The old position is kept as far as the new range allows: 100 rows of 22 pixels in a
    // 220-pixel list give a range of 1980, and shrinking to 5 rows makes the range 0, so the
    // position becomes 0.
    m_scrollPos = std::clamp(m_scrollPos, 0, ScrollRange());
    // Every made row is discarded before Realize, so each row near the screen is built again by
    // the factory from the current data instead of being kept.
    DropRows();
    Realize();
    Invalidate();
}

void VirtualList::SetRowHeight(int height) {
    // Heights below 1 become 1, which also keeps the divisions by m_rowHeight in RefreshRows,
    // TopRow and Realize away from zero.
    height = std::max(1, height);
    if (height == m_rowHeight) return;
    m_rowHeight = height;
    RefreshRows();
}

ListElement* VirtualList::RowAt(int index) const {
    // Child i holds row m_firstMade + i, so only rows in [m_firstMade, m_firstMade + Count()) have
    // a control.
    if (index < m_firstMade || index >= m_firstMade + Count()) return nullptr;
    return static_cast<ListElement*>(ItemAt(index - m_firstMade));
}

Rect VirtualList::RowArea() const {
    Rect area = InnerRect();
    if (HasScrollBar()) area.right = std::max(area.left, area.right - m_barWidth);
    return area;
}

bool VirtualList::HasScrollBar() const {
    // The total height is multiplied in long long so a large row count cannot overflow before the
    // comparison.
    return m_barWidth > 0 && static_cast<long long>(m_rowCount) * m_rowHeight > InnerRect().Height();
}

Rect VirtualList::RowRect(int index) const {
    Rect area = RowArea();
    // With area.top 10, index 5, 22-pixel rows and scroll position 50, the row spans 10 + 110 - 50
    // = 70 to 92.
    int top = ClampToInt(area.top + static_cast<long long>(index) * m_rowHeight - m_scrollPos);
    return {area.left, top, area.right, ClampToInt(static_cast<long long>(top) + m_rowHeight)};
}

// Scroll position 50 with 22-pixel rows gives row 2; the result is capped at the last row.
int VirtualList::TopRow() const { return m_rowCount == 0 ? 0 : std::min(m_scrollPos / m_rowHeight, m_rowCount - 1); }

int VirtualList::RowsPerPage() const { return std::max(1, RowArea().Height() / m_rowHeight); }

int VirtualList::ScrollRange() const {
    return std::max(0, ClampToInt(static_cast<long long>(m_rowCount) * m_rowHeight - InnerRect().Height()));
}

void VirtualList::SetScrollPos(int pos) {
    pos = std::clamp(pos, 0, ScrollRange());
    // An unchanged position does nothing, so no rows are made or placed again.
    if (pos == m_scrollPos) return;
    m_scrollPos = pos;
    Realize();
    Invalidate();
}

Rect VirtualList::ScrollBarRect() const {
    if (!HasScrollBar()) return {};
    Rect inner = InnerRect();
    return {std::max(inner.left, inner.right - m_barWidth), inner.top, inner.right, inner.bottom};
}

Rect VirtualList::ThumbRect() const {
    Rect bar = ScrollBarRect();
    int range = ScrollRange();
    if (bar.IsEmpty() || range <= 0) return {};
    long long total = static_cast<long long>(m_rowCount) * m_rowHeight;
    // The thumb is as much of the bar as the inner height is of all rows: a 200-pixel bar and
    // inner height with 2200 pixels of rows gives 200 * 200 / 2200 = 18, then at least kMinThumb
    // and at most the whole bar.
    int height = std::clamp(ClampToInt(static_cast<long long>(bar.Height()) * InnerRect().Height() / total), kMinThumb,
                            bar.Height());
    // The thumb's top moves over the bar's height less its own in step with the position: with an
    // 18-pixel thumb in a 200-pixel bar at 1000 of a 2000 range, 182 * 1000 / 2000 = 91 pixels
    // down.
    int top = bar.top + ClampToInt(static_cast<long long>(bar.Height() - height) * m_scrollPos / range);
    return {bar.left, top, bar.right, top + height};
}

bool VirtualList::SelectItem(int index, bool notify) {
    if (index >= m_rowCount) return false;
    if (index < 0) index = -1;
    // Selecting the row already selected raises nothing, but still scrolls it into view.
    if (index == m_curSel) {
        if (index >= 0) EnsureVisible(index);
        return true;
    }
    int old = m_curSel;
    // Only made rows carry the flag; a row made later takes it in MakeRow by comparing its index
    // with m_curSel.
    if (ListElement* previous = RowAt(old)) previous->m_selected = false;
    m_curSel = index;
    if (ListElement* row = RowAt(index)) row->m_selected = true;
    if (index >= 0) EnsureVisible(index);
    Invalidate();
    if (notify) Notify(kNotifySelectChanged, static_cast<std::uintptr_t>(index), old);
    return true;
}

bool VirtualList::MoveSelectionByKey(int key) {
    int target = m_curSel;
    switch (key) {
    // The target is worked out before the empty check, so a key the list does not take returns
    // false even when there are no rows.
    case kKeyUp: target = m_curSel - 1; break;
    case kKeyDown: target = m_curSel + 1; break;
    case kKeyPageUp: target = m_curSel - RowsPerPage(); break;
    case kKeyPageDown: target = m_curSel + RowsPerPage(); break;
    case kKeyHome: target = 0; break;
    case kKeyEnd: target = m_rowCount - 1; break;
    default: return false;
    }
    if (m_rowCount == 0) return true;
    int before = m_scrollPos;
    // Out-of-range targets land on the first or last row: PageUp from row 3 with 10 rows a page
    // gives -7, which becomes 0, and Down with nothing selected gives row 0.
    SelectItem(std::clamp(target, 0, m_rowCount - 1));
    if (m_scrollPos != before && Host()) Host()->RefreshHover();
    return true;
}

void VirtualList::EnsureVisible(int index) {
    if (index < 0 || index >= m_rowCount) return;
    // A list without height is asked to be laid out once, then measured again.
    if (RowArea().Height() <= 0 && Host()) Host()->EnsureLayout();
    int height = RowArea().Height();
    if (height <= 0) {
        m_pendingVisible = index;  // shown once the list is laid out
        return;
    }
    long long top = static_cast<long long>(index) * m_rowHeight;
    long long bottom = top + m_rowHeight;
    // The least scroll that shows the row: row 20 of 22 pixels in a 220-pixel area at position 0
    // has its bottom at 462, so the position becomes 462 - 220 = 242.
    if (top < m_scrollPos) SetScrollPos(ClampToInt(top));
    else if (bottom > static_cast<long long>(m_scrollPos) + height) SetScrollPos(ClampToInt(bottom - height));
}

// The control passed in is destroyed when the parameter goes out of scope; nothing is added.
Control* VirtualList::AddAt(std::unique_ptr<Control>, int) { return nullptr; }

void VirtualList::SetPos(const Rect& rect) {
    Control::SetPos(rect);
    // A resize can shrink the range, so the position is clamped before a pending row is scrolled
    // to.
    m_scrollPos = std::clamp(m_scrollPos, 0, ScrollRange());
    if (m_pendingVisible >= 0 && RowArea().Height() > 0) {
        int index = m_pendingVisible;
        m_pendingVisible = -1;
        EnsureVisible(index);
    }
    Realize();
}

void VirtualList::DropRows() {
    DiscardChildren(0, Count());
    m_firstMade = 0;
}

std::unique_ptr<ListElement> VirtualList::MakeRow(int index) {
    std::unique_ptr<ListElement> row = m_factory ? m_factory(index) : nullptr;
    if (!row) row = std::make_unique<ListElement>();  // keeps every made row in its place
    row->m_rowIndex = index;
    row->m_selected = index == m_curSel;
    return row;
}

void VirtualList::Realize() {
    if (m_realizing) return;  // a row factory that scrolls the list gets no rows made twice
    m_realizing = true;
    Rect area = RowArea();
    int first = 0;
    int last = 0;  // rows [first, last) are wanted
    // Without a factory, rows or space, first and last both stay 0, so every made row is dropped
    // below.
    if (m_factory && m_rowCount > 0 && !area.IsEmpty()) {
        // With scroll position 50, 22-pixel rows and a 220-pixel area: first = max(0, 2 - 2) = 0
        // and last = 269 / 22 + 1 + 2 = 15, so rows 0 to 14 are wanted.
        first = std::max(0, m_scrollPos / m_rowHeight - kSpareRows);
        last = std::min(m_rowCount, (m_scrollPos + area.Height() - 1) / m_rowHeight + 1 + kSpareRows);
    }
    int madeEnd = m_firstMade + Count();
    // When the wanted range does not overlap the made one everything goes; otherwise only rows
    // past either end are discarded, and the rows still wanted keep their controls and state.
    if (first >= last || first >= madeEnd || last <= m_firstMade) {
        DropRows();
        m_firstMade = first;
    } else {
        if (last < madeEnd) DiscardChildren(last - m_firstMade, madeEnd - last);
        if (first > m_firstMade) {
            DiscardChildren(0, first - m_firstMade);
            m_firstMade = first;
        }
    }
    // Rows above are made nearest first and put at the front, with m_firstMade moved each time, so
    // children stay in row order.
    for (int index = m_firstMade - 1; index >= first; --index) {
        InsertChild(MakeRow(index), 0);
        m_firstMade = index;
    }
    for (int index = m_firstMade + Count(); index < last; ++index) InsertChild(MakeRow(index), -1);
    // Every made row is placed again, kept ones too, because the scroll position moves them.
    for (int i = 0; i < Count(); ++i) ItemAt(i)->SetPos(RowRect(m_firstMade + i));
    m_realizing = false;
}

void VirtualList::ScrollBy(int delta) {
    int before = m_scrollPos;
    SetScrollPos(m_scrollPos + delta);
    if (m_scrollPos != before && Host()) Host()->RefreshHover();
}

void VirtualList::DragThumb(int y) {
    Rect bar = ScrollBarRect();
    Rect thumb = ThumbRect();
    int travel = bar.Height() - thumb.Height();
    if (travel <= 0) return;
    // m_dragGrab keeps the point of the thumb that was taken under the pointer; the offset is the
    // thumb's new top within the bar, clamped to its travel.
    int offset = std::clamp(y - m_dragGrab - bar.top, 0, travel);
    // The offset maps back onto the range: 91 of 182 pixels of travel with a range of 2000 gives
    // position 1000, passed as a change from the current one.
    ScrollBy(ClampToInt(static_cast<long long>(offset) * ScrollRange() / travel) - m_scrollPos);
}

void VirtualList::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // Row colours are tried first; every attribute, taken here or not, also goes on to
    // Container::SetAttribute.
    if (m_colors.Set(name, value)) {
        Invalidate();
    } else if (name == L"rowheight") {
        SetRowHeight(ParseInt(value));
    } else if (name == L"scrollbarwidth") {
        m_barWidth = std::max(0, ParseInt(value));
        // The bar width changes RowArea, so a new layout is asked for.
        NeedLayout();
    } else if (name == L"scrollbarcolor") {
        m_barColor = ParseColor(value);
    } else if (name == L"thumbcolor") {
        m_thumbColor = ParseColor(value);
    } else if (name == L"thumbhotcolor") {
        m_thumbHotColor = ParseColor(value);
    }
    Container::SetAttribute(name, value);
}

void VirtualList::DoEvent(Event& event) {
    switch (event.type) {
    case EventType::KeyDown:
        if (MoveSelectionByKey(event.key)) return;
        break;
    case EventType::Wheel:
        if (ScrollRange() == 0) break;  // nothing to scroll: the container around may
        // With 22-pixel rows, a wheelDelta of -120 scrolls 120 * 3 * 22 / 120 = 66 pixels down.
        ScrollBy(-event.wheelDelta * kWheelRows * m_rowHeight / 120);
        return;
    case EventType::ButtonDown:
    case EventType::DoubleClick: {
        Rect thumb = ThumbRect();
        if (thumb.Contains(event.pt)) {
            m_dragging = true;
            m_dragGrab = event.pt.y - thumb.top;
            Invalidate();
            return;
        }
        if (ScrollBarRect().Contains(event.pt)) {
            // A press on the track pages by one row-area height toward the side that was pressed.
            ScrollBy(event.pt.y < thumb.top ? -RowArea().Height() : RowArea().Height());
            return;
        }
        // Presses off the scroll bar are used up here and not passed to Container::DoEvent.
        return;
    }
    case EventType::MouseMove: {
        if (m_dragging) {
            DragThumb(event.pt.y);
            return;
        }
        bool hot = ThumbRect().Contains(event.pt);
        if (hot != m_thumbHot) {
            m_thumbHot = hot;
            Invalidate();
        }
        return;
    }
    case EventType::ButtonUp:
        if (m_dragging) {
            m_dragging = false;
            Invalidate();
        }
        return;
    case EventType::MouseLeave:
        // Leaving clears the thumb's hover, and the event still goes on to the container.
        if (m_thumbHot) Invalidate();
        m_thumbHot = false;
        break;
    default:
        break;
    }
    Container::DoEvent(event);
}

void VirtualList::Paint(Canvas& canvas) {
    Control::Paint(canvas);
    Rect area = RowArea();
    // Rows are clipped to the row area, so partly scrolled rows draw neither over the scroll bar
    // nor past the list.
    canvas.PushClip(area);
    for (int i = 0; i < Count(); ++i) {
        Control* row = ItemAt(i);
        // Spare rows above and below the screen fail the intersection test and are not painted.
        if (!row->IsVisible()) continue;
        const Rect& r = row->GetRect();
        if (r.Intersect(area).IsEmpty()) continue;
        row->Paint(canvas);
        // The line takes the bottom pixel row of each row.
        if (m_colors.line) canvas.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, m_colors.line);
    }
    canvas.PopClip();
    Rect bar = ScrollBarRect();
    if (bar.IsEmpty()) return;
    canvas.FillRect(bar, m_barColor);
    canvas.FillRect(ThumbRect(), m_thumbHot || m_dragging ? m_thumbHotColor : m_thumbColor);
}

}  // namespace uikit
