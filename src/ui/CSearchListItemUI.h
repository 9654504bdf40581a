// One row of the search list: a send button that shows while the pointer is over the row, the
// answer's question and its reply text; or, when nothing was found, one of the two hint rows.
#pragma once

#include "store/FaqInfo.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/List.h"

#include <string>

class CSearchListItemUI : public uikit::ListElement {
public:
    // A row for an answer; `questionWidth` is the question label's width (see QuestionLabelWidth).
    CSearchListItemUI(const FaqInfo& answer, int index, int questionWidth);
    // A hint row: its text only, nothing to send.
    CSearchListItemUI(const std::wstring& hint, int index);

    std::wstring ClassName() const override { return L"SearchListItem"; }

    // The row's send button (tag = the row index); null on a hint row.
    uikit::Button* SendButton() const { return m_send; }
    uikit::Label* QuestionLabel() const { return m_question; }
    uikit::Label* AnswerLabel() const { return m_answer; }

    void DoEvent(uikit::Event& event) override;

private:
    void BuildCells(int index, int questionWidth, bool withSendButton);
    void ShowSendButton(bool show);

    uikit::Button* m_send = nullptr;
    uikit::Control* m_spacer = nullptr;
    uikit::Label* m_question = nullptr;
    uikit::Label* m_answer = nullptr;
};
