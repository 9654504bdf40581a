// What to deliver into the chat window and how.
#pragma once

#include <string>

namespace chat {

struct ReplyRequest {
    // FaqId of the answer; 0 for a reply the agent typed that is not in the knowledge base. The
    // answer itself is looked up by this id when the reply goes out: a request waiting in the
    // pending-delivery queue may outlive a reload of the knowledge-base tree.
    int faqId = 0;
    // Press Enter (or Ctrl+Enter) after pasting; otherwise the reply waits in the input box.
    bool send = false;
    // Deliver now even to QiDian QQ, instead of through the pending-delivery queue.
    bool noDefer = false;
    std::wstring text;
    // Local file of the answer's image; empty when it has none.
    std::wstring imagePath;
};

}  // namespace chat
