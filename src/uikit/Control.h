// The base of every skin control: identity, geometry, attributes, appearance, input and painting.
#pragma once

#include "uikit/Attributes.h"
#include "uikit/Canvas.h"
#include "uikit/Event.h"
#include "uikit/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace uikit {

class ControlHost;

// Called before the control's own handling; returning true consumes the event.
using EventFilter = std::function<bool(Event&)>;
// Called for every notification this control raises, before the window sees it.
using NotifyHandler = std::function<void(Notification&)>;

class Control {
public:
    Control() = default;
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The skin element name that creates this kind of control ("Button", "List", ...).
    virtual std::wstring ClassName() const { return L"Control"; }

    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    const std::wstring& Text() const { return m_text; }
    virtual void SetText(const std::wstring& text);
    const std::wstring& ToolTip() const { return m_toolTip; }
    void SetToolTip(const std::wstring& text) { m_toolTip = text; }
    std::intptr_t Tag() const { return m_tag; }
    void SetTag(std::intptr_t tag) { m_tag = tag; }
    const std::wstring& UserData() const { return m_userData; }
    void SetUserData(const std::wstring& data) { m_userData = data; }

    // The control's own visibility flag; IsShown() also asks every ancestor.
    bool IsVisible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    bool IsShown() const;
    // The control's own flag; IsEnabledInTree() also asks every ancestor.
    bool IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabledInTree() const;
    bool IsMouseEnabled() const { return m_mouseEnabled; }
    void SetMouseEnabled(bool enabled) { m_mouseEnabled = enabled; }
    virtual bool WantsFocus() const { return false; }
    bool IsFocused() const;
    void SetFocus();
    bool IsHot() const { return m_hot; }
    bool IsPushed() const { return m_pushed; }

    // Geometry. 0 as a fixed size means "take what the layout gives".
    const Rect& GetRect() const { return m_rect; }
    virtual void SetPos(const Rect& rect);
    int FixedWidth() const { return m_fixedWidth; }
    int FixedHeight() const { return m_fixedHeight; }
    void SetFixedWidth(int width);
    void SetFixedHeight(int height);
    // Room kept free around the control by its parent's layout (left, top, right, bottom).
    const Rect& Padding() const { return m_padding; }
    void SetPadding(const Rect& padding);
    // Floating controls are placed at FloatPos() relative to the parent, outside the flow.
    bool IsFloat() const { return m_float; }
    const Rect& FloatPos() const { return m_floatPos; }

    // Appearance.
    std::uint32_t BkColor() const { return m_bkColor; }
    void SetBkColor(std::uint32_t argb) { m_bkColor = argb; Invalidate(); }
    std::uint32_t TextColor() const { return m_textColor; }
    void SetTextColor(std::uint32_t argb) { m_textColor = argb; Invalidate(); }
    int Font() const { return m_font; }
    void SetFont(int font) { m_font = font; Invalidate(); }
    const Rect& TextPadding() const { return m_textPadding; }
    void SetTextPadding(const Rect& padding) { m_textPadding = padding; Invalidate(); }
    unsigned TextStyleFlags() const { return m_textStyle; }
    // Image attributes by name ("bkimage", "normalimage", "hotimage", ...); empty when unset.
    ImageSpec Image(const std::wstring& attribute) const;
    void SetImage(const std::wstring& attribute, const std::wstring& value);

    // Attributes: each known name sets its property; every value is also kept as given.
    virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
    void ApplyAttributeList(std::wstring_view list);
    std::wstring Attribute(const std::wstring& name) const;

    // Tree.
    Control* Parent() const { return m_parent; }
    ControlHost* Host() const { return m_host; }
    virtual void Attach(ControlHost* host, Control* parent);
    virtual void Detach();
    virtual Control* FindControl(const std::wstring& name);
    // Takes a child element read from a skin file; false when this kind holds no such child.
    virtual bool AddChild(std::unique_ptr<Control> child);
    // The deepest shown, mouse-enabled control under the point, or null.
    virtual Control* HitTest(Point pt);

    // Input. Filters run first; DoEvent is the control's own behaviour.
    void AddEventFilter(EventFilter filter) { m_filters.push_back(std::move(filter)); }
    void AddNotifyHandler(NotifyHandler handler) { m_notifyHandlers.push_back(std::move(handler)); }
    const std::vector<NotifyHandler>& NotifyHandlers() const { return m_notifyHandlers; }
    void Dispatch(Event& event);
    virtual void DoEvent(Event& event);
    // Raises a notification through the host (nothing when the control is not in a window).
    void Notify(const std::wstring& type, std::uintptr_t wParam = 0, std::intptr_t lParam = 0,
                const std::wstring& text = std::wstring());

    virtual void Paint(Canvas& canvas);
    void Invalidate();
    // Asks the window to lay its controls out again before the next input or paint.
    void NeedLayout();

protected:
    // Background colour, background image, state image, text, border.
    virtual void PaintBackground(Canvas& canvas);
    virtual void PaintStatusImage(Canvas& canvas);
    virtual void PaintText(Canvas& canvas);
    void PaintBorder(Canvas& canvas);
    void DrawImageAttr(Canvas& canvas, const std::wstring& attribute);
    FontSpec FontOf(int font) const;
    Size MeasureText(const std::wstring& text, int font) const;
    void SetHot(bool hot) { m_hot = hot; Invalidate(); }
    void SetPushed(bool pushed) { m_pushed = pushed; Invalidate(); }

    Rect m_rect;

private:
    std::wstring m_name;
    std::wstring m_text;
    std::wstring m_toolTip;
    std::wstring m_userData;
    std::intptr_t m_tag = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_mouseEnabled = true;
    bool m_hot = false;
    bool m_pushed = false;
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
    Rect m_padding;
    bool m_float = false;
    Rect m_floatPos;
    std::uint32_t m_bkColor = 0;
    std::uint32_t m_borderColor = 0;
    int m_borderSize = 0;
    std::uint32_t m_textColor = 0xFF000000u;
    std::uint32_t m_disabledTextColor = 0xFFA7A6AAu;
    int m_font = -1;
    Rect m_textPadding;
    unsigned m_textStyle = kTextVCenter | kTextSingleLine;
    std::map<std::wstring, std::wstring> m_attributes;
    Control* m_parent = nullptr;
    ControlHost* m_host = nullptr;
    std::vector<EventFilter> m_filters;
    std::vector<NotifyHandler> m_notifyHandlers;
};

}  // namespace uikit
