// Containers and layouts.
#include "uikit/Container.h"

#include "uikit/ControlHost.h"

#include <algorithm>

namespace uikit {
namespace {

constexpr int kWheelStep = 30;  // pixels per wheel notch

}  // namespace

Control* Container::AddAt(std::unique_ptr<Control> control, int index) {
    if (!control) return nullptr;
    Control* raw = control.get();
    if (index < 0 || index > Count()) index = Count();
    m_children.insert(m_children.begin() + index, std::move(control));
    raw->Attach(Host(), this);
    NeedLayout();
    return raw;
}

std::unique_ptr<Control> Container::Release(Control* control) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [control](const std::unique_ptr<Control>& c) { return c.get() == control; });
    if (it == m_children.end()) return nullptr;
    std::unique_ptr<Control> taken = std::move(*it);
    m_children.erase(it);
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
    while (!m_children.empty()) Remove(m_children.back().get());
    m_scrollPos = 0;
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
    SetPos(m_rect);
}

void Container::EnsureVisible(const Control* child) {
    if (!m_scrollable || !child) return;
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
    if (m_scrollPos > range) {
        m_scrollPos = range;
        m_contentHeight = LayoutChildren(InnerRect());
    }
    for (auto& child : m_children) {
        if (child->IsFloat()) PlaceFloat(*child);
    }
}

void Container::PlaceFloat(Control& child) {
    const Rect& pos = child.FloatPos();
    int width = child.FixedWidth() > 0 ? child.FixedWidth() : pos.Width();
    int height = child.FixedHeight() > 0 ? child.FixedHeight() : pos.Height();
    int left = m_rect.left + pos.left;
    int top = m_rect.top + pos.top;
    child.SetPos({left, top, left + width, top + height});
}

int Container::LayoutChildren(const Rect& inner) {
    int bottom = 0;
    for (auto& child : m_children) {
        if (!child->IsVisible() || child->IsFloat()) continue;
        Rect area = inner.Deflate(child->Padding()).Offset(0, -m_scrollPos);
        if (child->FixedWidth() > 0) area.right = area.left + child->FixedWidth();
        if (child->FixedHeight() > 0) area.bottom = area.top + child->FixedHeight();
        child->SetPos(area);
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
    if (Name() == name) return this;
    for (auto& child : m_children) {
        if (Control* found = child->FindControl(name)) return found;
    }
    return nullptr;
}

Control* Container::HitTest(Point pt) {
    if (!IsVisible() || !m_rect.Contains(pt)) return nullptr;
    bool inInner = InnerRect().Contains(pt);
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        Control* child = it->get();
        if (!child->IsVisible() || (!child->IsFloat() && !inInner)) continue;
        if (Control* hit = child->HitTest(pt)) return hit;
    }
    return IsMouseEnabled() ? this : nullptr;
}

void Container::DoEvent(Event& event) {
    if (event.type == EventType::Wheel && m_scrollable && ScrollRange() > 0) {
        SetScrollPos(m_scrollPos - event.wheelDelta / 120 * kWheelStep);
        return;
    }
    Control::DoEvent(event);
}

void Container::Paint(Canvas& canvas) {
    Control::Paint(canvas);
    canvas.PushClip(InnerRect());
    for (auto& child : m_children) {
        if (!child->IsVisible() || child->IsFloat()) continue;
        if (child->GetRect().Intersect(InnerRect()).IsEmpty()) continue;
        child->Paint(canvas);
    }
    canvas.PopClip();
    canvas.PushClip(m_rect);
    for (auto& child : m_children) {
        if (child->IsVisible() && child->IsFloat()) child->Paint(canvas);
    }
    canvas.PopClip();
}

int VerticalLayout::LayoutChildren(const Rect& inner) {
    int fixed = 0;
    int flexible = 0;
    int count = 0;
    for (const auto& child : Children()) {
        if (!child->IsVisible() || child->IsFloat()) continue;
        ++count;
        fixed += child->Padding().top + child->Padding().bottom;
        if (child->FixedHeight() > 0) fixed += child->FixedHeight();
        else ++flexible;
    }
    if (count > 1) fixed += ChildPadding() * (count - 1);
    int spare = std::max(0, inner.Height() - fixed);
    int y = inner.top - ScrollPos();
    int placedFlexible = 0;
    for (const auto& child : Children()) {
        if (!child->IsVisible() || child->IsFloat()) continue;
        const Rect& pad = child->Padding();
        int height = child->FixedHeight();
        if (height <= 0) {
            ++placedFlexible;
            height = placedFlexible == flexible ? spare - spare / flexible * (flexible - 1) : spare / flexible;
        }
        int left = inner.left + pad.left;
        int width = child->FixedWidth() > 0 ? child->FixedWidth() : inner.Width() - pad.left - pad.right;
        y += pad.top;
        child->SetPos({left, y, left + width, y + height});
        y += height + pad.bottom + ChildPadding();
    }
    if (count > 0) y -= ChildPadding();
    return y - (inner.top - ScrollPos());
}

int HorizontalLayout::LayoutChildren(const Rect& inner) {
    int fixed = 0;
    int flexible = 0;
    int count = 0;
    for (const auto& child : Children()) {
        if (!child->IsVisible() || child->IsFloat()) continue;
        ++count;
        fixed += child->Padding().left + child->Padding().right;
        if (child->FixedWidth() > 0) fixed += child->FixedWidth();
        else ++flexible;
    }
    if (count > 1) fixed += ChildPadding() * (count - 1);
    int spare = std::max(0, inner.Width() - fixed);
    int x = inner.left;
    int placedFlexible = 0;
    int tallest = 0;
    for (const auto& child : Children()) {
        if (!child->IsVisible() || child->IsFloat()) continue;
        const Rect& pad = child->Padding();
        int width = child->FixedWidth();
        if (width <= 0) {
            ++placedFlexible;
            width = placedFlexible == flexible ? spare - spare / flexible * (flexible - 1) : spare / flexible;
        }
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
    ApplySelection();
    return added;
}

std::unique_ptr<Control> TabLayout::Release(Control* control) {
    std::unique_ptr<Control> taken = Container::Release(control);
    if (taken) ApplySelection();
    return taken;
}

bool TabLayout::SelectItem(int index) {
    if (index < 0 || index >= Count()) return false;
    m_curSel = index;
    ApplySelection();
    return true;
}

void TabLayout::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"selectedid") {
        m_curSel = ParseInt(value);
        ApplySelection();
    }
    Container::SetAttribute(name, value);
}

void TabLayout::ApplySelection() {
    for (int i = 0; i < Count(); ++i) ItemAt(i)->SetVisible(i == m_curSel);
}

}  // namespace uikit
