// The drop-down choice.
#include "uikit/Combo.h"

#include "uikit/ControlHost.h"

namespace uikit {

ListItem* Combo::AddItem(const std::wstring& text, std::intptr_t tag, const std::wstring& attributes) {
    auto item = std::make_unique<ListItem>();
    // The attribute list is applied first, then text and tag are set.
    item->ApplyAttributeList(attributes);
    item->SetText(text);
    item->SetTag(tag);
    return AddItem(std::move(item));
}

ListItem* Combo::AddItem(std::unique_ptr<ListItem> item) {
    if (!item) return nullptr;
    ListItem* raw = item.get();
    // Items are not children on screen; they know the window for fonts and measuring only.
    raw->Attach(Host(), nullptr);
    m_items.push_back(std::move(item));
    // "selectedid" is read before the skin's items are added.
    if (m_curSel < 0 && m_initialSel == Count() - 1) m_curSel = m_initialSel;
    return raw;
}

bool Combo::RemoveItem(int index) {
    if (index < 0 || index >= Count()) return false;
    m_items.erase(m_items.begin() + index);
    // Removing the selected item clears the selection without notice; removing an earlier one
    // keeps the same item selected (3 becomes 2 when item 1 goes).
    if (m_curSel == index) m_curSel = -1;
    else if (m_curSel > index) --m_curSel;
    Invalidate();
    return true;
}

void Combo::RemoveAll() {
    m_items.clear();
    m_curSel = -1;
    Invalidate();
}

ListItem* Combo::ItemAt(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

bool Combo::SelectItem(int index, bool notify) {
    if (index < -1 || index >= Count()) return false;
    // Re-selecting the current index succeeds without a notice.
    if (index == m_curSel) return true;
    int old = m_curSel;
    m_curSel = index;
    Invalidate();
    if (notify) Notify(kNotifyItemSelect, static_cast<std::uintptr_t>(index), old);
    return true;
}

void Combo::SetDropped(bool dropped) {
    if (m_dropped == dropped) return;
    m_dropped = dropped;
    Invalidate();
    Notify(kNotifyDropDown, dropped ? 1 : 0);
}

bool Combo::AddChild(std::unique_ptr<Control> child) {
    auto* item = dynamic_cast<ListItem*>(child.get());
    if (!item) return false;
    // Ownership moves to a unique_ptr of the item type; any other control is refused and destroyed
    // with `child`.
    child.release();
    AddItem(std::unique_ptr<ListItem>(item));
    return true;
}

void Combo::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"selectedid") {
        m_initialSel = ParseInt(value);
        // Applied at once when that many items exist already; otherwise AddItem picks it up when
        // the matching item arrives.
        if (m_initialSel < Count()) m_curSel = m_initialSel;
    }
    Control::SetAttribute(name, value);
}

void Combo::Attach(ControlHost* host, Control* parent) {
    Control::Attach(host, parent);
    for (auto& item : m_items) item->Attach(host, nullptr);
}

void Combo::Detach() {
    for (auto& item : m_items) item->Detach();
    Control::Detach();
}

void Combo::DoEvent(Event& event) {
    switch (event.type) {
    case EventType::ButtonDown:
        if (IsEnabledInTree()) SetDropped(!m_dropped);
        return;
    case EventType::ButtonUp:
    case EventType::DoubleClick:
    case EventType::MouseMove:
        return;
    case EventType::KillFocus:
        // Losing the focus always closes the list.
        SetDropped(false);
        return;
    case EventType::KeyDown:
        if (!IsEnabledInTree()) return;
        // Up does nothing at index 0 or with no selection; Down from no selection picks item 0.
        // Both notify.
        if (event.key == kKeyUp && m_curSel > 0) SelectItem(m_curSel - 1);
        else if (event.key == kKeyDown && m_curSel + 1 < Count()) SelectItem(m_curSel + 1);
        else if (event.key == kKeyReturn || event.key == kKeyEscape) SetDropped(false);
        return;
    default:
        Control::DoEvent(event);
    }
}

void Combo::PaintText(Canvas& canvas) {
    ListItem* item = ItemAt(m_curSel);
    if (!item || item->Text().empty()) return;
    // Inset by the combo's text padding and then by the item's own.
    Rect area = GetRect().Deflate(TextPadding()).Deflate(item->TextPadding());
    // Without a selection nothing is drawn; a disabled combo uses a fixed grey instead of its text
    // colour.
    std::uint32_t color = IsEnabledInTree() ? TextColor() : 0xFFA7A6AAu;
    canvas.DrawString(area, item->Text(), FontOf(Font()), color, kTextSingleLine | kTextVCenter | kTextEndEllipsis);
}

}  // namespace uikit
