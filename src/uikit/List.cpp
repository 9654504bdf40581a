// Lists and their rows.
#include "uikit/List.h"

#include "uikit/ControlHost.h"
#include "uikit/VirtualList.h"

namespace uikit {

// List::SetAttribute passes every attribute here and ignores the result, so a row colour attribute
// still reaches the base layout. Names match exactly, and any other name leaves all four colours
// unchanged.
bool RowColors::Set(const std::wstring& name, const std::wstring& value) {
    if (name == L"itemlinecolor") line = ParseColor(value);
    else if (name == L"itembkcolor") bk = ParseColor(value);
    else if (name == L"itemhotbkcolor") hot = ParseColor(value);
    else if (name == L"itemselectedbkcolor") selected = ParseColor(value);
    else return false;
    return true;
}

List* ListElement::OwnerList() const { return dynamic_cast<List*>(Parent()); }

VirtualList* ListElement::OwnerVirtualList() const { return dynamic_cast<VirtualList*>(Parent()); }

// In a virtual list the index is the stored m_rowIndex rather than a search among children; a
// plain List looks the row up with IndexOf.
int ListElement::Index() const {
    if (OwnerVirtualList()) return m_rowIndex;
    List* list = OwnerList();
    return list ? list->IndexOf(this) : -1;
}

bool ListElement::Select() {
    if (VirtualList* rows = OwnerVirtualList()) return rows->SelectItem(m_rowIndex);
    List* list = OwnerList();
    return list && list->SelectItem(Index());
}

const RowColors* ListElement::OwnerColors() const {
    if (VirtualList* rows = OwnerVirtualList()) return &rows->Colors();
    List* list = OwnerList();
    return list ? &list->Colors() : nullptr;
}

// Only a virtual list puts the row index in wParam; in a plain List it is always 0.
void ListElement::NotifyItem(const wchar_t* type) {
    std::uintptr_t index = OwnerVirtualList() ? static_cast<std::uintptr_t>(m_rowIndex) : 0;
    Notify(type, index);
}

// A left press selects first, so any "itemselect" from List::SelectItem comes before "itemclick".
// Button releases and mouse moves are consumed here and never reach the base layout.
void ListElement::DoEvent(Event& event) {
    switch (event.type) {
    case EventType::ButtonDown:
        if (!IsEnabledInTree()) return;
        Select();
        NotifyItem(kNotifyItemClick);
        return;
    case EventType::DoubleClick:
        if (IsEnabledInTree() && m_notifyDoubleClick) NotifyItem(kNotifyItemDbClick);
        return;
    case EventType::RightButtonDown:
        if (IsEnabledInTree() && m_notifyRightClick) NotifyItem(kNotifyItemRClick);
        return;
    case EventType::ButtonUp:
    case EventType::RightButtonUp:
    case EventType::MouseMove:
        return;
    default:
        VerticalLayout::DoEvent(event);
    }
}

// The row fill goes over the base background. Selected beats hot, and hot beats plain; a colour of
// 0 counts as unset. A selected row under the pointer, with no selected colour but a hot colour,
// gets the hot colour.
void ListElement::PaintBackground(Canvas& canvas) {
    Control::PaintBackground(canvas);
    const RowColors* colors = OwnerColors();
    if (!colors) return;
    std::uint32_t color = colors->bk;
    if (m_selected && colors->selected) color = colors->selected;
    else if (IsHot() && colors->hot) color = colors->hot;
    if (color) canvas.FillRect(GetRect(), color);
}

List::List() { SetAttribute(L"vscrollbar", L"true"); }

ListElement* List::ElementAt(int index) const { return dynamic_cast<ListElement*>(ItemAt(index)); }

ListElement* List::SelectedElement() const { return ElementAt(m_curSel); }

// Repeating the current index returns without repaint or notification. The target is checked
// before any state changes, so a failed call keeps the old selection: with m_curSel 2,
// SelectItem(5) on a non-element row returns false and m_curSel stays 2.
bool List::SelectItem(int index, bool notify) {
    if (index == m_curSel) return index < 0 || ElementAt(index) != nullptr;
    ListElement* target = nullptr;
    if (index >= 0) {
        target = ElementAt(index);
        if (!target) return false;
    }
    int old = m_curSel;
    if (ListElement* previous = ElementAt(old)) previous->m_selected = false;
    m_curSel = index;
    if (target) {
        target->m_selected = true;
        EnsureVisible(index);
    }
    Invalidate();
    if (notify) Notify(kNotifyItemSelect, static_cast<std::uintptr_t>(index), old);
    return true;
}

void List::EnsureVisible(int index) { Container::EnsureVisible(ItemAt(index)); }

// Out-of-range indexes append. A row inserted at or before the selection shifts it: with m_curSel
// 3, inserting at 1 makes it 4, while inserting at 5 leaves it 3.
Control* List::AddAt(std::unique_ptr<Control> control, int index) {
    int position = index < 0 || index > Count() ? Count() : index;
    Control* added = VerticalLayout::AddAt(std::move(control), position);
    if (added && m_curSel >= position) ++m_curSel;
    return added;
}

std::unique_ptr<Control> List::Release(Control* control) {
    // The index must be read before the base Release takes the control out. Removing the selected
    // row clears the selection without "itemselect". Removing an earlier row moves the selection
    // down, from 4 to 3 when row 2 goes.
    int index = IndexOf(control);
    std::unique_ptr<Control> taken = VerticalLayout::Release(control);
    if (!taken) return taken;
    if (index == m_curSel) m_curSel = -1;
    else if (index < m_curSel) --m_curSel;
    if (auto* element = dynamic_cast<ListElement*>(taken.get())) element->m_selected = false;
    return taken;
}

void List::RemoveAll() {
    m_curSel = -1;
    VerticalLayout::RemoveAll();
}

void List::SetAttribute(const std::wstring& name, const std::wstring& value) {
    m_colors.Set(name, value);
    VerticalLayout::SetAttribute(name, value);
}

void List::DoEvent(Event& event) {
    if (event.type != EventType::KeyDown) {
        VerticalLayout::DoEvent(event);
        return;
    }
    switch (event.key) {
    case kKeyUp:
        SelectNextShown(m_curSel, -1);
        return;
    case kKeyDown:
        SelectNextShown(m_curSel, 1);
        return;
    case kKeyHome:
        SelectNextShown(-1, 1);
        return;
    case kKeyEnd:
        SelectNextShown(Count(), -1);
        return;
    default:
        VerticalLayout::DoEvent(event);
    }
}

// Hidden rows and non-element rows are skipped. Up with no selection starts at -2 and does
// nothing; Home starts from -1, so row 0 is tried first.
void List::SelectNextShown(int from, int step) {
    for (int i = from + step; i >= 0 && i < Count(); i += step) {
        ListElement* element = ElementAt(i);
        if (element && element->IsVisible()) {
            SelectItem(i);
            return;
        }
    }
}

// Lines are clipped to the inner rect and cover the last pixel row of each shown row's rectangle.
void List::Paint(Canvas& canvas) {
    VerticalLayout::Paint(canvas);
    if (!m_colors.line) return;
    canvas.PushClip(InnerRect());
    for (int i = 0; i < Count(); ++i) {
        Control* row = ItemAt(i);
        if (!row->IsVisible()) continue;
        const Rect& r = row->GetRect();
        canvas.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, m_colors.line);
    }
    // The row lines are drawn over the rows, the scroll indicator over both.
    PaintScrollIndicator(canvas);
    canvas.PopClip();
}

}  // namespace uikit
