// The drop-down choice: a list of text items with tags, one of them selected.
#pragma once

#include "uikit/List.h"

#include <memory>
#include <vector>

namespace uikit {

// Shows the selected item's text. A click (while enabled) opens or closes the drop-down and raises
// "dropdown" (wParam = 1 when it opened); while it is open, or while the combo has the focus,
// Up and Down choose the previous or next item and Enter closes it. A change of selection raises
// "itemselect" (wParam = new index, lParam = old index).
class Combo : public Control {
public:
    std::wstring ClassName() const override { return L"Combo"; }

    // `attributes` is an attribute list applied to the item ("textpadding=\"3,0,3,0\"").
    ListItem* AddItem(const std::wstring& text, std::intptr_t tag = 0, const std::wstring& attributes = std::wstring());
    ListItem* AddItem(std::unique_ptr<ListItem> item);
    bool RemoveItem(int index);
    void RemoveAll();
    int Count() const { return static_cast<int>(m_items.size()); }
    ListItem* ItemAt(int index) const;
    int CurSel() const { return m_curSel; }
    // -1 clears the selection; false for an index out of range.
    bool SelectItem(int index, bool notify = true);
    bool IsDropped() const { return m_dropped; }
    void SetDropped(bool dropped);

    bool WantsFocus() const override { return true; }
    bool AddChild(std::unique_ptr<Control> child) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void Attach(ControlHost* host, Control* parent) override;
    void Detach() override;
    void DoEvent(Event& event) override;

protected:
    void PaintText(Canvas& canvas) override;

private:
    std::vector<std::unique_ptr<ListItem>> m_items;
    int m_curSel = -1;
    int m_initialSel = -1;
    bool m_dropped = false;
};

}  // namespace uikit
