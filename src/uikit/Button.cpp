// Buttons, options and check boxes.
#include "uikit/Button.h"

#include "uikit/ControlHost.h"

#include <vector>

namespace uikit {

void Button::Activate() { Notify(kNotifyClick); }

// Every attribute, known here or not, is passed on to Control as well.
void Button::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"hotbkcolor") m_hotBkColor = ParseColor(value);
    else if (name == L"pushedbkcolor") m_pushedBkColor = ParseColor(value);
    Control::SetAttribute(name, value);
}

// A press (a double click counts as one) only marks the button pushed; the click comes on release.
// Mouse moves never reach Control.
void Button::DoEvent(Event& event) {
    switch (event.type) {
    case EventType::ButtonDown:
    case EventType::DoubleClick:
        if (IsEnabledInTree()) SetPushed(true);
        return;
    case EventType::ButtonUp:
        if (!IsPushed()) return;
        SetPushed(false);
        // Pushed is cleared first, so a release outside the rectangle just cancels the press.
        if (GetRect().Contains(event.pt) && IsEnabledInTree()) Activate();
        return;
    case EventType::MouseMove:
        return;
    default:
        Control::DoEvent(event);
    }
}

void Button::PaintBackground(Canvas& canvas) {
    Control::PaintBackground(canvas);
    // Pushed wins over hot; a colour of 0 means unset and draws nothing.
    if (IsPushed() && m_pushedBkColor) canvas.FillRect(GetRect(), m_pushedBkColor);
    else if (IsHot() && m_hotBkColor) canvas.FillRect(GetRect(), m_hotBkColor);
}

void Option::SetSelected(bool selected, bool notify) {
    // Also stops the clearing below from recursing: the cleared options get false and skip the
    // group branch.
    if (m_selected == selected) return;
    m_selected = selected;
    Invalidate();
    if (selected && !m_group.empty() && Host()) {
        // Selected options of the same group anywhere in the window are collected, then cleared
        // after the walk; each raises its notice before this one's.
        std::vector<Option*> others;
        Host()->ForEachControl([&](Control& c) {
            auto* option = dynamic_cast<Option*>(&c);
            if (option && option != this && option->m_selected && option->m_group == m_group) others.push_back(option);
        });
        for (Option* other : others) other->SetSelected(false, notify);
    }
    if (notify) Notify(kNotifySelectChanged);
}

void Option::Activate() {
    // A grouped option only turns on by a click; "click" is raised even when nothing changed.
    if (m_group.empty()) SetSelected(!m_selected);
    else if (!m_selected) SetSelected(true);
    Button::Activate();
}

void Option::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // "selected" is applied silently; if it precedes "group" in the list, the group is still empty
    // then and no other option is cleared.
    if (name == L"group") m_group = value;
    else if (name == L"selected") SetSelected(ParseBool(value), false);
    else if (name == L"selectedbkcolor") m_selectedBkColor = ParseColor(value);
    else if (name == L"selectedtextcolor") m_selectedTextColor = ParseColor(value);
    Button::SetAttribute(name, value);
}

void Option::PaintBackground(Canvas& canvas) {
    Button::PaintBackground(canvas);
    if (m_selected && m_selectedBkColor) canvas.FillRect(GetRect(), m_selectedBkColor);
}

void Option::PaintStatusImage(Canvas& canvas) {
    if (!m_selected) {
        Button::PaintStatusImage(canvas);
        return;
    }
    if (IsHot() && !Attribute(L"selectedhotimage").empty()) DrawImageAttr(canvas, L"selectedhotimage");
    else if (!Attribute(L"selectedimage").empty()) DrawImageAttr(canvas, L"selectedimage");
    else Button::PaintStatusImage(canvas);
}

void Option::PaintText(Canvas& canvas) {
    if (!m_selected || !m_selectedTextColor || Text().empty()) {
        Button::PaintText(canvas);
        return;
    }
    canvas.DrawString(GetRect().Deflate(TextPadding()), Text(), FontOf(Font()), m_selectedTextColor, TextStyleFlags());
}

void CheckBox::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // "checked" becomes "selected", so it too is applied silently.
    Option::SetAttribute(name == L"checked" ? std::wstring(L"selected") : name, value);
}

}  // namespace uikit
