// A row of the answer list.
#include "ui/widgets/CFaqListItemUI.h"

#include "platform/DpiScale.h"
#include "store/FaqInfo.h"
#include "ui/models/AnswerRows.h"

#include <memory>

namespace ui {
namespace {

const wchar_t* const kSendButtonAttributes =
    L"name=\"SendFaqBtn\"  padding=\"5,0,1,0\" width=\"25\"  height=\"25\" "
    L"normalimage=\"file='control/send_normal.png' corner='5,5,5,5' source='0,0,28,28' \" "
    L"hotimage=\"file='control/send_hover.png' corner='5,5,5,5' source='0,0,28,28' \" "
    L"pushedimage=\"file='control/send_pushed.png' corner='5,5,5,5' source='0,0,28,28'\" "
    L"disabledimage=\"file='control/send_normal.png' corner='5,5,5,5' source='0,0,28,28'\"";
// The placeholder has the send button's padding and size, so swapping the two on hover does not
// shift the labels.
const wchar_t* const kPlaceholderAttributes = L" padding=\"5,0,1,0\" width=\"25\"  height=\"25\" ";
const wchar_t* const kNumberAttributes = L"height=\"25\" textpadding=\"0,0,0,0\" font=\"0\" ";
const wchar_t* const kQuestionAttributes =
    L"height=\"25\" font=\"4\"  textcolor=\"FF0008ff\" textpadding=\"0,0,0,0\" ";
const wchar_t* const kTextAttributes = L"height=\"25\" textpadding=\"0,0,0,0\" font=\"0\" ";
const wchar_t* const kSendToolTip = L"直接发送该条回复";
// The same colour as the question attributes' textcolor, set again as a number.
constexpr std::uint32_t kQuestionColor = 0xFF0008FFu;

// The width a one-line text asks for; the labels are never narrower than one pixel.
int NeededWidth(const CFaqListItemUI::Measure& measure, const std::wstring& text, int font) {
    // Empty text or a missing measuring function gives 1 without calling measure. A result of 0 or
    // below is also raised to 1, so no label gets zero width.
    if (text.empty() || !measure) return 1;
    const int width = measure(text, font);
    return width > 0 ? width : 1;
}

}  // namespace

CFaqListItemUI::CFaqListItemUI(const FaqInfo& answer, CFaqSortWnd* owner, bool docked)
    : m_answer(&answer), m_owner(owner), m_docked(docked) {
    // The row and its inner line both get the answer row height scaled for the screen.
    SetFixedHeight(platform::ScreenScale().Scale(kAnswerRowHeight));
    SetTag(answer.id);
    if (!docked) SetDoubleClickNotify(false);

    // Add takes ownership of the child and returns a pointer to it. The raw member pointers below
    // point into the row's own tree.
    auto* line = Add(std::make_unique<uikit::HorizontalLayout>());
    line->SetFixedHeight(platform::ScreenScale().Scale(kAnswerRowHeight));

    // The send button also carries the answer id as its tag, so a click on it identifies the
    // answer directly. It starts hidden, and only DoEvent shows it.
    m_send = line->Add(std::make_unique<uikit::Button>());
    m_send->ApplyAttributeList(kSendButtonAttributes);
    m_send->SetToolTip(kSendToolTip);
    m_send->SetTag(answer.id);
    m_send->SetVisible(false);

    // The controls sit in this order along the line: send button, placeholder, number, question,
    // text.
    m_placeholder = line->Add(std::make_unique<uikit::Control>());
    m_placeholder->ApplyAttributeList(kPlaceholderAttributes);

    m_number = line->Add(std::make_unique<uikit::Label>());
    m_number->ApplyAttributeList(kNumberAttributes);
    m_question = line->Add(std::make_unique<uikit::Label>());
    m_question->ApplyAttributeList(kQuestionAttributes);
    m_question->SetTextColor(kQuestionColor);
    m_text = line->Add(std::make_unique<uikit::Label>());
    m_text->ApplyAttributeList(kTextAttributes);
    for (uikit::Label* label : {m_number, m_question, m_text}) {
        label->SetToolTip(answer.name);
        // Each of the three labels ends in an ellipsis when its text does not fit.
        label->SetAttribute(L"endellipsis", L"true");
    }
}

void CFaqListItemUI::FillText(int n, const Measure& measure) {
    // The number text also depends on whether the answer has an image.
    const std::wstring number = AnswerNumberText(n, !m_answer->image.empty());
    m_number->SetText(number);
    // The number and question labels are sized to their measured text in their own fonts. The text
    // label gets no fixed width.
    m_number->SetFixedWidth(NeededWidth(measure, number, m_number->Font()));
    m_question->SetText(m_answer->question);
    m_question->SetFixedWidth(NeededWidth(measure, m_answer->question, m_question->Font()));
    m_text->SetText(AnswerRowText(*m_answer));
}

void CFaqListItemUI::DoEvent(uikit::Event& event) {
    const bool enter = event.type == uikit::EventType::MouseEnter;
    // The swap happens only in docked rows, only on enter or leave, and only while the row is
    // enabled in its tree. A disabled row keeps its current button state.
    if (m_docked && (enter || event.type == uikit::EventType::MouseLeave) && IsEnabledInTree()) {
        m_send->SetVisible(enter);
        m_placeholder->SetVisible(!enter);
    }
    // The base class still handles every event, including those that toggled the button.
    uikit::ListElement::DoEvent(event);
}

}  // namespace ui
