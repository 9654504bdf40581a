// Download and merge of the server's lists, and the upload half of a synchronisation.
#include "net/KnowledgeSync.h"

#include "net/XmlReply.h"
#include "platform/Message.h"
#include "store/SQLiteException.h"
#include "text/Encoding.h"

#include <memory>
#include <utility>
#include <vector>

namespace net {

namespace {

using ImageWanted = std::pair<std::wstring, std::string>;  // reference and expected checksum

void MergeCategory(FaqRepository& repository, int type, const rapidxml::xml_node<>* node) {
    const int serverId = AttributeInt(node, "id");
    const bool deleted = AttributeInt(node, "delflag") == 1;
    FaqInfo* local = repository.FindCategoryByServerId(serverId);
    if (local && deleted) {
        repository.DeleteCategory(local->id);
        return;
    }
    if (deleted || serverId <= 0) {
        return;
    }
    CategoryValues values;
    values.type = type;
    values.serverId = serverId;
    values.name = FromAnsi(ContentText(node));
    values.updateDate = FromAnsi(AttributeText(node, "updatetime"));
    if (local) {
        values.parentId = local->parentId;
        values.showOrder = AttributeInt(node, "showorder");
        repository.UpdateCategory(local->id, values);
    } else {
        repository.AddCategory(values);
    }
}

void MergeAnswer(FaqRepository& repository, int type, const rapidxml::xml_node<>* node,
                 std::vector<ImageWanted>& images) {
    const int serverId = AttributeInt(node, "id");
    const bool deleted = AttributeInt(node, "delflag") == 1;
    FaqInfo* local = repository.FindAnswerByServerId(serverId);
    if (local && deleted) {
        repository.DeleteAnswer(local->id);
        return;
    }
    if (deleted || serverId <= 0) {
        return;
    }
    const FaqInfo* category = repository.FindCategoryByServerId(AttributeInt(node, "categoryId"));
    if (!local && !category) {
        return;  // its category is not here
    }
    AnswerValues values;
    values.showOrder = AttributeInt(node, "showorder");
    values.name = FromAnsi(ContentText(node));
    values.question = FromAnsi(AttributeText(node, "question"));
    values.image = FromAnsi(AttributeText(node, "img"));
    values.updateDate = FromAnsi(AttributeText(node, "updatetime"));
    // The image checksum is kept in remark1.
    values.remark = FromAnsi(AttributeText(node, "imgmd5"));
    if (local) {
        values.parentId = category ? category->id : local->parentId;
        values.important = local->important;
        values.serverId = local->serverId;
        values.type = local->type;
        repository.UpdateAnswer(local->id, values);
    } else {
        values.parentId = category->id;
        values.serverId = serverId;
        values.type = type;
        repository.AddAnswer(values);
    }
    if (!values.image.empty()) {
        images.emplace_back(values.image, ToAnsi(values.remark));
    }
}

}  // namespace

bool IsIdList(const std::string& ids) { return ids.find_first_not_of("0123456789,") == std::string::npos; }

int MergeList(FaqRepository& repository, const AnswerImages* images, int type, const std::string& reply,
              MergeMode mode) {
    const XmlReply xml(reply);
    const rapidxml::xml_node<>* root = xml.Root();
    if (!root) {
        return -1;
    }
    std::vector<ImageWanted> wanted;
    {
        std::unique_ptr<FaqRepository::WriteBatch> batch;
        if (mode == MergeMode::OneTransaction) {
            batch = std::make_unique<FaqRepository::WriteBatch>(repository);
        }
        try {
            if (const auto* cates = root->first_node("cates")) {
                for (auto* node = cates->first_node("cate"); node; node = node->next_sibling("cate")) {
                    MergeCategory(repository, type, node);
                }
            }
            if (const auto* faqs = root->first_node("faqs")) {
                for (auto* node = faqs->first_node("faq"); node; node = node->next_sibling("faq")) {
                    MergeAnswer(repository, type, node, wanted);
                }
            }
            const auto* quick = root->first_node("quickAnswerIds");
            const auto* ids = quick ? quick->first_attribute("ids") : nullptr;
            // Anything but digits and commas is not a list the server sends; it changes nothing.
            if (ids && IsIdList(std::string(ids->value(), ids->value_size()))) {
                repository.ApplyServerShortcuts(FromAnsi(std::string(ids->value(), ids->value_size())));
            }
        } catch (const sqlw::SQLiteException& error) {
            // The merge stops; what was written so far is kept, as row-by-row writing would.
            error.Print();
        }
    }
    if (images) {
        for (const auto& [reference, checksum] : wanted) {
            images->Fetch(reference, checksum);
        }
    }
    return 1;
}

namespace {

// The list of one type since `since`; with `quick` the server adds its quick-answer ids.
std::string RequestList(const ServerSession& session, int type, const std::wstring& since, bool quick) {
    std::string pairs = "&type=" + std::to_string(type) + "&lastChangeDate=" + ToAnsi(since);
    if (quick) {
        pairs += "&quickAnswer=1";
    }
    return Utf8ToGbk(PostFields(session.Url(kListPath), session.ComposeFields(pairs)));
}

bool Uploads(const FaqInfo& node, bool admin) {
    return node.serverId <= 0 && (node.type == kPrivateType || admin);
}

bool Merge(const SyncJob& job, int type, const std::string& reply) {
    if (reply.empty()) {
        return false;
    }
    std::unique_lock<std::mutex> lock;
    if (job.databaseLock) {
        lock = std::unique_lock<std::mutex>(*job.databaseLock);
    }
    return MergeList(job.repository, nullptr, type, reply) == 1;
}

void Step(const SyncJob& job) {
    if (job.progress.step) {
        job.progress.step();
    }
}

}  // namespace

SyncResult SyncKnowledgeBase(const SyncJob& job) {
    FaqRepository& repository = job.repository;
    const bool admin = job.session.Login().admin;
    SyncResult result;
    if (job.options.clearLocal) {
        repository.DeleteEverything();
    }
    const std::wstring privateSince = repository.DownloadSince(true, job.options.force);
    const std::wstring publicSince = repository.DownloadSince(false, job.options.force);

    std::vector<int> categoriesToUpload;
    std::vector<int> answersToUpload;
    for (const auto& [id, category] : repository.Categories()) {
        if (Uploads(*category, admin)) {
            categoriesToUpload.push_back(id);
        }
    }
    for (const auto& [id, answer] : repository.Answers()) {
        if (Uploads(*answer, admin)) {
            answersToUpload.push_back(id);
        }
    }
    if (job.progress.setMaximum) {
        job.progress.setMaximum(!privateSince.empty() + !publicSince.empty() +
                                static_cast<int>(categoriesToUpload.size() + answersToUpload.size()));
    }

    std::string publicReply;
    std::string privateReply;
    if (!publicSince.empty()) {
        publicReply = RequestList(job.session, kPublicType, publicSince, true);
    }
    if (!privateSince.empty()) {
        privateReply = RequestList(job.session, kPrivateType, privateSince, publicSince.empty());
    }
    result.privateUpToDate = privateSince.empty();
    result.publicUpToDate = publicSince.empty();
    if (!privateReply.empty()) {
        result.privateUpToDate = Merge(job, kPrivateType, privateReply);
        Step(job);
    }
    if (!publicReply.empty()) {
        result.publicUpToDate = Merge(job, kPublicType, publicReply);
        Step(job);
    }

    // Rows merged above may have gone, and the upload list was taken before the merge.
    for (int id : categoriesToUpload) {
        if (const FaqInfo* category = repository.FindCategory(id); category && Uploads(*category, admin)) {
            job.edits.AddCategory(*category).result == 1 ? ++result.uploaded : ++result.uploadFailures;
        }
        Step(job);
    }
    for (int id : answersToUpload) {
        if (const FaqInfo* answer = repository.FindAnswer(id); answer && Uploads(*answer, admin)) {
            job.edits.AddAnswer(*answer).result == 1 ? ++result.uploaded : ++result.uploadFailures;
        }
        Step(job);
    }
    if (job.images) {
        std::vector<std::pair<std::wstring, std::string>> images;
        for (const auto& [id, answer] : repository.Answers()) {
            if (!answer->image.empty()) {
                images.emplace_back(answer->image, ToAnsi(answer->remark));
            }
        }
        for (const auto& [reference, checksum] : images) {
            job.images->Fetch(reference, checksum);
        }
    }
    repository.LoadKnowledgeBase();
    return result;
}

void SyncWorker(const SyncJob& job, SyncResult& result, platform::NativeWnd window) {
    result = SyncKnowledgeBase(job);
    platform::PostWindowMessage(window, kWmSyncDone, 0, 0);
}

void AdvanceSyncTimes(const SyncResult& result, const LoginState& login, std::wstring& lastPrivateSync,
                      std::wstring& lastPublicSync) {
    if (result.privateUpToDate) {
        lastPrivateSync = login.privateChangeTime;
    }
    if (result.publicUpToDate) {
        lastPublicSync = login.publicChangeTime;
    }
}

}  // namespace net
