// Containers and layouts.
#include "uikit/Container.h"

#include "uikit/ControlHost.h"

#include <algorithm>

namespace uikit {
namespace {

constexpr int kWheelStep = 30;  // pixels per wheel notch
// The scroll indicator a scrolled container shows at its right edge while its content is taller.
constexpr int kIndicatorWidth = 4;
constexpr int kIndicatorMinHeight = 16;
constexpr std::uint32_t kIndicatorColor = 0xFFC8C8C8u;

// Whether a child takes part in its container's layout; floating children are placed on their own.
bool InFlow(const Control& child) { return child.IsVisible() && !child.IsFloat(); }

// Shares the length along a layout's axis among the children in flow: a fixed length as set, the
// rest split evenly among the others, the last of them taking what the division leaves over.
class AxisShare {
public:
    // The fixed part sums each in-flow child's padding along the axis, each fixed length, and
    // childPadding between neighbours. Example: length 300, three children, one fixed at 100,
    // childPadding 10: fixed is 120, spare 180, the two flexible ones get 90 each. Spare never
    // drops below zero, so flexible children then get 0.
    AxisShare(const std::vector<std::unique_ptr<Control>>& children, int length, int childPadding, bool across)
        : m_across(across) {
        int fixed = 0;
        for (const auto& child : children) {
            if (!InFlow(*child)) continue;
            ++m_count;
            const Rect& pad = child->Padding();
            fixed += across ? pad.left + pad.right : pad.top + pad.bottom;
            if (FixedLength(*child) > 0) fixed += FixedLength(*child);
            else ++m_flexible;
        }
        if (m_count > 1) fixed += childPadding * (m_count - 1);
        m_spare = std::max(0, length - fixed);
    }

    int Count() const { return m_count; }

    // The length of the next child in flow, taken in order.
    int Next(const Control& child) {
        // Must be called once per in-flow child in constructor order; a flexible child reached
        // here means m_flexible is at least 1.
        int length = FixedLength(child);
        if (length > 0) return length;
        ++m_placedFlexible;
        // The last flexible child takes the rounding leftover: spare 100 over 3 gives 33, 33 and
        // 100 - 66 = 34.
        return m_placedFlexible == m_flexible ? m_spare - m_spare / m_flexible * (m_flexible - 1)
                                              : m_spare / m_flexible;
    }

private:
    int FixedLength(const Control& child) const { return m_across ? child.FixedWidth() : child.FixedHeight(); }

    bool m_across;
    int m_count = 0;
    int m_flexible = 0;
    int m_placedFlexible = 0;
    int m_spare = 0;
};

}  // namespace

Control* Container::AddAt(std::unique_ptr<Control> control, int index) {
    Control* added = InsertChild(std::move(control), index);
    if (added) NeedLayout();
    return added;
}

// An index out of range appends; the child is attached to this container's window with this as
// parent.
Control* Container::InsertChild(std::unique_ptr<Control> control, int index) {
    if (!control) return nullptr;
    Control* raw = control.get();
    if (index < 0 || index > Count()) index = Count();
    m_children.insert(m_children.begin() + index, std::move(control));
    raw->Attach(Host(), this);
    return raw;
}

void Container::DiscardChildren(int first, int count) {
    first = std::clamp(first, 0, Count());
    count = std::clamp(count, 0, Count() - first);
    if (count == 0) return;
    auto begin = m_children.begin() + first;
    // The children are moved out and erased before any is detached, so the container no longer
    // lists them when Detach runs; without a window they are destroyed when `taken` goes out of
    // scope, otherwise the window disposes of them.
    std::vector<std::unique_ptr<Control>> taken(std::make_move_iterator(begin), std::make_move_iterator(begin + count));
    m_children.erase(begin, begin + count);
    ControlHost* host = Host();
    for (auto& child : taken) child->Detach();
    if (!host) return;
    for (auto& child : taken) host->Discard(std::move(child));
}

std::unique_ptr<Control> Container::Release(Control* control) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [control](const std::unique_ptr<Control>& c) { return c.get() == control; });
    if (it == m_children.end()) return nullptr;
    std::unique_ptr<Control> taken = std::move(*it);
    m_children.erase(it);
    // The child is detached before it is handed back, and the layout is redone without it.
    taken->Detach();
    NeedLayout();
    return taken;
}

bool Container::Remove(Control* control) {
    ControlHost* host = Host();
    std::unique_ptr<Control> taken = Release(control);
    if (!taken) return false;
    if (host) host->Discard(std::move(taken));
    return true;
}

bool Container::RemoveAt(int index) { return Remove(ItemAt(index)); }

void Container::RemoveAll() {
    DiscardChildren(0, Count());
    m_scrollPos = 0;
    NeedLayout();
}

Control* Container::ItemAt(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

int Container::IndexOf(const Control* control) const {
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == control) return static_cast<int>(i);
    }
    return -1;
}

int Container::ScrollRange() const {
    if (!m_scrollable) return 0;
    return std::max(0, m_contentHeight - InnerRect().Height());
}

void Container::SetScrollPos(int pos) {
    pos = std::clamp(pos, 0, ScrollRange());
    if (pos == m_scrollPos) return;
    m_scrollPos = pos;
    // Re-running SetPos with the same rectangle lays the children out again at the new offset.
    SetPos(m_rect);
}

void Container::EnsureVisible(const Control* child) {
    if (!m_scrollable || !child) return;
    // Brings the rectangles up to date first; child rectangles already include the scroll offset.
    // Inner top 100 and child top 60 scroll up by 40.
    if (Host()) Host()->EnsureLayout();
    Rect inner = InnerRect();
    const Rect& r = child->GetRect();
    if (r.top < inner.top) SetScrollPos(m_scrollPos - (inner.top - r.top));
    else if (r.bottom > inner.bottom) SetScrollPos(m_scrollPos + (r.bottom - inner.bottom));
}

void Container::SetPos(const Rect& rect) {
    Control::SetPos(rect);
    m_contentHeight = LayoutChildren(InnerRect());
    int range = ScrollRange();
    // When the content shrank or the container grew so that the old offset is past the new range,
    // the offset is clamped and the children placed again.
    if (m_scrollPos > range) {
        m_scrollPos = range;
        m_contentHeight = LayoutChildren(InnerRect());
    }
    // Floating children are placed after the flow, from the outer rectangle and unaffected by
    // scrolling.
    for (auto& child : m_children) {
        if (child->IsFloat()) PlaceFloat(*child);
    }
}

void Container::PlaceFloat(Control& child) {
    const Rect& pos = child.FloatPos();
    int width = child.FixedWidth() > 0 ? child.FixedWidth() : pos.Width();
    int height = child.FixedHeight() > 0 ? child.FixedHeight() : pos.Height();
    // Float position is relative to the container's outer top left; a fixed size overrides the
    // float rectangle's size.
    int left = m_rect.left + pos.left;
    int top = m_rect.top + pos.top;
    child.SetPos({left, top, left + width, top + height});
}

int Container::LayoutChildren(const Rect& inner) {
    int bottom = 0;
    for (auto& child : m_children) {
        if (!InFlow(*child)) continue;
        // Each child gets the whole inner rectangle, shifted up by the scroll offset.
        Rect area = inner.Deflate(child->Padding()).Offset(0, -m_scrollPos);
        if (child->FixedWidth() > 0) area.right = area.left + child->FixedWidth();
        if (child->FixedHeight() > 0) area.bottom = area.top + child->FixedHeight();
        child->SetPos(area);
        // Measured in unscrolled terms from the inner top: adding m_scrollPos undoes the shift.
        // Inner top 10, area bottom 110, bottom padding 5, offset 0 gives 105.
        bottom = std::max(bottom, area.bottom + child->Padding().bottom + m_scrollPos - inner.top);
    }
    return bottom;
}

void Container::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"inset") {
        m_inset = ParseRect(value);
        NeedLayout();
    } else if (name == L"childpadding") {
        m_childPadding = ParseInt(value);
        NeedLayout();
    } else if (name == L"vscrollbar") {
        m_scrollable = ParseBool(value);
        NeedLayout();
    }
    Control::SetAttribute(name, value);
}

void Container::Attach(ControlHost* host, Control* parent) {
    Control::Attach(host, parent);
    for (auto& child : m_children) child->Attach(host, this);
}

void Container::Detach() {
    for (auto& child : m_children) child->Detach();
    Control::Detach();
}

Control* Container::FindControl(const std::wstring& name) {
    // Depth first: this container, then each child's subtree in order; the first match wins.
    if (Name() == name) return this;
    for (auto& child : m_children) {
        if (Control* found = child->FindControl(name)) return found;
    }
    return nullptr;
}

Control* Container::HitTest(Point pt) {
    if (!IsVisible() || !m_rect.Contains(pt)) return nullptr;
    bool inInner = InnerRect().Contains(pt);
    // Children are tried last to first, so the one painted last is hit first. Flow children only
    // count inside the inner rectangle, floating ones anywhere in the container.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        Control* child = it->get();
        if (!child->IsVisible() || (!child->IsFloat() && !inInner)) continue;
        if (Control* hit = child->HitTest(pt)) return hit;
    }
    return IsMouseEnabled() ? this : nullptr;
}

void Container::DoEvent(Event& event) {
    if (event.type == EventType::Wheel && m_scrollable && ScrollRange() > 0) {
        // A positive delta scrolls up. Integer division drops partial notches: a delta of 60 moves
        // nothing, 120 moves 30 pixels up.
        SetScrollPos(m_scrollPos - event.wheelDelta / 120 * kWheelStep);
        return;
    }
    Control::DoEvent(event);
}

Rect Container::ScrollIndicatorRect() const {
    const int range = ScrollRange();
    const Rect inner = InnerRect();
    if (range <= 0 || inner.Height() <= 0) return {};
    // Length follows the visible share, at least 16 and at most the inner height; m_contentHeight
    // is above zero here because the range is. Inner 200, content 800, offset 300: height 50,
    // range 600, top inner.top + 75.
    const int height = std::clamp(inner.Height() * inner.Height() / m_contentHeight, kIndicatorMinHeight, inner.Height());
    const int top = inner.top + (inner.Height() - height) * m_scrollPos / range;
    return {std::max(inner.left, inner.right - kIndicatorWidth - 1), top, inner.right - 1, top + height};
}

void Container::PaintScrollIndicator(Canvas& canvas) {
    const Rect indicator = ScrollIndicatorRect();
    if (!indicator.IsEmpty()) canvas.FillRect(indicator, kIndicatorColor);
}

void Container::Paint(Canvas& canvas) {
    Control::Paint(canvas);
    // Flow children are clipped to the inner rectangle and skipped when entirely outside it; the
    // indicator is drawn over them.
    canvas.PushClip(InnerRect());
    for (auto& child : m_children) {
        if (!InFlow(*child)) continue;
        if (child->GetRect().Intersect(InnerRect()).IsEmpty()) continue;
        child->Paint(canvas);
    }
    PaintScrollIndicator(canvas);
    canvas.PopClip();
    // Floating children come after, clipped only to the outer rectangle, so they are painted above
    // the flow.
    canvas.PushClip(m_rect);
    for (auto& child : m_children) {
        if (child->IsVisible() && child->IsFloat()) child->Paint(canvas);
    }
    canvas.PopClip();
}

int VerticalLayout::LayoutChildren(const Rect& inner) {
    AxisShare share(Children(), inner.Height(), ChildPadding(), false);
    // Children's tops start shifted up by the scroll offset; the returned height undoes the shift.
    // Inner height 300, two flexible children, childPadding 10: spare 290, heights 145 and 145,
    // content height 300.
    int y = inner.top - ScrollPos();
    for (const auto& child : Children()) {
        if (!InFlow(*child)) continue;
        const Rect& pad = child->Padding();
        int height = share.Next(*child);
        int left = inner.left + pad.left;
        int width = child->FixedWidth() > 0 ? child->FixedWidth() : inner.Width() - pad.left - pad.right;
        y += pad.top;
        child->SetPos({left, y, left + width, y + height});
        y += height + pad.bottom + ChildPadding();
    }
    if (share.Count() > 0) y -= ChildPadding();
    return y - (inner.top - ScrollPos());
}

int HorizontalLayout::LayoutChildren(const Rect& inner) {
    AxisShare share(Children(), inner.Width(), ChildPadding(), true);
    // Only the vertical position takes the scroll offset; the content height returned is the
    // tallest child with its padding.
    int x = inner.left;
    int tallest = 0;
    for (const auto& child : Children()) {
        if (!InFlow(*child)) continue;
        const Rect& pad = child->Padding();
        int width = share.Next(*child);
        int top = inner.top + pad.top - ScrollPos();
        int height = child->FixedHeight() > 0 ? child->FixedHeight() : inner.Height() - pad.top - pad.bottom;
        x += pad.left;
        child->SetPos({x, top, x + width, top + height});
        x += width + pad.right + ChildPadding();
        tallest = std::max(tallest, pad.top + height + pad.bottom);
    }
    return tallest;
}

Control* TabLayout::AddAt(std::unique_ptr<Control> control, int index) {
    Control* added = Container::AddAt(std::move(control), index);
    // m_curSel is an index, so a page inserted at or before it changes which page is shown.
    ApplySelection();
    return added;
}

std::unique_ptr<Control> TabLayout::Release(Control* control) {
    std::unique_ptr<Control> taken = Container::Release(control);
    if (taken) ApplySelection();
    return taken;
}

bool TabLayout::SelectItem(int index) {
    // Unlike the attribute, this refuses an index out of range.
    if (index < 0 || index >= Count()) return false;
    m_curSel = index;
    ApplySelection();
    return true;
}

void TabLayout::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"selectedid") {
        // Not range checked: a value matching no page hides every page until one is added at that
        // index.
        m_curSel = ParseInt(value);
        ApplySelection();
    }
    Container::SetAttribute(name, value);
}

void TabLayout::ApplySelection() {
    for (int i = 0; i < Count(); ++i) ItemAt(i)->SetVisible(i == m_curSel);
}

}  // namespace uikit
