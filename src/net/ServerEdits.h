// Changes mirrored to the server: adds, updates, orders, deletes, the quick-answer list, answer use.
#pragma once

#include "net/AnswerImages.h"
#include "net/RequestQueue.h"
#include "net/ServerApi.h"
#include "store/FaqRepository.h"

#include <string>
#include <vector>

namespace net {

// The server's reply to a change.
struct ChangeReply {
    int result = -1;        // `return`: 1 accepted, -1 refused or no `root`, 0 when the element is missing
    int serverId = 0;       // adds only: 0 unless an id in 1..2^31-1
    std::wstring errinfo;
    std::string updateTime;
    // Adds only: the row is now marked as uploaded under `serverId`. Not when the server refused,
    // sent no usable id or one that another local row already has, or the mark was not stored.
    bool uploaded = false;
    // Adds only: the server took the row but the database did not keep the mark; the row stays
    // local (the server now has a copy that the next upload would repeat).
    bool notStored = false;
};

// `text` in the ANSI code page (or plain ASCII, as queued replies are read).
ChangeReply ParseChangeReply(const std::string& text);

class ServerEdits : public ServerDeleteSink {
public:
    // `images` may be null (answers then go out with their reference as it is); `queue` may be null
    // (queued changes are then dropped).
    ServerEdits(const ServerSession& session, FaqRepository& repository, const AnswerImages* images,
                RequestQueue* queue);

    // Sent at once through `send`: PostFields, or a progress window's carrier. Without a login
    // nothing is sent and the result is -1 with an empty `errinfo`.
    ChangeReply AddCategory(const FaqInfo& category, const RequestSender& send = PostFields);
    ChangeReply AddAnswer(const FaqInfo& answer, const RequestSender& send = PostFields);
    ChangeReply UpdateCategory(const FaqInfo& category, const RequestSender& send = PostFields);
    ChangeReply UpdateAnswer(const FaqInfo& answer, const RequestSender& send = PostFields);

    // Queued; false when nothing was queued (no login, no queue, or a row never uploaded).
    bool QueueCategoryOrder(const FaqInfo& category);
    bool QueueAnswerOrder(const FaqInfo& answer);
    // The server ids of the category's uploaded answers in their list order.
    bool QueueCategoryAnswerOrder(const FaqInfo& category);
    bool QueueQuickList(const std::vector<int>& serverIds);
    // "/app/click?" for an uploaded answer, only while the login reply asked for usage logging.
    bool QueueAnswerUse(const FaqInfo& answer);
    // The start-up notice, "/log?" and the common query.
    bool QueueStartNotice();

    // Deletes of uploaded rows, queued whoever is logged in.
    void CategoryDeleted(int serverId, int type) override;
    void AnswerDeleted(int serverId, int type) override;

    // The reply handler of queued kinds 2 and 5: stamps the rows the change was about.
    void HandleChangeReply(const std::string& reply, int argB, int argA);
    // Registers HandleChangeReply for kinds 2 and 5.
    void RegisterHandlers(RequestWorker& worker);

private:
    bool Queue(const std::wstring& path, int kind, const std::string& ownPairs, int argA = 0, int argB = 0);
    ChangeReply Send(const std::wstring& path, const FieldMap& fields, const RequestSender& send) const;
    int CategoryServerId(int cateId) const;
    // After the picture of a new answer was uploaded: the row refers to the server's name.
    void UseServerImage(const FaqInfo& answer, const std::wstring& serverName);
    std::string ImageDigest(const std::wstring& reference) const;

    const ServerSession& m_session;
    FaqRepository& m_repository;
    const AnswerImages* m_images;
    RequestQueue* m_queue;
};

}  // namespace net
