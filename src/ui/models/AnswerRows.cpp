// Caption and row texts of the answer list.
#include "ui/models/AnswerRows.h"

#include "net/AnswerImages.h"

#include <filesystem>

namespace ui {

std::wstring AnswerNumberText(int n, bool hasImage) {
    std::wstring text = std::to_wstring(n);
    if (n >= 0 && n < 10) text.insert(0, L"0");
    text += L". ";
    if (hasImage) text += kImageMark;
    return text;
}

std::wstring AnswerRowText(const FaqInfo& answer) { return L" " + answer.name; }

std::wstring CategoryCaption(const FaqInfo& category, int leaving) {
    if (category.id > 0) {
        const int count = static_cast<int>(category.children.size()) - leaving;
        return category.name + L" (" + std::to_wstring(count > 0 ? count : 0) + L")";
    }
    if (category.type == kPublicType) return category.name + kAdminOnlyMark;
    return category.name;
}

chat::ReplyRequest ReplyForAnswer(const FaqInfo& answer, const net::AnswerImages* images, bool send, bool noDefer) {
    chat::ReplyRequest request;
    request.faqId = answer.id;
    request.send = send;
    request.noDefer = noDefer;
    request.text = answer.name;
    if (answer.image.empty() || !images) return request;
    // A picture that never reached the cache is left out: a file drop naming a missing file would
    // give the chat client nothing to send, and a bitmap of it an empty line before the text.
    const std::filesystem::path picture = images->CachePath(answer.image);
    std::error_code error;
    if (std::filesystem::is_regular_file(picture, error)) request.imagePath = picture.wstring();
    return request;
}

}  // namespace ui
