// The application context: the one object holding the program's shared state for the whole run.
#pragma once

#include "chat/ChatTracking.h"
#include "net/AnswerImages.h"
#include "net/HttpTransport.h"
#include "net/RequestQueue.h"
#include "net/ServerApi.h"
#include "net/ServerEdits.h"
#include "net/UpdateCheck.h"
#include "platform/Types.h"
#include "platform/UiMailbox.h"
#include "store/FaqRepository.h"
#include "store/LoginState.h"
#include "store/SQLiteDatabase.h"

#include <filesystem>
#include <memory>
#include <string>

class CAppContext {
public:
    CAppContext();
    // Stops the worker (waiting for it only when one was started), drops queued requests unsent,
    // then closes the database.
    ~CAppContext();
    CAppContext(const CAppContext&) = delete;
    CAppContext& operator=(const CAppContext&) = delete;

    // Derives the user id and company id from the login's user name: text before and after the
    // first "@" (no "@": the whole name is the user id). An empty user name changes nothing.
    void SplitLoginName();
    std::wstring CurrentUserId() const { return m_login.CurrentUserId(); }
    std::wstring CurrentCompanyId() const { return m_login.CurrentCompanyId(); }

    // Queues a fire-and-forget request for the request worker (dropped once shutdown began).
    void AppendRequest(std::unique_ptr<net::RequestTask> task) { m_requests.Append(std::move(task)); }

    // Sets up the server session, the answer images, the server edits and starts the request
    // worker; run once the database is open and the identity known.
    void StartRequestWorker();
    bool RequestWorkerStarted() const { return m_requestWorker && m_requestWorker->Started(); }

    // The file `name` in the program directory, as a path the standard streams open whatever
    // characters the directory holds.
    std::filesystem::path ProgramFile(const std::wstring& name) const;

    // Program directory, ending in the path separator; every data file is resolved against it.
    std::wstring m_programDir;

    // Chat-window tracking (current target, registry, pending deliveries, the program's own docked
    // windows, the delivery-idle flag) and a free text. Declared first so that it is freed last.
    chat::ChatTracking m_chat;
    std::wstring m_chatText;

    // The HTTP library's process-wide state: set up before anything can send, torn down after the
    // knowledge base is freed.
    net::HttpLibrary m_http;

    // The knowledge-base database; null when faq.db could not be opened.
    std::unique_ptr<sqlw::SQLiteDatabase> m_database;

    // Settings kept in conf.dat.
    bool m_autoReply = true;
    bool m_firstRun = true;
    bool m_layoutLeft = true;
    bool m_sendCtrl = false;
    bool m_sorbBottom = true;
    bool m_sorbRight = true;
    bool m_faqAttachRight = true;
    bool m_showTree = true;
    bool m_stopAutoAnswer = false;
    bool m_defaultQq = true;
    int m_tagHeight = 120;
    std::wstring m_privateUpdateDate;
    std::wstring m_publicUpdateDate;
    // Saved login; the user name itself is m_login.userName. The password is in the stored
    // (enciphered, hexadecimal) form.
    std::wstring m_password;
    bool m_autoLogin = false;
    bool m_savePassword = false;

    // Login state, handed by reference to the layers below.
    LoginState m_login;
    // The knowledge base in memory, kept in step with m_database. Declared after the database and
    // the login state it reads, so that it is freed before them.
    FaqRepository m_repository{m_login};

    // Server communication: the session (account and identity of every request), the answer image
    // cache, the edits mirrored to the server, and the queue the request worker drains. All but the
    // session and the queue exist once StartRequestWorker ran.
    net::ServerSession m_session{m_login, {}};
    net::RequestQueue m_requests;
    // What workers hand to the UI thread (replies that write the knowledge base); opened with the
    // request worker.
    platform::UiMailbox m_uiTasks;
    std::unique_ptr<net::AnswerImages> m_images;
    std::unique_ptr<net::ServerEdits> m_edits;
    std::unique_ptr<net::RequestWorker> m_requestWorker;
    // The update check the main window starts; destroyed (its thread waited for) before the HTTP
    // library goes.
    net::UpdateCheck m_updateCheck;
    // The banner page the update check named, copied here on its message; empty until then.
    net::UpdateBanner m_banner;
    // A sign-up page to open in the browser instead of the built-in sign-up window; no server reply
    // names one yet, so it stays empty unless set.
    std::wstring m_registerPageUrl;
    // True until start-up is about to show the login window.
    bool m_startingUp = true;

    // Identity sent with every server request.
    std::wstring m_version;
    std::wstring m_machineId;
    std::wstring m_clientId;

    // The accessibility module and its ObjectFromLresult entry; null when unavailable.
    void* m_oleaccModule = nullptr;
    void* m_objectFromLresult = nullptr;
};

// The running program's context; null before start-up creates it and after shutdown.
extern CAppContext* g_app;

// Destroys the running program's context and clears g_app; does nothing when it is already null.
void ShutdownAppContext();
