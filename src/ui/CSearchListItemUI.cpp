// Rows of the search list.
#include "ui/CSearchListItemUI.h"

#include "platform/DpiScale.h"
#include "ui/models/SearchListRules.h"

#include <memory>

namespace {

// The button is hidden until the pointer enters its row. Its name "SendFaqBtn" is what
// CSearchListWnd::Notify matches on a click.
const wchar_t* const kSendButtonAttributes =
    L"name=\"SendFaqBtn\" width=\"22\" height=\"22\" padding=\"2,1,2,1\" visible=\"false\" "
    L"tooltip=\"直接发送该条回复\" "
    L"normalimage=\"file='control/send_normal_small.png' corner='5,5,5,5' source='0,0,18,18' dest='0,0,18,18'\" "
    L"disabledimage=\"file='control/send_normal_small.png' corner='5,5,5,5' source='0,0,18,18' dest='0,0,18,18'\" "
    L"hotimage=\"file='control/send_hover_small.png' corner='5,5,5,5' source='0,0,18,18' dest='0,0,18,18'\" "
    L"pushedimage=\"file='control/send_pushed_small.png' corner='5,5,5,5' source='0,0,18,18' dest='0,0,18,18'\"";
// The spacer is as wide as the send button, and only one of the two shows at a time. So the
// question column does not shift when the pointer moves over the row.
const wchar_t* const kSpacerAttributes = L"width=\"22\" padding=\"5,0,1,0\"";
// 25 high in a 22-pixel row: the bottom text padding keeps its text on the answer's line.
const wchar_t* const kQuestionAttributes =
    L"name=\"faqQuestion\" font=\"4\" textcolor=\"#FF0008FF\" height=\"25\" textpadding=\"0,0,0,3\"";
// With end ellipsis, a long reply is cut at the row's edge. The full text stays in the tooltip.
const wchar_t* const kAnswerAttributes = L"name=\"faqAnswer\" font=\"0\" endellipsis=\"true\" textpadding=\"4,0,0,0\"";
// A reply with an image gets a picture icon drawn from 4 to 20. Its text moves 24 pixels right to
// clear it.
const wchar_t* const kAnswerWithImageAttributes =
    L"textpadding=\"24,0,0,0\" bkimage=\"file='control/pictures.png' dest='4,4,20,20'\"";
const wchar_t* const kHintAttributes = L"textcolor=\"#FF1A66A2\"";

}  // namespace

CSearchListItemUI::CSearchListItemUI(const FaqInfo& answer, int index, int questionWidth) {
    // Answer rows always get a send button.
    BuildCells(index, questionWidth, true);
    m_question->SetText(answer.question);
    m_answer->SetText(answer.name);
    m_answer->SetToolTip(answer.name);
    // The image attributes are applied after the base attributes, so their text padding replaces
    // the 4-pixel one.
    if (!answer.image.empty()) m_answer->ApplyAttributeList(kAnswerWithImageAttributes);
}

CSearchListItemUI::CSearchListItemUI(const std::wstring& hint, int index) {
    // A hint row has no question. Its question label takes the width QuestionLabelWidth gives for
    // a missing question.
    BuildCells(index, ui::QuestionLabelWidth(false, 0), false);
    m_answer->SetText(hint);
    m_answer->ApplyAttributeList(kHintAttributes);
}

void CSearchListItemUI::BuildCells(int index, int questionWidth, bool withSendButton) {
    // The row and its inner layout get the same height, scaled for the screen's DPI.
    SetFixedHeight(platform::ScreenScale().Scale(ui::kSearchRowHeight));
    auto cells = std::make_unique<uikit::HorizontalLayout>();
    cells->SetFixedHeight(platform::ScreenScale().Scale(ui::kSearchRowHeight));
    if (withSendButton) {
        auto send = std::make_unique<uikit::Button>();
        send->ApplyAttributeList(kSendButtonAttributes);
        // The tag carries the row index. The list reads it back on a click to know which row to
        // send.
        send->SetTag(index);
        m_send = cells->Add(std::move(send));
    }
    auto spacer = std::make_unique<uikit::Control>();
    spacer->ApplyAttributeList(kSpacerAttributes);
    m_spacer = cells->Add(std::move(spacer));
    auto question = std::make_unique<uikit::Label>();
    question->ApplyAttributeList(kQuestionAttributes);
    question->SetFixedWidth(questionWidth);
    m_question = cells->Add(std::move(question));
    auto answer = std::make_unique<uikit::Label>();
    answer->ApplyAttributeList(kAnswerAttributes);
    m_answer = cells->Add(std::move(answer));
    Add(std::move(cells));
}

void CSearchListItemUI::ShowSendButton(bool show) {
    // Hint rows have no send button, so hovering over them changes nothing.
    if (!m_send) return;
    m_send->SetVisible(show);
    m_spacer->SetVisible(!show);
}

void CSearchListItemUI::DoEvent(uikit::Event& event) {
    if (event.type == uikit::EventType::MouseEnter) ShowSendButton(true);
    else if (event.type == uikit::EventType::MouseLeave) ShowSendButton(false);
    // The base handling still runs after the button swap, so hover and selection in the list keep
    // working.
    uikit::ListElement::DoEvent(event);
}
