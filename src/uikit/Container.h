// Controls that hold other controls: the plain container and the vertical, horizontal and tab layouts.
#pragma once

#include "uikit/Control.h"

#include <memory>
#include <vector>

namespace uikit {

// Children are laid out inside the rectangle less "inset"; a plain container gives every child the
// whole inner rectangle less the child's padding (a fixed size is kept, anchored at the top left).
// With "vscrollbar" the content may be taller than the container and scrolls vertically.
class Container : public Control {
public:
    std::wstring ClassName() const override { return L"Container"; }

    // Inserts at `index` (-1 or past the end = append) and returns the control.
    virtual Control* AddAt(std::unique_ptr<Control> control, int index);
    template <class T>
    T* Add(std::unique_ptr<T> control) {
        T* raw = control.get();
        AddAt(std::move(control), -1);
        return raw;
    }
    // Takes the child out of the tree and hands it back, or null when it is not a child.
    virtual std::unique_ptr<Control> Release(Control* control);
    // Removes and destroys (after the current event when it is being handled).
    bool Remove(Control* control);
    bool RemoveAt(int index);
    // Every child at once, in time linear in their number.
    virtual void RemoveAll();
    int Count() const { return static_cast<int>(m_children.size()); }
    Control* ItemAt(int index) const;
    int IndexOf(const Control* control) const;

    const Rect& Inset() const { return m_inset; }
    int ChildPadding() const { return m_childPadding; }

    // Vertical scrolling (only with "vscrollbar"): offset of the content's top from the inner top.
    bool IsScrollable() const { return m_scrollable; }
    int ScrollPos() const { return m_scrollPos; }
    int ScrollRange() const;
    void SetScrollPos(int pos);
    int ContentHeight() const { return m_contentHeight; }
    // Where the scroll indicator is drawn (empty while everything fits).
    Rect ScrollIndicatorRect() const;
    // Scrolls the least amount that shows the whole child.
    void EnsureVisible(const Control* child);
    Rect InnerRect() const { return m_rect.Deflate(m_inset); }

    void SetPos(const Rect& rect) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void Attach(ControlHost* host, Control* parent) override;
    void Detach() override;
    Control* FindControl(const std::wstring& name) override;
    bool AddChild(std::unique_ptr<Control> child) override { return AddAt(std::move(child), -1) != nullptr; }
    Control* HitTest(Point pt) override;
    void DoEvent(Event& event) override;
    void Paint(Canvas& canvas) override;

protected:
    // Places the visible children inside `inner`; returns the content height.
    virtual int LayoutChildren(const Rect& inner);
    void PlaceFloat(Control& child);
    void PaintScrollIndicator(Canvas& canvas);
    const std::vector<std::unique_ptr<Control>>& Children() const { return m_children; }
    // Adds or removes a child without asking for a new layout, for a container that makes its
    // children while it lays them out.
    Control* InsertChild(std::unique_ptr<Control> control, int index);
    void DiscardChildren(int first, int count);

private:
    std::vector<std::unique_ptr<Control>> m_children;
    Rect m_inset;
    int m_childPadding = 0;
    bool m_scrollable = false;
    int m_scrollPos = 0;
    int m_contentHeight = 0;
};

// Children stacked top to bottom: fixed heights are kept, the rest of the height is shared
// equally by children without one; widths are fixed or the full inner width.
class VerticalLayout : public Container {
public:
    std::wstring ClassName() const override { return L"VerticalLayout"; }

protected:
    int LayoutChildren(const Rect& inner) override;
};

// Children side by side left to right, the same rules across.
class HorizontalLayout : public Container {
public:
    std::wstring ClassName() const override { return L"HorizontalLayout"; }

protected:
    int LayoutChildren(const Rect& inner) override;
};

// Pages on top of each other; only the selected one is visible ("selectedid", default 0).
class TabLayout : public Container {
public:
    std::wstring ClassName() const override { return L"TabLayout"; }

    int CurSel() const { return m_curSel; }
    // False (nothing changes) when the index is out of range.
    bool SelectItem(int index);
    bool SelectItem(const Control* page) { return SelectItem(IndexOf(page)); }

    Control* AddAt(std::unique_ptr<Control> control, int index) override;
    std::unique_ptr<Control> Release(Control* control) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    void ApplySelection();

    int m_curSel = 0;
};

}  // namespace uikit
