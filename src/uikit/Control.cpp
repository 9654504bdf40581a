// The base of every skin control.
#include "uikit/Control.h"

#include "uikit/ControlHost.h"

namespace uikit {

// Removes this control from the host's hover chain, focus and capture, so the host keeps no
// pointer to it once it is destroyed.
Control::~Control() {
    if (m_host) m_host->Forget(this);
}

void Control::SetText(const std::wstring& text) {
    // Equal text returns early, so setting the same value asks for no repaint.
    if (m_text == text) return;
    m_text = text;
    Invalidate();
}

void Control::SetVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    // When hiding, the walk starts at the focused control and climbs its parents. If it reaches
    // this control, the focus is cleared. Hiding a panel that holds the focused edit therefore
    // leaves no control focused.
    if (!visible && m_host && m_host->Focus()) {
        for (Control* c = m_host->Focus(); c; c = c->Parent()) {
            if (c == this) {
                m_host->SetFocus(nullptr);
                break;
            }
        }
    }
    // Visibility changes the room the control takes, so a layout pass is asked for rather than
    // only a repaint.
    NeedLayout();
}

bool Control::IsShown() const {
    // Returns true only when this control and every ancestor up to the root have their own visible
    // flag set. One hidden ancestor is enough to return false.
    for (const Control* c = this; c; c = c->m_parent) {
        if (!c->m_visible) return false;
    }
    return true;
}

void Control::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // A control disabled while pressed drops its pushed state, so it is not still pushed when
    // enabled again.
    if (!enabled) m_pushed = false;
    Invalidate();
}

bool Control::IsEnabledInTree() const {
    for (const Control* c = this; c; c = c->m_parent) {
        if (!c->m_enabled) return false;
    }
    return true;
}

bool Control::IsFocused() const { return m_host && m_host->Focus() == this; }

void Control::SetFocus() {
    if (m_host) m_host->SetFocus(this);
}

void Control::SetPos(const Rect& rect) {
    m_rect = rect;
    Invalidate();
}

void Control::SetFixedWidth(int width) {
    // Negative widths are ignored. Zero is accepted and means the layout decides the width.
    if (width < 0 || width == m_fixedWidth) return;
    m_fixedWidth = width;
    NeedLayout();
}

void Control::SetFixedHeight(int height) {
    if (height < 0 || height == m_fixedHeight) return;
    m_fixedHeight = height;
    NeedLayout();
}

void Control::SetPadding(const Rect& padding) {
    m_padding = padding;
    NeedLayout();
}

// Image attributes are stored as raw strings and parsed on each call. An unset attribute gives a
// default ImageSpec.
ImageSpec Control::Image(const std::wstring& attribute) const {
    auto it = m_attributes.find(attribute);
    if (it == m_attributes.end()) return {};
    return ParseImageSpec(it->second);
}

void Control::SetImage(const std::wstring& attribute, const std::wstring& value) {
    m_attributes[attribute] = value;
    Invalidate();
}

// The raw value is stored first for every name, so Attribute() returns it even for names that no
// branch below handles.
void Control::SetAttribute(const std::wstring& name, const std::wstring& value) {
    m_attributes[name] = value;
    if (name == L"name") {
        m_name = value;
    } else if (name == L"text") {
        SetText(value);
    } else if (name == L"tooltip") {
        m_toolTip = value;
    } else if (name == L"userdata") {
        m_userData = value;
    } else if (name == L"tag") {
        m_tag = ParseInt(value);
    } else if (name == L"visible") {
        SetVisible(ParseBool(value));
    } else if (name == L"enabled") {
        SetEnabled(ParseBool(value));
    } else if (name == L"mouse") {
        m_mouseEnabled = ParseBool(value);
    } else if (name == L"float") {
        m_float = ParseBool(value);
        NeedLayout();
    } else if (name == L"pos") {
        m_floatPos = ParseRect(value);
        // A floating position also supplies the fixed size, but only where none is set yet. With
        // fixed width 0 and a float position 100 wide, the fixed width becomes 100; a width of 0
        // or less leaves 0. A "width" applied earlier keeps its value.
        if (m_fixedWidth == 0) m_fixedWidth = m_floatPos.Width() > 0 ? m_floatPos.Width() : 0;
        if (m_fixedHeight == 0) m_fixedHeight = m_floatPos.Height() > 0 ? m_floatPos.Height() : 0;
        NeedLayout();
    } else if (name == L"padding") {
        SetPadding(ParseRect(value));
    } else if (name == L"width") {
        SetFixedWidth(ParseInt(value));
    } else if (name == L"height") {
        SetFixedHeight(ParseInt(value));
    } else if (name == L"bkcolor") {
        m_bkColor = ParseColor(value);
    } else if (name == L"bordercolor") {
        m_borderColor = ParseColor(value);
    } else if (name == L"bordersize") {
        m_borderSize = ParseInt(value);
    } else if (name == L"textcolor") {
        m_textColor = ParseColor(value);
    } else if (name == L"disabledtextcolor") {
        m_disabledTextColor = ParseColor(value);
    } else if (name == L"font") {
        m_font = ParseInt(value);
    } else if (name == L"textpadding") {
        m_textPadding = ParseRect(value);
    } else if (name == L"align") {
        // Both horizontal flags are cleared before one is set, so a later "align" replaces an
        // earlier one. Any value other than "center" or "right" leaves neither flag set.
        m_textStyle &= ~(kTextCenter | kTextRight);
        if (value == L"center") m_textStyle |= kTextCenter;
        else if (value == L"right") m_textStyle |= kTextRight;
    } else if (name == L"valign") {
        m_textStyle &= ~(kTextVCenter | kTextBottom);
        if (value == L"vcenter" || value == L"center") m_textStyle |= kTextVCenter;
        else if (value == L"bottom") m_textStyle |= kTextBottom;
    } else if (name == L"endellipsis") {
        m_textStyle = ParseBool(value) ? (m_textStyle | kTextEndEllipsis) : (m_textStyle & ~kTextEndEllipsis);
    } else if (name == L"multiline") {
        // Single-line and word-break are kept exclusive: true sets word break and clears single
        // line, and false does the reverse.
        if (ParseBool(value)) m_textStyle = (m_textStyle & ~kTextSingleLine) | kTextWordBreak;
        else m_textStyle = (m_textStyle | kTextSingleLine) & ~kTextWordBreak;
    }
    // Every attribute, known or not, ends with a repaint request.
    Invalidate();
}

void Control::ApplyAttributeList(std::wstring_view list) {
    // Each parsed pair goes through SetAttribute, so list entries behave exactly like single
    // attribute calls.
    for (const auto& [name, value] : ParseAttributeList(list)) SetAttribute(name, value);
}

std::wstring Control::Attribute(const std::wstring& name) const {
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? std::wstring() : it->second;
}

void Control::Attach(ControlHost* host, Control* parent) {
    m_host = host;
    m_parent = parent;
}

void Control::Detach() {
    if (m_host) m_host->Forget(this);
    m_host = nullptr;
    m_parent = nullptr;
}

Control* Control::FindControl(const std::wstring& name) { return m_name == name ? this : nullptr; }

bool Control::AddChild(std::unique_ptr<Control>) { return false; }

Control* Control::HitTest(Point pt) {
    // A hidden or mouse-disabled control, or a point outside its rect, yields null; otherwise the
    // control itself is the hit.
    if (!m_visible || !m_mouseEnabled || !m_rect.Contains(pt)) return nullptr;
    return this;
}

void Control::Dispatch(Event& event) {
    // The index loop rereads the size, so filters added during dispatch also run. Each filter is
    // copied before the call, so it stays valid if the vector grows meanwhile. The first filter
    // that returns true stops the walk, and DoEvent is skipped.
    for (size_t i = 0; i < m_filters.size(); ++i) {
        EventFilter filter = m_filters[i];
        if (filter(event)) return;
    }
    DoEvent(event);
}

void Control::DoEvent(Event& event) {
    // Hover changes repaint the control and focus events stop here. Every other event goes to the
    // parent's Dispatch, so an unhandled click bubbles up through the ancestors until one handles
    // it or no parent is left.
    switch (event.type) {
    case EventType::MouseEnter:
        SetHot(true);
        return;
    case EventType::MouseLeave:
        SetHot(false);
        return;
    case EventType::SetFocus:
    case EventType::KillFocus:
        return;
    default:
        if (m_parent) m_parent->Dispatch(event);
    }
}

void Control::Notify(const std::wstring& type, std::uintptr_t wParam, std::intptr_t lParam, const std::wstring& text) {
    if (!m_host) return;
    Notification n;
    n.type = type;
    n.sender = this;
    n.wParam = wParam;
    n.lParam = lParam;
    n.text = text;
    m_host->SendNotify(n);
}

void Control::Invalidate() {
    if (m_host) m_host->Invalidate();
}

void Control::NeedLayout() {
    // A layout change also needs a repaint, so both are asked for. Without a host, nothing is
    // recorded.
    if (!m_host) return;
    m_host->NeedLayout();
    m_host->Invalidate();
}

void Control::Paint(Canvas& canvas) {
    // The order sets the stacking: the border is drawn last, over the text and images.
    PaintBackground(canvas);
    PaintStatusImage(canvas);
    PaintText(canvas);
    PaintBorder(canvas);
}

void Control::PaintBackground(Canvas& canvas) {
    if (m_bkColor) canvas.FillRect(m_rect, m_bkColor);
    DrawImageAttr(canvas, L"bkimage");
}

void Control::PaintStatusImage(Canvas& canvas) {
    // Priority is disabled, pushed, hot, then normal. A state whose image attribute is empty falls
    // through, so a hot control without "hotimage" paints "normalimage".
    if (!IsEnabledInTree() && !Attribute(L"disabledimage").empty()) {
        DrawImageAttr(canvas, L"disabledimage");
    } else if (m_pushed && !Attribute(L"pushedimage").empty()) {
        DrawImageAttr(canvas, L"pushedimage");
    } else if (m_hot && !Attribute(L"hotimage").empty()) {
        DrawImageAttr(canvas, L"hotimage");
    } else {
        DrawImageAttr(canvas, L"normalimage");
    }
}

void Control::PaintText(Canvas& canvas) {
    if (m_text.empty()) return;
    std::uint32_t color = IsEnabledInTree() ? m_textColor : m_disabledTextColor;
    // The text is drawn inside the rect shrunk by the text padding, in the disabled colour when
    // this control or any ancestor is disabled.
    canvas.DrawString(m_rect.Deflate(m_textPadding), m_text, FontOf(m_font), color, m_textStyle);
}

void Control::PaintBorder(Canvas& canvas) {
    if (m_borderSize > 0 && m_borderColor) canvas.DrawBorder(m_rect, m_borderColor, m_borderSize);
}

void Control::DrawImageAttr(Canvas& canvas, const std::wstring& attribute) {
    ImageSpec image = Image(attribute);
    if (image.IsEmpty()) return;
    // Without a host, the file name is used exactly as stored.
    if (m_host) image.file = m_host->ResolveImage(image.file);
    canvas.DrawImage(m_rect, image);
}

FontSpec Control::FontOf(int font) const { return m_host ? m_host->Font(font) : FontSpec(); }

Size Control::MeasureText(const std::wstring& text, int font) const {
    // Outside a window, a temporary headless canvas measures the text with a default font and
    // ignores the font id.
    if (!m_host) {
        HeadlessCanvas canvas;
        return canvas.MeasureText(text, FontSpec());
    }
    return m_host->MeasureText(text, font);
}

}  // namespace uikit
