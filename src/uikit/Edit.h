// Text input: the single-line edit and the multi-line rich edit.
#pragma once

#include "uikit/Control.h"

namespace uikit {

// Typing (Char events) inserts at the caret, replacing the selection, and raises "textchanged";
// Enter raises "return"; Backspace, Delete, arrows, Home, End, Ctrl+A/C/X/V edit as usual.
// SetText from the program changes the text silently. Focus changes raise "setfocus" and
// "killfocus". With key-down notification on ("keydownnotify"), every key-down also raises
// "keydown" (wParam = virtual key, lParam = modifiers) before the edit acts on it.
// Attributes: "tipvalue", "tipvaluecolor", "password", "readonly", "maxchar", "keydownnotify".
class Edit : public Control {
public:
    std::wstring ClassName() const override { return L"Edit"; }

    void SetText(const std::wstring& text) override;

    const std::wstring& TipText() const { return m_tipText; }
    void SetTipText(const std::wstring& text) { m_tipText = text; Invalidate(); }
    std::uint32_t TipColor() const { return m_tipColor; }
    void SetTipColor(std::uint32_t argb) { m_tipColor = argb; }
    bool IsPassword() const { return m_password; }
    void SetPassword(bool password) { m_password = password; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // 0 = no limit.
    int MaxChar() const { return m_maxChar; }
    void SetMaxChar(int maxChar) { m_maxChar = maxChar; }
    bool KeyDownNotify() const { return m_keyDownNotify; }
    // Enter breaks the line (a multi-line edit with "wantreturn") rather than raising "return".
    bool WantsReturn() const { return m_multiLine && m_wantReturn; }
    void SetKeyDownNotify(bool on) { m_keyDownNotify = on; }
    // What the edit shows: the text (as bullets in password mode), or the tip when it is empty
    // and unfocused.
    std::wstring DisplayText() const;

    // Selection as character offsets [start, end); the caret is at the end that moved last.
    int SelStart() const;
    int SelEnd() const;
    int Caret() const { return m_caret; }
    void SetSel(int start, int end);
    void SelectAll() { SetSel(0, -1); }
    // Counts the selections set through SetSel, so that a backend edit window can take each one on.
    unsigned SelectionStamp() const { return m_selectionStamp; }
    bool HasSelection() const { return SelStart() != SelEnd(); }
    std::wstring SelectedText() const;
    // Replaces the selection as typing would (raises "textchanged" when the text changes).
    void ReplaceSel(const std::wstring& text);

    // Clipboard, through the window's plain-text clipboard. A password edit never copies.
    void Copy();
    void Cut();
    void Paste();
    bool CanPaste() const;

    bool WantsFocus() const override { return true; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoEvent(Event& event) override;

protected:
    bool IsMultiLine() const { return m_multiLine; }
    void SetMultiLine(bool multiLine) { m_multiLine = multiLine; }
    void PaintText(Canvas& canvas) override;
    // Keeps only what fits: a single line, and at most MaxChar characters in all.
    std::wstring Filter(const std::wstring& text) const;

private:
    void HandleKey(Event& event);
    void MoveCaret(int pos, bool extend);

    std::wstring m_tipText;
    std::uint32_t m_tipColor = 0xFFBAC0C5u;
    bool m_password = false;
    bool m_readOnly = false;
    bool m_keyDownNotify = false;
    bool m_multiLine = false;
    bool m_wantReturn = false;
    int m_maxChar = 0;
    int m_caret = 0;
    int m_anchor = 0;
    unsigned m_selectionStamp = 0;
};

// A multi-line edit. Enter inserts a line break when "wantreturn" is on, otherwise raises
// "return". Pasting always takes the clipboard's plain text.
class RichEdit : public Edit {
public:
    RichEdit() { SetMultiLine(true); }
    std::wstring ClassName() const override { return L"RichEdit"; }
};

}  // namespace uikit
