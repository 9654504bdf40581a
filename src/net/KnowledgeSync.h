// Synchronisation: download and merge of the server's lists, then upload of rows never uploaded.
#pragma once

#include "net/AnswerImages.h"
#include "net/ServerApi.h"
#include "net/ServerEdits.h"
#include "platform/MessageIds.h"
#include "platform/UiMailbox.h"
#include "store/FaqRepository.h"

#include <functional>
#include <string>

namespace net {

// Posted to the synchronisation window when the worker has finished.
using platform::kWmSyncDone;

// How the rows of one list reach the database: all in one transaction, or each committed on its own
// (thousands of commits make a first download take minutes; kept to measure the difference).
enum class MergeMode { OneTransaction, RowByRow };

// MergeList's answer when the database refused a write (locked, read-only, full or damaged file).
constexpr int kMergeNotStored = -2;

// Merges one list reply (in GBK) of type `type` into the repository; the reply is parsed where it
// lies (move a long one in). Images of merged answers are
// fetched afterwards when `images` is given. 1; -1 without `root`; kMergeNotStored when a write was
// refused: the merge stops there and, in one transaction, keeps nothing of the list; `storeError`
// (when given) then receives the database's message.
int MergeList(FaqRepository& repository, const AnswerImages* images, int type, std::string reply,
              MergeMode mode = MergeMode::OneTransaction, std::string* storeError = nullptr);

// Whether `ids` is a list the server may send as quick-answer ids: digits and commas only.
bool IsIdList(const std::string& ids);

struct SyncOptions {
    bool clearLocal = false;  // empty the local knowledge base first
    bool force = false;       // download even when the local rows look up to date
};

// Progress of a run: the maximum once, then one step per download merged and per row uploaded.
struct SyncProgress {
    std::function<void(int maximum)> setMaximum;
    std::function<void()> step;
};

struct SyncResult {
    // Per type: the list was merged, or there was nothing to download. Only then may the
    // last-synchronised time of that type advance.
    bool privateUpToDate = false;
    bool publicUpToDate = false;
    // Per type: the list arrived but the database refused to store it.
    bool privateNotStored = false;
    bool publicNotStored = false;
    // The database's message for the first refused write (or refused upload check).
    std::string storeError;
    // Why the first list request that failed did (LastTransferError), when the transport knows.
    std::string downloadError;
    int uploaded = 0;        // rows the server accepted and that are now marked as uploaded
    int uploadFailures = 0;  // rows it refused, that could not be sent, or that were held back
    // Uploading was held back or stopped because the database did not take writes.
    bool uploadsNotStored = false;
    // Images downloaded whose checksum did not match the answer's: not stored, tried again next run.
    int imagesNotMatching = 0;
};

// Everything a run uses.
struct SyncJob {
    const ServerSession& session;
    FaqRepository& repository;
    ServerEdits& edits;
    const AnswerImages* images = nullptr;
    SyncOptions options;
    SyncProgress progress;
};

// One run: clear (when asked), download and merge public then private changes, upload local-only
// rows (private ones, or every one for an administrator), fetch missing images, reload the tree.
SyncResult SyncKnowledgeBase(const SyncJob& job);

// The synchronisation thread's body, while the UI thread waits in the synchronisation window's
// modal loop: holds `uiTasks` (the work other threads handed the UI thread, which writes the
// knowledge base too) for the whole run, runs `job`, stores the result, releases `uiTasks` and posts
// kWmSyncDone to `window`.
void SyncWorker(const SyncJob& job, SyncResult& result, platform::NativeWnd window, platform::UiMailbox& uiTasks);

// On completion: each type's last-synchronised time takes the server change time reported at login,
// but only for a type that is up to date after the run.
void AdvanceSyncTimes(const SyncResult& result, const LoginState& login, std::wstring& lastPrivateSync,
                      std::wstring& lastPublicSync);

}  // namespace net
