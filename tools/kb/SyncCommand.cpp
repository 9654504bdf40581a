// quorvin-kb sync: logs in and synchronises a knowledge-base file with the server, as the program
// does after its login window, with the file's folder playing the program directory.
#include "KbCommand.h"

#include "app/AppContext.h"
#include "app/ClientIdentity.h"
#include "app/Settings.h"
#include "net/AnswerImages.h"
#include "net/HttpTransport.h"
#include "net/KnowledgeSync.h"
#include "net/LoginProtocol.h"
#include "net/RequestQueue.h"
#include "net/ServerApi.h"
#include "net/ServerEdits.h"
#include "store/FaqRepository.h"
#include "store/Migration.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "text/Encoding.h"

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// An enumerator not listed in the switch falls through to "nothing to do", the same as None.
const char* DecisionName(net::LoginDecision decision) {
    switch (decision) {
    case net::LoginDecision::FirstUpload: return "first upload";
    case net::LoginDecision::Sync: return "synchronisation";
    case net::LoginDecision::None: break;
    }
    return "nothing to do";
}

// The file's folder, ending in the separator, as the program directory.
std::wstring FolderOf(const std::string& dbPath) {
    // The error_code overload keeps a failure of absolute() from throwing; the path is then used
    // as given.
    std::error_code error;
    fs::path absolute = fs::absolute(fs::u8path(dbPath), error);
    if (error) {
        absolute = fs::u8path(dbPath);
    }
    // The separator is appended only when it is missing, so "/home/u/kb/faq.db" yields
    // "/home/u/kb/".
    std::string folder = absolute.parent_path().u8string();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return FromUtf8(folder);
}

// upToDate takes precedence; notStored separates a file that refused the write from a download
// that failed.
const char* DownloadState(bool upToDate, bool notStored) {
    return upToDate ? "up to date" : notStored ? "not stored" : "download failed";
}

// Sends what the run queued (deletes of rows the server dropped) at once, in order.
void SendQueued(net::RequestQueue& queue) {
    // Take returns null once the queue is empty, which ends the loop; the replies to these posts
    // are not examined.
    while (std::unique_ptr<net::RequestTask> task = queue.Take()) {
        net::PostFields(task->url, task->fields);
    }
}

}  // namespace

// Validates the options, opens and loads the file, logs in, saves the login settings, then
// optionally synchronises. Exit 0 means everything was downloaded, stored and uploaded; exit 1
// reports the first problem found.
int SyncCommand(const KbInvocation& call) {
    const std::string user = call.Value("--user");
    const std::string password = call.Value("--password");
    const std::string firstUpload = call.Value("--first-upload", "private");
    // Options are checked before the file or the settings are touched, so a usage error changes
    // nothing.
    if (user.empty() || password.empty()) {
        return call.UsageFail("sync needs --user USER@COMPANY and --password P");
    }
    if (firstUpload != "private" && firstUpload != "public") {
        return call.UsageFail("--first-upload takes private or public");
    }

    CAppContext app;
    // Set first, because the calls below take `app` with its program directory.
    app.m_programDir = FolderOf(call.DbPath());
    ReadClientFile(app);
    app.m_version = ProgramVersion();
    app.m_machineId = MachineId();
    LoadSettings(app);
    try {
        app.m_database = std::make_unique<sqlw::SQLiteDatabase>(call.DbPath());
        MigrateFaqTable(*app.m_database);
    } catch (const sqlw::SQLiteException& error) {
        return call.Fail("cannot open " + call.DbPath() + ": " + error.Message());
    }

    FaqRepository& repository = app.m_repository;
    repository.SetDatabase(app.m_database.get());
    // Rows that could not be read would neither be uploaded nor kept apart from what the server
    // sends: a damaged file is not synchronised (nor is anybody logged in).
    if (!repository.LoadKnowledgeBase()) {
        // A damaged file stops the run before any network request, so nobody is logged in.
        return call.Fail(call.DbPath() + " is damaged and could not be read in full (" + repository.LoadError() +
                         "): nothing was synchronised");
    }

    net::ServerSession session(app.m_login, {app.m_version, app.m_machineId, app.m_clientId});
    session.SetStoredPassword(app.m_password);
    net::AnswerImages images(session, fs::path(app.ProgramFile(L"")));
    net::RequestQueue queue;
    net::ServerEdits edits(session, repository, &images, &queue);
    // The repository reports server-side deletes to `edits`, which can put requests on `queue`;
    // they are sent only after the sync.
    repository.SetServerDeleteSink(&edits);

    // The same request as the login window's, waited for here instead of answered by a message.
    const std::wstring name = net::ApplyAdminRule(FromUtf8(user));
    const std::string url = net::LoginUrl(session, name, FromUtf8(password), 0);
    const std::string body = net::PostFields(url, {});
    // An empty body counts as no reply; LastTransferError adds the transfer's reason when it has
    // one.
    if (body.empty()) {
        const std::string why = net::LastTransferError();
        return call.Fail("no reply from the server at " + ToUtf8(session.ServerBase()) +
                         (why.empty() ? " (not reachable, or it answered with an error)" : " (" + why + ")"));
    }
    const net::LoginReply reply = net::ParseLoginReply(net::LoginReplyText(body), session.ServerBase());
    // The reply is applied to the login state before it is checked, so a refusal is also recorded
    // there.
    net::ApplyLoginReply(reply, app.m_login);
    if (reply.login != 1) {
        return call.Fail("login refused" + (reply.errinfo.empty() ? std::string() : ": " + ToUtf8(reply.errinfo)));
    }

    // --remember: as the login window with its remember-password box ticked.
    const bool remember = app.m_savePassword || call.HasFlag("--remember");
    // `saved` is updated by CompleteLogin, copied back into `app`, and written by SaveSettings
    // before any sync, so a failed sync still keeps the login and the stored password.
    net::SavedLogin saved{app.m_password, app.m_savePassword, app.m_autoLogin, app.m_privateUpdateDate,
                          app.m_publicUpdateDate};
    const net::LoginForm form{name, FromUtf8(password), remember, app.m_autoLogin};
    const net::LoginDecision decision = net::CompleteLogin(form, app.m_login, saved, session, repository);
    app.m_password = saved.storedPassword;
    app.m_savePassword = saved.savePassword;
    app.m_privateUpdateDate = saved.lastPrivateSync;
    app.m_publicUpdateDate = saved.lastPublicSync;
    SaveSettings(app);
    call.out << "logged in as " << ToUtf8(name) << (app.m_login.admin ? " (administrator)" : "") << ": "
             << DecisionName(decision) << '\n';

    const bool force = call.HasFlag("--force");
    const bool clear = call.HasFlag("--clear");
    // When there is nothing to do, only --force or --clear makes the run synchronise.
    if (decision == net::LoginDecision::None && !force && !clear) {
        return kExitOk;
    }
    if (decision == net::LoginDecision::FirstUpload && firstUpload == "public") {
        // As the first-upload window does when the agent chooses public categories.
        repository.ExecuteCounting("update T_Cate_Info set CateType = 1 where CateType=2 and ServerId <=0");
        repository.ExecuteCounting("update T_Faq_Info set FaqType = 1 where FaqType=2 and ServerId <=0");
        // Reloads so the in-memory tree matches the rewritten rows before the sync reads it.
        repository.LoadKnowledgeBase();
    }

    int maximum = 0;
    int done = 0;
    net::SyncJob job{session, repository, edits, &images, {clear, force}, {}};
    job.progress.setMaximum = [&](int steps) { maximum = steps; };
    // setMaximum is expected before the first step, giving lines such as "step 3/10"; without it
    // the total shows as 0.
    job.progress.step = [&] { call.out << "step " << ++done << "/" << maximum << '\n'; };
    const net::SyncResult result = net::SyncKnowledgeBase(job);
    // Queued deletes are sent after the sync but before the sync times advance.
    SendQueued(queue);

    // The sync times advance from the result and are saved again, even when the failure checks
    // below then return 1.
    net::AdvanceSyncTimes(result, app.m_login, app.m_privateUpdateDate, app.m_publicUpdateDate);
    SaveSettings(app);
    call.out << "private: " << DownloadState(result.privateUpToDate, result.privateNotStored)
             << ", public: " << DownloadState(result.publicUpToDate, result.publicNotStored)
             << ", uploaded: " << result.uploaded << ", not uploaded: " << result.uploadFailures
             << ", categories: " << repository.Categories().size() << ", answers: " << repository.Answers().size()
             << '\n';
    if (result.imagesNotMatching > 0) {
        call.out << result.imagesNotMatching
                 << " images did not match their checksum and were not stored; the next sync fetches them again\n";
    }
    // Failures are checked in this order (storing, then downloading, then uploading), and only the
    // first one found is reported.
    if (result.privateNotStored || result.publicNotStored || result.uploadsNotStored) {
        return call.Fail(call.DbPath() + " did not take the changes (" + result.storeError +
                         "): nothing downloaded was kept and nothing was marked as uploaded; run sync again "
                         "once the file can be written");
    }
    if (!result.privateUpToDate || !result.publicUpToDate) {
        const std::string why = result.downloadError.empty() ? std::string() : ": " + result.downloadError;
        return call.Fail("the download failed (no usable reply from " + ToUtf8(session.ServerBase()) + why +
                         "); run sync again");
    }
    if (result.uploadFailures > 0) {
        return call.Fail(std::to_string(result.uploadFailures) + " rows were not uploaded; run sync again");
    }
    return kExitOk;
}
