// Download and merge of the server's lists, and the upload half of a synchronisation.
#include "net/KnowledgeSync.h"

#include "net/XmlReply.h"
#include "platform/Message.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "text/Encoding.h"

#include <memory>
#include <utility>
#include <vector>

namespace net {

namespace {

using ImageWanted = std::pair<std::wstring, std::string>;  // reference and expected checksum

// Each merge step answers false when the database refused a write.
bool MergeCategory(FaqRepository& repository, int type, const rapidxml::xml_node<>* node) {
    // The delete flag is checked before the id's validity, so a server deletion removes the
    // matching local row. A deletion with no local copy, or a non-positive id, is skipped and
    // still counts as success, so the merge carries on.
    const int serverId = AttributeId(node, "id");
    const bool deleted = AttributeInt(node, "delflag") == 1;
    FaqInfo* local = repository.FindCategoryByServerId(serverId);
    if (local && deleted) {
        return repository.DeleteCategory(local->id);
    }
    if (deleted || serverId <= 0) {
        return true;
    }
    CategoryValues values;
    values.type = type;
    values.serverId = serverId;
    values.name = FromAnsi(ContentText(node));
    values.updateDate = FromAnsi(AttributeText(node, "updatetime"));
    // An existing category keeps its local parent. Only on this update path is showOrder taken
    // from the node; a new category is added without it.
    if (local) {
        values.parentId = local->parentId;
        values.showOrder = AttributeInt(node, "showorder");
        return repository.UpdateCategory(local->id, values);
    }
    // A category of that name and type is already here: the server's one is not added (its answers
    // then find no category), which is no failure of the database.
    return repository.CategoryNameExists(values.name, values.type) || repository.AddCategory(values) != nullptr;
}

// Works like MergeCategory for answers. It also appends each stored answer's image reference and
// checksum to `images`, so the caller can fetch them once the whole list is stored.
bool MergeAnswer(FaqRepository& repository, int type, const rapidxml::xml_node<>* node,
                 std::vector<ImageWanted>& images) {
    const int serverId = AttributeId(node, "id");
    const bool deleted = AttributeInt(node, "delflag") == 1;
    FaqInfo* local = repository.FindAnswerByServerId(serverId);
    if (local && deleted) {
        return repository.DeleteAnswer(local->id);
    }
    if (deleted || serverId <= 0) {
        return true;
    }
    // The category is looked up by the node's categoryId. A new answer needs it, but an existing
    // answer whose category is absent keeps its current parent.
    const FaqInfo* category = repository.FindCategoryByServerId(AttributeId(node, "categoryId"));
    if (!local && !category) {
        return true;  // its category is not here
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
        // An update moves the answer to the server's category when one is found. The importance,
        // server id and type come from the local row, not the node.
        values.parentId = category ? category->id : local->parentId;
        values.important = local->important;
        values.serverId = local->serverId;
        values.type = local->type;
        if (!repository.UpdateAnswer(local->id, values)) {
            return false;
        }
    } else {
        // `category` is non-null here, because the check above returns early when neither a local
        // answer nor a category exists.
        values.parentId = category->id;
        values.serverId = serverId;
        values.type = type;
        if (!repository.AddAnswer(values)) {
            return false;
        }
    }
    // The checksum goes back to ANSI for the fetcher. Answers without an image queue nothing.
    if (!values.image.empty()) {
        images.emplace_back(values.image, ToAnsi(values.remark));
    }
    return true;
}

// The pieces of a comma-separated id list that are ids (1..2^31-1), joined again.
std::string ValidIds(const std::string& ids) {
    // The loop runs while start <= size, so the piece after the last comma, or an empty input, is
    // still examined. For example, "12,0,7" yields "12,7", because 0 is not a valid id.
    std::string valid;
    size_t start = 0;
    while (start <= ids.size()) {
        size_t end = ids.find(',', start);
        if (end == std::string::npos) {
            end = ids.size();
        }
        const std::string piece = ids.substr(start, end - start);
        if (ParseId(piece) > 0) {
            valid += (valid.empty() ? "" : ",") + piece;
        }
        start = end + 1;
    }
    return valid;
}

}  // namespace

// Only the character set is checked, so an empty string or ",,," passes. ValidIds then drops what
// is not an id.
bool IsIdList(const std::string& ids) { return ids.find_first_not_of("0123456789,") == std::string::npos; }

// Returns -1 when the reply has no XML root, kMergeNotStored when the database refused a write,
// and 1 otherwise. Categories are merged before answers, so answers can find categories added from
// the same list.
int MergeList(FaqRepository& repository, const AnswerImages* images, int type, std::string reply,
              MergeMode mode, std::string* storeError) {
    const XmlReply xml(std::move(reply));
    const rapidxml::xml_node<>* root = xml.Root();
    if (!root) {
        return -1;
    }
    std::vector<ImageWanted> wanted;
    bool stored = true;
    {
        // The batch exists only in OneTransaction mode. In any other mode, each write stands
        // alone, and a refusal keeps the writes made before it.
        std::unique_ptr<FaqRepository::WriteBatch> batch;
        if (mode == MergeMode::OneTransaction) {
            batch = std::make_unique<FaqRepository::WriteBatch>(repository);
        }
        try {
            if (const auto* cates = root->first_node("cates")) {
                // The `stored` condition stops each loop at the first refused write, and the next
                // section is skipped as well.
                for (auto* node = cates->first_node("cate"); node && stored; node = node->next_sibling("cate")) {
                    stored = MergeCategory(repository, type, node);
                }
            }
            if (const auto* faqs = root->first_node("faqs")) {
                for (auto* node = faqs->first_node("faq"); node && stored; node = node->next_sibling("faq")) {
                    stored = MergeAnswer(repository, type, node, wanted);
                }
            }
            const auto* quick = root->first_node("quickAnswerIds");
            const auto* ids = quick ? quick->first_attribute("ids") : nullptr;
            // Anything but digits and commas is not a list the server sends; it changes nothing.
            if (stored && ids && IsIdList(std::string(ids->value(), ids->value_size()))) {
                stored = repository.ApplyServerShortcuts(FromAnsi(ValidIds(std::string(ids->value(), ids->value_size()))));
            }
        } catch (const sqlw::SQLiteException& error) {
            error.Print();
            stored = false;
        }
        // The database message is read before Rollback or Commit can replace it.
        if (!stored && storeError && repository.Database()) {
            *storeError = repository.Database()->ErrorMessage();
        }
        if (batch) {
            if (stored) {
                stored = batch->Commit();
                if (!stored && storeError && repository.Database()) {
                    *storeError = repository.Database()->ErrorMessage();
                }
            } else {
                batch->Rollback();
            }
        }
    }
    // The tree is reloaded so it matches the database after a rollback or a partial merge.
    if (!stored) {
        // The tree already shows what the database did not keep.
        repository.LoadKnowledgeBase();
        return kMergeNotStored;
    }
    // Images are fetched only after a successful commit and only when the caller gives a fetcher.
    // Merge passes none, so SyncKnowledgeBase checks images separately at its end.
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
    // Only the quick-answer flag depends on `quick`. The reply is converted from UTF-8 to GBK
    // before it is merged.
    std::string pairs = "&type=" + std::to_string(type) + "&lastChangeDate=" + ToAnsi(since);
    if (quick) {
        pairs += "&quickAnswer=1";
    }
    return Utf8ToGbk(PostFields(session.Url(kListPath), session.ComposeFields(pairs)));
}

// A row is a candidate for upload only if it was never given a server id. Private rows are always
// candidates; public rows are candidates only for an admin.
bool Uploads(const FaqInfo& node, bool admin) {
    return node.serverId <= 0 && (node.type == kPrivateType || admin);
}

// Merges one list into the result: up to date when merged, and when the database refused it, why.
void Merge(const SyncJob& job, int type, std::string&& reply, SyncResult& result, bool& upToDate,
           bool& notStored) {
    // A merge result of -1 (unreadable reply) leaves both flags false. Only the first store error
    // among the lists is kept in the result.
    std::string error;
    const int merged = MergeList(job.repository, nullptr, type, std::move(reply), MergeMode::OneTransaction, &error);
    upToDate = merged == 1;
    notStored = merged == kMergeNotStored;
    if (notStored && result.storeError.empty()) {
        result.storeError = error;
    }
}

// Whether the file takes a write now: the row `id` is written back unchanged and committed. A locked,
// read-only, full or damaged file refuses it; `error` then receives the database's message.
bool TakesWrites(FaqRepository& repository, const char* table, const char* key, int id, std::string& error) {
    // The update writes ServerId back onto itself, so a successful probe changes no data. Only the
    // first refusal message is kept in `error`.
    const std::string sql =
        std::string("update ") + table + " set ServerId=ServerId where " + key + "=" + std::to_string(id);
    try {
        repository.ExecuteCounting(sql);
        return repository.Database() != nullptr;
    } catch (const sqlw::SQLiteException& refused) {
        if (error.empty()) {
            error = refused.Message();
        }
        return false;
    }
}

void Step(const SyncJob& job) {
    if (job.progress.step) {
        job.progress.step();
    }
}

}  // namespace

// Upload candidates are collected before anything is downloaded. An empty "since" time means that
// type is not requested and counts as already up to date.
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
        // The sum is one step per requested list plus one per candidate row. For example, both
        // lists and 3 rows give a maximum of 5, matching the Step calls below.
        job.progress.setMaximum(!privateSince.empty() + !publicSince.empty() +
                                static_cast<int>(categoriesToUpload.size() + answersToUpload.size()));
    }

    std::string publicReply;
    std::string privateReply;
    if (!publicSince.empty()) {
        // The public list asks for quick-answer ids. The private list asks for them only when the
        // public list is not requested, so exactly one requested list carries them. downloadError
        // keeps the first failure.
        publicReply = RequestList(job.session, kPublicType, publicSince, true);
        if (publicReply.empty()) {
            result.downloadError = LastTransferError();
        }
    }
    if (!privateSince.empty()) {
        privateReply = RequestList(job.session, kPrivateType, privateSince, publicSince.empty());
        if (privateReply.empty() && result.downloadError.empty()) {
            result.downloadError = LastTransferError();
        }
    }
    // A requested type whose download failed stays not up to date, because only Merge returning 1
    // sets the flag.
    result.privateUpToDate = privateSince.empty();
    result.publicUpToDate = publicSince.empty();
    // The private list is merged before the public one. A step is counted only for a reply that
    // was received.
    if (!privateReply.empty()) {
        Merge(job, kPrivateType, std::move(privateReply), result, result.privateUpToDate, result.privateNotStored);
        Step(job);
    }
    if (!publicReply.empty()) {
        Merge(job, kPublicType, std::move(publicReply), result, result.publicUpToDate, result.publicNotStored);
        Step(job);
    }

    // A row whose server id cannot be stored stays local and would go up again with every later
    // run: nothing is uploaded unless the file takes writes, and uploading stops when it no longer does.
    bool writable = categoriesToUpload.empty() && answersToUpload.empty();
    // Only the first candidate row is probed, with categories taking precedence, to decide whether
    // any upload is attempted at all.
    if (!writable) {
        writable = !categoriesToUpload.empty() ? TakesWrites(repository, "T_Cate_Info", "CateId",
                                                             categoriesToUpload.front(), result.storeError)
                                               : TakesWrites(repository, "T_Faq_Info", "FaqId",
                                                             answersToUpload.front(), result.storeError);
    }
    // A reply whose server id was not stored turns `writable` off. Every remaining candidate is
    // then counted as a failure without being sent.
    const auto count = [&](const ChangeReply& reply) {
        reply.uploaded ? ++result.uploaded : ++result.uploadFailures;
        if (reply.notStored) {
            writable = false;
            if (result.storeError.empty() && repository.Database()) {
                result.storeError = repository.Database()->ErrorMessage();
            }
        }
    };
    // Rows merged above may have gone, and the upload list was taken before the merge.
    for (int id : categoriesToUpload) {
        // Each row is looked up again because the merge may have deleted it or given it a server
        // id. Such rows are skipped silently.
        if (const FaqInfo* category = repository.FindCategory(id); category && Uploads(*category, admin)) {
            if (writable) {
                count(job.edits.AddCategory(*category));
            } else {
                ++result.uploadFailures;
            }
        }
        // Step runs for every candidate, skipped or not, so the progress reaches the maximum set
        // above.
        Step(job);
    }
    for (int id : answersToUpload) {
        if (const FaqInfo* answer = repository.FindAnswer(id); answer && Uploads(*answer, admin)) {
            if (writable) {
                count(job.edits.AddAnswer(*answer));
            } else {
                ++result.uploadFailures;
            }
        }
        Step(job);
    }
    result.uploadsNotStored = !writable;
    // Images of all answers are checked, not just merged ones, and each checksum mismatch is
    // counted.
    if (job.images) {
        std::vector<std::pair<std::wstring, std::string>> images;
        for (const auto& [id, answer] : repository.Answers()) {
            if (!answer->image.empty()) {
                images.emplace_back(answer->image, ToAnsi(answer->remark));
            }
        }
        for (const auto& [reference, checksum] : images) {
            if (job.images->Fetch(reference, checksum) == ImageFetch::ChecksumMismatch) {
                ++result.imagesNotMatching;
            }
        }
    }
    // The final reload shows uploads and merges in the tree.
    repository.LoadKnowledgeBase();
    return result;
}

void SyncWorker(const SyncJob& job, SyncResult& result, platform::NativeWnd window, platform::UiMailbox& uiTasks) {
    {
        // The mailbox is held for the whole sync, and the destructor releases it even if
        // SyncKnowledgeBase throws.
        struct Loan {
            explicit Loan(platform::UiMailbox& tasks) : tasks(tasks) { tasks.Hold(); }
            ~Loan() { tasks.Release(); }
            platform::UiMailbox& tasks;
        } loan(uiTasks);
        result = SyncKnowledgeBase(job);
    }
    // kWmSyncDone is posted after `result` is written and the mailbox is released.
    platform::PostWindowMessage(window, kWmSyncDone, 0, 0);
}

// Only types confirmed up to date advance, each to the change time the login reported. A failed
// type keeps its old time, so the next sync requests it again.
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
