// Changes mirrored to the server and the bookkeeping of their replies.
#include "net/ServerEdits.h"

#include "net/XmlReply.h"
#include "text/Encoding.h"
#include "text/Md5.h"

#include <system_error>

namespace net {

namespace {

// The result of a change that was not sent because nobody is logged in: a refusal without a text
// of the server's, which the editors answer with their own message.
ChangeReply NotSent() { return ChangeReply(); }

// Always starts with "&": Pair("type", 1) is "&type=1", which is what lets the pairs follow
// CommonQuery directly in ComposeFields.
std::string Pair(const char* name, int value) { return std::string("&") + name + "=" + std::to_string(value); }

}  // namespace

ChangeReply ParseChangeReply(const std::string& text) {
    ChangeReply reply;
    const XmlReply xml(text);
    // Without a root the reply stays default-constructed, the same value NotSent returns.
    if (!xml.Root()) {
        return reply;
    }
    reply.result = xml.ChildInt("return");
    reply.serverId = ParseId(xml.ChildText("serverid"));
    reply.errinfo = FromAnsi(xml.ChildText("errinfo"));
    reply.updateTime = xml.ChildText("updatetime");
    return reply;
}

// `images` and `queue` may be null. Without images no picture is uploaded and no digest is sent;
// without a queue every Queue* call returns false.
ServerEdits::ServerEdits(const ServerSession& session, FaqRepository& repository, const AnswerImages* images,
                         RequestQueue* queue)
    : m_session(session), m_repository(repository), m_images(images), m_queue(queue) {}

// `send` is supplied per call, so any RequestSender can carry the request.
ChangeReply ServerEdits::Send(const std::wstring& path, const FieldMap& fields, const RequestSender& send) const {
    // Replies to adds and updates carry the agent's texts in UTF-8; they are read in GBK.
    return ParseChangeReply(Utf8ToGbk(send(m_session.Url(path), fields)));
}

int ServerEdits::CategoryServerId(int cateId) const {
    const FaqInfo* category = m_repository.FindCategory(cateId);
    // Gives 0 both for an unknown category and for one the server does not have yet, so a child of
    // such a category goes out with categoryId=0.
    return category && category->serverId > 0 ? category->serverId : 0;
}

std::string ServerEdits::ImageDigest(const std::wstring& reference) const {
    if (!m_images || reference.empty()) {
        return {};
    }
    const std::filesystem::path cache = m_images->CachePath(reference);
    std::error_code error;
    // A missing or non-regular cache file, like an empty reference, gives an empty digest rather
    // than a failure.
    if (!std::filesystem::is_regular_file(cache, error)) {
        return {};
    }
#ifdef _WIN32
    return FileMd5Hex(ToAnsi(cache.wstring()));
#else
    return FileMd5Hex(cache.string());
#endif
}

ChangeReply ServerEdits::AddCategory(const FaqInfo& category, const RequestSender& send) {
    // When nobody is logged in, nothing is sent and the repository is left untouched.
    if (!m_session.Login().loggedIn) {
        return NotSent();
    }
    // With showOrder 4 and type 1 the own pairs are "&showorder=4&type=1"; the name goes as a
    // UTF-8 text field.
    const FieldMap fields = m_session.ComposeFields(
        Pair("showorder", category.showOrder) + Pair("type", category.type), {{"categoryName", category.name}});
    ChangeReply reply = Send(kAddCategoryPath, fields, send);
    // An id another row already has would make two rows one on the server.
    if (reply.serverId > 0 && reply.result == 1 && !m_repository.FindCategoryByServerId(reply.serverId)) {
        // uploaded and notStored change only here, so a reply without result 1, or without a
        // positive and unused id, leaves both at their defaults.
        reply.uploaded = m_repository.StampCategory(category.id, reply.serverId);
        reply.notStored = !reply.uploaded;
    }
    return reply;
}

ChangeReply ServerEdits::AddAnswer(const FaqInfo& answer, const RequestSender& send) {
    if (!m_session.Login().loggedIn) {
        return NotSent();
    }
    std::wstring image = answer.image;
    // `error` only keeps exists from throwing: a failed check counts as a missing file, and the
    // image text is then sent as it stands.
    std::error_code error;
    // A local path is replaced by the server's name once the picture is uploaded.
    if (m_images && image.find(L':') != std::wstring::npos &&
        std::filesystem::exists(m_images->CachePath(image), error)) {
        const std::wstring uploaded = m_images->Upload(image);
        // An empty name means the upload did not succeed; the answer then keeps its local path,
        // which is sent unchanged.
        if (!uploaded.empty()) {
            UseServerImage(answer, uploaded);
            image = uploaded;
        }
    }
    const FieldMap fields = m_session.ComposeFields(
        Pair("categoryId", CategoryServerId(answer.parentId)) + Pair("showorder", answer.showOrder) +
            Pair("type", answer.type),
        {{"answer", answer.name}, {"question", answer.question}, {"img", image}});
    ChangeReply reply = Send(kAddAnswerPath, fields, send);
    if (reply.serverId > 0 && reply.result == 1 && !m_repository.FindAnswerByServerId(reply.serverId)) {
        reply.uploaded = m_repository.StampAnswer(answer.id, reply.serverId);
        reply.notStored = !reply.uploaded;
    }
    return reply;
}

void ServerEdits::UseServerImage(const FaqInfo& answer, const std::wstring& serverName) {
    // The picture is already here: the cache entry under the new name is a copy, not a download.
    m_images->Fetch(serverName, {}, m_images->CachePath(answer.image));
    // Every other value is carried over from `answer`, so only the image, and the order passed as
    // -1, differ from the row as it is.
    AnswerValues values;
    values.parentId = answer.parentId;
    values.important = answer.important;
    values.serverId = answer.serverId;
    values.type = answer.type;
    values.showOrder = -1;
    values.name = answer.name;
    values.question = answer.question;
    values.image = serverName;
    values.remark = answer.remark;
    m_repository.UpdateAnswer(answer.id, values);
}

ChangeReply ServerEdits::UpdateCategory(const FaqInfo& category, const RequestSender& send) {
    if (!m_session.Login().loggedIn) {
        return NotSent();
    }
    const FieldMap fields = m_session.ComposeFields(Pair("showorder", category.showOrder) +
                                                        Pair("type", category.type) +
                                                        Pair("categoryId", category.serverId),
                                                    {{"categoryName", category.name}});
    ChangeReply reply = Send(kUpdateCategoryPath, fields, send);
    // Unlike the adds, an update stamps the row without a server id, for every result except -1.
    if (reply.result != -1) {
        m_repository.StampCategory(category.id);
    }
    return reply;
}

ChangeReply ServerEdits::UpdateAnswer(const FaqInfo& answer, const RequestSender& send) {
    if (!m_session.Login().loggedIn) {
        return NotSent();
    }
    // img and imgmd5 go in the ANSI pairs, unlike the texts; imgmd5 is empty when the picture is
    // not in the local cache.
    const std::string ownPairs = Pair("answerId", answer.serverId) + Pair("categoryId", CategoryServerId(answer.parentId)) +
                                 Pair("showorder", answer.showOrder) + Pair("type", answer.type) + "&img=" +
                                 ToAnsi(answer.image) + "&imgmd5=" + ImageDigest(answer.image);
    const FieldMap fields =
        m_session.ComposeFields(ownPairs, {{"answer", answer.name}, {"question", answer.question}});
    ChangeReply reply = Send(kUpdateAnswerPath, fields, send);
    if (reply.result != -1) {
        m_repository.StampAnswer(answer.id);
    }
    return reply;
}

bool ServerEdits::Queue(const std::wstring& path, int kind, const std::string& ownPairs, int argA, int argB) {
    if (!m_queue) {
        return false;
    }
    // The URL and fields are fixed now from the current login, not when the worker sends them.
    auto task = std::make_unique<RequestTask>();
    task->url = m_session.Url(path);
    task->kind = kind;
    task->argA = argA;
    task->argB = argB;
    task->fields = m_session.ComposeFields(ownPairs);
    return m_queue->Append(std::move(task));
}

bool ServerEdits::QueueCategoryOrder(const FaqInfo& category) {
    // A row the server does not have yet has no order there: its id would name no row, or another one.
    if (!m_session.Login().loggedIn || category.serverId <= 0) {
        return false;
    }
    // argA carries the local row id, and argB 2 tells HandleChangeReply to stamp this category.
    return Queue(kCategoryOrderPath, kCategoryOrderTask,
                 Pair("showorder", category.showOrder) + Pair("type", category.type) +
                     Pair("categoryId", category.serverId),
                 category.id, 2);
}

bool ServerEdits::QueueAnswerOrder(const FaqInfo& answer) {
    // A row the server does not have yet has no order there: its id would name no row, or another one.
    if (!m_session.Login().loggedIn || answer.serverId <= 0) {
        return false;
    }
    // argB 1 falls to HandleChangeReply's last branch, which stamps this one answer.
    return Queue(kAnswerOrderPath, kAnswerOrderTask,
                 Pair("showorder", answer.showOrder) + Pair("type", answer.type) + Pair("answerId", answer.serverId),
                 answer.id, 1);
}

bool ServerEdits::QueueCategoryAnswerOrder(const FaqInfo& category) {
    // A row the server does not have yet has no order there: its id would name no row, or another one.
    if (!m_session.Login().loggedIn || category.serverId <= 0) {
        return false;
    }
    std::string ids;
    for (const auto& answer : category.children) {
        if (answer->serverId > 0) {
            // Children not yet on the server are left out: server ids 7, 0 and 9 give "7,9", and
            // with none at all answerIds is not sent.
            ids += (ids.empty() ? "" : ",") + std::to_string(answer->serverId);
        }
    }
    std::string pairs = Pair("type", category.type) + Pair("categoryId", category.serverId);
    if (!ids.empty()) {
        pairs += "&answerIds=" + ids;
    }
    // Shares the answer-order kind so the change-reply handler receives it; argB 3 makes that
    // handler stamp every answer of this category.
    return Queue(kCategoryAnswerOrderPath, kAnswerOrderTask, pairs, category.id, 3);
}

bool ServerEdits::QueueQuickList(const std::vector<int>& serverIds) {
    if (!m_session.Login().loggedIn) {
        return false;
    }
    std::string ids;
    for (int id : serverIds) {
        // Ids 4 and 12 give "4,12"; an empty list still sends answerIds with an empty value, since
        // SplitQueryInto keeps a named piece without a value.
        ids += (ids.empty() ? "" : ",") + std::to_string(id);
    }
    return Queue(kQuickListPath, kQuickListTask, "&answerIds=" + ids);
}

bool ServerEdits::QueueAnswerUse(const FaqInfo& answer) {
    // Queued only when the login reply asked for usage logging and the answer has a server id; no
    // separate login check is made.
    if (!m_queue || answer.serverId <= 0 || !m_session.Login().usageLogging) {
        return false;
    }
    auto task = std::make_unique<RequestTask>();
    // A GET: the path already ends in "?", the common query follows, and Pair adds "&answerId=N".
    // The fields stay empty, and argA and argB stay 0.
    task->url = m_session.GetUrl(kAnswerUsePath, m_session.CommonQuery() + Pair("answerId", answer.serverId));
    task->kind = kAnswerUseTask;
    return m_queue->Append(std::move(task));
}

bool ServerEdits::QueueStartNotice() {
    if (!m_queue) {
        return false;
    }
    auto task = std::make_unique<RequestTask>();
    // There is no login check: when nobody is logged in, CommonQuery carries only the identity
    // values.
    task->url = m_session.GetUrl(kStartNoticePath, "?" + m_session.CommonQuery());
    task->kind = kStartNoticeTask;
    return m_queue->Append(std::move(task));
}

void ServerEdits::CategoryDeleted(int serverId, int type) {
    // A row deleted before it reached the server needs no request.
    if (serverId > 0) {
        Queue(kDeleteCategoryPath, kCategoryDeleteTask, Pair("categoryId", serverId) + Pair("type", type));
    }
}

void ServerEdits::AnswerDeleted(int serverId, int type) {
    if (serverId > 0) {
        Queue(kDeleteAnswerPath, kAnswerDeleteTask, Pair("answerId", serverId) + Pair("type", type));
    }
}

void ServerEdits::HandleChangeReply(const std::string& reply, int argB, int argA) {
    // A refusal (-1) leaves the row unstamped. argB 2 is a category order, 3 a category's answer
    // order, and anything else (1) a single answer's order.
    if (ParseChangeReply(reply).result == -1) {
        return;
    }
    if (argB == 2) {
        m_repository.StampCategory(argA);
    } else if (argB == 3) {
        m_repository.StampAnswersOfCategory(argA);
    } else {
        m_repository.StampAnswer(argA);
    }
}

void ServerEdits::RegisterHandlers(RequestWorker& worker) {
    // The handler keeps `this`, so this object must outlive the worker and any reply it has posted
    // to the UI thread. Only kinds 2 and 5 are registered here.
    const ReplyHandler handler = [this](const std::string& reply, int argB, int argA) {
        HandleChangeReply(reply, argB, argA);
    };
    worker.SetHandler(kCategoryOrderTask, handler);
    worker.SetHandler(kAnswerOrderTask, handler);
}

}  // namespace net
