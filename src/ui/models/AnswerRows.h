// What the knowledge-base window shows for a category and its answers: the caption above the list
// and the texts of each answer row.
#pragma once

#include "chat/ReplyRequest.h"
#include "store/FaqInfo.h"

#include <string>

namespace net {
class AnswerImages;
}

namespace ui {

// Height of an answer row.
constexpr int kAnswerRowHeight = 25;
// Shown after the number of an answer that carries a picture.
inline const wchar_t* const kImageMark = L"[图] ";
// Shown after the name of a category that is not a real one (a root) and public.
inline const wchar_t* const kAdminOnlyMark = L" (管理员统一修改)";

// "01. ", "09. ", "10. ", ... for row n (from 1), then "[图] " when the answer has a picture.
std::wstring AnswerNumberText(int n, bool hasImage);
// The row's own text: a blank, then the answer's full text.
std::wstring AnswerRowText(const FaqInfo& answer);

// A real category (positive id): "name (answers)", not counting `leaving` answers that are about to
// be deleted; otherwise the name, marked when public.
std::wstring CategoryCaption(const FaqInfo& category, int leaving = 0);

// The delivery request for an answer: its id and text, and the cached file of its picture when it
// has one, the image cache is known and the file is there.
chat::ReplyRequest ReplyForAnswer(const FaqInfo& answer, const net::AnswerImages* images, bool send, bool noDefer);

}  // namespace ui
