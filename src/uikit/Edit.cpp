// Text input controls.
#include "uikit/Edit.h"

#include "uikit/ControlHost.h"

#include <algorithm>

namespace uikit {

// Program-set text is filtered like typed text but raises no "textchanged"; caret and anchor both
// move to the end, so nothing stays selected.
void Edit::SetText(const std::wstring& text) {
    Control::SetText(Filter(text));
    m_caret = m_anchor = static_cast<int>(Text().size());
}

std::wstring Edit::DisplayText() const {
    // The tip shows only while the text is empty and the edit is unfocused, so focusing an empty
    // edit leaves it blank for typing.
    if (Text().empty() && !IsFocused()) return m_tipText;
    if (m_password) return std::wstring(Text().size(), L'*');
    return Text();
}

int Edit::SelStart() const { return std::min(m_caret, m_anchor); }
int Edit::SelEnd() const { return std::max(m_caret, m_anchor); }

void Edit::SetSel(int start, int end) {
    int size = static_cast<int>(Text().size());
    // An end below zero or past the text means the end of the text, and start is then clamped into
    // [0, end]: on "hello", SetSel(0, -1) selects all five characters and SetSel(7, 3) leaves an
    // empty selection at 3.
    if (end < 0 || end > size) end = size;
    start = std::clamp(start, 0, end);
    m_anchor = start;
    m_caret = end;
    ++m_selectionStamp;
    Invalidate();
}

std::wstring Edit::SelectedText() const {
    return Text().substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelEnd() - SelStart()));
}

std::wstring Edit::Filter(const std::wstring& text) const {
    std::wstring kept = text;
    // A single-line edit keeps only what precedes the first CR or LF, then the result is cut to
    // MaxChar; with a limit of 3, "ab\ncd" becomes "ab" and "abcdef" becomes "abc".
    if (!m_multiLine) {
        size_t br = kept.find_first_of(L"\r\n");
        if (br != std::wstring::npos) kept.resize(br);
    }
    if (m_maxChar > 0 && kept.size() > static_cast<size_t>(m_maxChar)) kept.resize(static_cast<size_t>(m_maxChar));
    return kept;
}

void Edit::ReplaceSel(const std::wstring& text) {
    if (m_readOnly) return;
    std::wstring current = Text();
    int start = SelStart();
    int end = SelEnd();
    std::wstring insert = text;
    if (!m_multiLine) {
        size_t br = insert.find_first_of(L"\r\n");
        if (br != std::wstring::npos) insert.resize(br);
    }
    if (m_maxChar > 0) {
        // Room is the limit minus the characters that stay outside the selection, and the min
        // keeps it at zero rather than wrapping when the text already exceeds the limit. With
        // limit 5, text "abcd" and selection [1,3), two characters stay, room is 3, and inserting
        // "xyzw" keeps "xyz", giving "axyzd".
        size_t room = static_cast<size_t>(m_maxChar) - std::min(static_cast<size_t>(m_maxChar),
                                                                current.size() - static_cast<size_t>(end - start));
        if (insert.size() > room) insert.resize(room);
    }
    std::wstring updated = current.substr(0, static_cast<size_t>(start)) + insert + current.substr(static_cast<size_t>(end));
    // Unless read-only, the selection collapses after the inserted text even when nothing changes.
    m_caret = m_anchor = start + static_cast<int>(insert.size());
    // Unchanged text, such as Backspace at offset 0, raises no "textchanged".
    if (updated == current) return;
    Control::SetText(updated);
    Notify(kNotifyTextChanged);
}

void Edit::Copy() {
    if (m_password || !HasSelection() || !Host()) return;
    Host()->WriteClipboard(SelectedText());
}

void Edit::Cut() {
    if (m_password || m_readOnly || !HasSelection()) return;
    Copy();
    ReplaceSel(std::wstring());
}

void Edit::Paste() {
    if (!CanPaste()) return;
    ReplaceSel(Host()->ReadClipboard());
}

// Reads the clipboard to check it holds text, so an empty clipboard disables pasting.
bool Edit::CanPaste() const { return !m_readOnly && Host() && Host()->HasClipboard() && !Host()->ReadClipboard().empty(); }

void Edit::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"tipvalue") m_tipText = value;
    else if (name == L"tipvaluecolor") m_tipColor = ParseColor(value);
    else if (name == L"password") m_password = ParseBool(value);
    else if (name == L"readonly") m_readOnly = ParseBool(value);
    else if (name == L"maxchar") m_maxChar = ParseInt(value);
    else if (name == L"keydownnotify") m_keyDownNotify = ParseBool(value);
    else if (name == L"wantreturn") m_wantReturn = ParseBool(value);
    else if (name == L"multiline") m_multiLine = ParseBool(value);
    Control::SetAttribute(name, value);
}

void Edit::MoveCaret(int pos, bool extend) {
    // The caret is clamped to [0, size]; without extend the anchor follows it, collapsing the
    // selection.
    m_caret = std::clamp(pos, 0, static_cast<int>(Text().size()));
    if (!extend) m_anchor = m_caret;
    Invalidate();
}

void Edit::HandleKey(Event& event) {
    bool ctrl = (event.modifiers & kModCtrl) != 0;
    bool shift = (event.modifiers & kModShift) != 0;
    int size = static_cast<int>(Text().size());
    switch (event.key) {
    case kKeyReturn:
        if (m_multiLine && m_wantReturn) ReplaceSel(L"\n");
        else Notify(kNotifyReturn);
        return;
    case kKeyBack:
        // With no selection, Backspace first selects the character before the caret by moving the
        // anchor, then deletes through ReplaceSel so read-only and notification behave as for
        // typing.
        if (!HasSelection() && m_caret > 0) m_anchor = m_caret - 1;
        ReplaceSel(std::wstring());
        return;
    case kKeyDelete:
        // Delete does the same towards the right by moving the caret past the next character.
        if (!HasSelection() && m_caret < size) m_caret = m_caret + 1;
        ReplaceSel(std::wstring());
        return;
    case kKeyLeft:
        // Without Shift, an existing selection collapses to its left end instead of stepping;
        // MoveCaret clamps a step below 0.
        MoveCaret(!shift && HasSelection() ? SelStart() : m_caret - 1, shift);
        return;
    case kKeyRight:
        MoveCaret(!shift && HasSelection() ? SelEnd() : m_caret + 1, shift);
        return;
    case kKeyHome:
        MoveCaret(0, shift);
        return;
    case kKeyEnd:
        MoveCaret(size, shift);
        return;
    default:
        break;
    }
    // Letter shortcuts need Ctrl; virtual keys for letters equal the uppercase character codes.
    if (!ctrl) return;
    switch (event.key) {
    case 'A': SelectAll(); return;
    case 'C': Copy(); return;
    case 'X': Cut(); return;
    case 'V': Paste(); return;
    default: return;
    }
}

void Edit::DoEvent(Event& event) {
    switch (event.type) {
    case EventType::KeyDown:
        if (m_keyDownNotify) {
            Control* self = this;
            Notify(kNotifyKeyDown, static_cast<std::uintptr_t>(event.key), static_cast<std::intptr_t>(event.modifiers));
            if (!self->Host()) return;  // the handler took the edit out of its window
        }
        HandleKey(event);
        return;
    case EventType::KeyUp:
        return;
    case EventType::Char:
        // Control characters arrive with their key-down (Enter, Backspace, Ctrl+letter).
        if (event.ch < 0x20 || event.ch == 0x7F) return;
        ReplaceSel(std::wstring(1, event.ch));
        return;
    case EventType::SetFocus:
        // Repainting is needed because DisplayText switches between tip and text with focus.
        Invalidate();
        Notify(kNotifySetFocus);
        return;
    case EventType::KillFocus:
        Invalidate();
        Notify(kNotifyKillFocus);
        return;
    case EventType::ButtonDown:
    case EventType::DoubleClick:
    case EventType::ButtonUp:
    case EventType::MouseMove:
        return;
    default:
        Control::DoEvent(event);
    }
}

void Edit::PaintText(Canvas& canvas) {
    std::wstring shown = DisplayText();
    if (shown.empty()) return;
    // Text is empty here only when the tip is shown, since an empty focused edit returned above.
    bool tip = Text().empty();
    std::uint32_t color = tip ? m_tipColor : TextColor();
    // Multi-line text wraps from the top; a single line is centred vertically.
    unsigned style = m_multiLine ? (kTextWordBreak | kTextTop) : (kTextSingleLine | kTextVCenter);
    canvas.DrawString(GetRect().Deflate(TextPadding()), shown, FontOf(Font()), color, style);
}

}  // namespace uikit
