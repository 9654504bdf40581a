// A row of the knowledge-base window's answer list: send button (or its placeholder), number,
// question and text of one answer.
#pragma once

#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/List.h"

#include <functional>
#include <string>

struct FaqInfo;

namespace ui {

class CFaqSortWnd;

// The row's tag is the answer's id. In the docked panel the send button replaces the placeholder
// while the pointer is over the row; the management window never shows it and raises no
// "itemdbclick". All three labels carry the answer's full text as tool tip.
class CFaqListItemUI : public uikit::ListElement {
public:
    // Width of a text in a font of the window, for the labels that are as wide as their text.
    using Measure = std::function<int(const std::wstring& text, int font)>;

    CFaqListItemUI(const FaqInfo& answer, CFaqSortWnd* owner, bool docked);
    std::wstring ClassName() const override { return L"FaqListItem"; }

    const FaqInfo& Answer() const { return *m_answer; }
    CFaqSortWnd* Owner() const { return m_owner; }
    // Number (row n, from 1), question and text, with the label widths their texts need.
    void FillText(int n, const Measure& measure);

    uikit::Button* SendButton() const { return m_send; }
    uikit::Label* NumberLabel() const { return m_number; }
    uikit::Label* QuestionLabel() const { return m_question; }
    uikit::Label* TextLabel() const { return m_text; }

    void DoEvent(uikit::Event& event) override;

private:
    const FaqInfo* m_answer;
    CFaqSortWnd* m_owner;
    bool m_docked;
    uikit::Button* m_send = nullptr;
    uikit::Control* m_placeholder = nullptr;
    uikit::Label* m_number = nullptr;
    uikit::Label* m_question = nullptr;
    uikit::Label* m_text = nullptr;
};

}  // namespace ui
