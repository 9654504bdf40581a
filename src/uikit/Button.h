// Clickable controls: the push button, the option (radio, grouped) and the check box.
#pragma once

#include "uikit/Control.h"

namespace uikit {

// Raises "click" when the left button goes down and up again over it while it is enabled.
// Images by state: "normalimage", "hotimage", "pushedimage", "disabledimage"; "hotbkcolor".
class Button : public Control {
public:
    std::wstring ClassName() const override { return L"Button"; }

    // What a click does; the button's own behaviour is to raise "click".
    virtual void Activate();

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoEvent(Event& event) override;

protected:
    void PaintBackground(Canvas& canvas) override;

private:
    std::uint32_t m_hotBkColor = 0;
    std::uint32_t m_pushedBkColor = 0;
};

// A selectable button. In a "group", selecting one option clears the others of the same window
// and a click on the selected one changes nothing; without a group a click toggles it. Each
// change of the selected state raises "selectchanged" (the cleared ones first); a click then
// raises "click". Extra looks: "selectedimage", "selectedhotimage", "selectedbkcolor",
// "selectedtextcolor".
class Option : public Button {
public:
    std::wstring ClassName() const override { return L"Option"; }

    const std::wstring& Group() const { return m_group; }
    void SetGroup(const std::wstring& group) { m_group = group; }
    bool IsSelected() const { return m_selected; }
    // `notify` false changes the state silently (no "selectchanged" from this option).
    void SetSelected(bool selected, bool notify = true);

    void Activate() override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    void PaintBackground(Canvas& canvas) override;
    void PaintStatusImage(Canvas& canvas) override;
    void PaintText(Canvas& canvas) override;

private:
    std::wstring m_group;
    bool m_selected = false;
    std::uint32_t m_selectedBkColor = 0;
    std::uint32_t m_selectedTextColor = 0;
};

// An option that toggles; "checked" is the same as "selected".
class CheckBox : public Option {
public:
    std::wstring ClassName() const override { return L"CheckBox"; }

    bool IsChecked() const { return IsSelected(); }
    void SetChecked(bool checked, bool notify = true) { SetSelected(checked, notify); }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
};

}  // namespace uikit
