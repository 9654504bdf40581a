// Lists: the scrolling list, its container elements and its plain text rows.
#pragma once

#include "uikit/Container.h"

namespace uikit {

class List;
class VirtualList;

// Looks of list rows ("itemlinecolor", "itembkcolor", "itemhotbkcolor", "itemselectedbkcolor").
struct RowColors {
    std::uint32_t line = 0;
    std::uint32_t bk = 0;
    std::uint32_t hot = 0;
    std::uint32_t selected = 0;

    // True when `name` is one of the row colour attributes (and it was taken).
    bool Set(const std::wstring& name, const std::wstring& value);
};

// A row of a list (or of a virtual list) that may hold any controls (laid out top to bottom). While
// enabled it raises "itemclick" on a left press (after selecting itself), "itemdbclick" on a
// double-click and "itemrclick" on a right press; the last two can be switched off per element.
// In a virtual list each carries the row index as wParam. The pointer
// entering and leaving the row (or any control in it) arrives as MouseEnter / MouseLeave events.
class ListElement : public VerticalLayout {
public:
    std::wstring ClassName() const override { return L"ListElement"; }

    List* OwnerList() const;
    VirtualList* OwnerVirtualList() const;
    // Position in the owning list (the row index in a virtual list), -1 when not in a list.
    int Index() const;
    bool IsSelected() const { return m_selected; }
    // Selects this row in its list (the list raises "itemselect", a virtual list "selectchanged").
    bool Select();

    void SetDoubleClickNotify(bool on) { m_notifyDoubleClick = on; }
    void SetRightClickNotify(bool on) { m_notifyRightClick = on; }

    void DoEvent(Event& event) override;

protected:
    void PaintBackground(Canvas& canvas) override;

private:
    friend class List;
    friend class VirtualList;
    const RowColors* OwnerColors() const;
    // Raises an item notification; in a virtual list it carries the row index.
    void NotifyItem(const wchar_t* type);

    bool m_selected = false;
    int m_rowIndex = -1;  // set by a virtual list
    bool m_notifyDoubleClick = true;
    bool m_notifyRightClick = true;
};

// A list row that shows its text.
class ListItem : public ListElement {
public:
    std::wstring ClassName() const override { return L"ListItem"; }
};

// A vertical list of elements with one selected row and vertical scrolling. Up, Down, Home and
// End move the selection when the list has the focus; the wheel scrolls. A change of selection
// raises "itemselect" (wParam = new index, lParam = old index). Row looks: "itembkcolor",
// "itemhotbkcolor", "itemselectedbkcolor", "itemlinecolor" (a line under every row).
class List : public VerticalLayout {
public:
    List();
    std::wstring ClassName() const override { return L"List"; }

    int CurSel() const { return m_curSel; }
    ListElement* SelectedElement() const;
    ListElement* ElementAt(int index) const;
    // -1 clears the selection. False when the index is out of range or the row is not an element.
    bool SelectItem(int index, bool notify = true);
    void EnsureVisible(int index);

    std::uint32_t ItemLineColor() const { return m_colors.line; }
    std::uint32_t ItemBkColor() const { return m_colors.bk; }
    std::uint32_t ItemHotBkColor() const { return m_colors.hot; }
    std::uint32_t ItemSelectedBkColor() const { return m_colors.selected; }
    const RowColors& Colors() const { return m_colors; }

    Control* AddAt(std::unique_ptr<Control> control, int index) override;
    std::unique_ptr<Control> Release(Control* control) override;
    void RemoveAll() override;
    bool WantsFocus() const override { return true; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoEvent(Event& event) override;
    void Paint(Canvas& canvas) override;

private:
    // Selects the first shown element after `from` in direction `step`; nothing when none.
    void SelectNextShown(int from, int step);

    int m_curSel = -1;
    RowColors m_colors;
};

}  // namespace uikit
