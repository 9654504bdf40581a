// The application context: construction defaults, login-name splitting, the request queue and the
// orderly shutdown of the worker and the database.
#include "app/AppContext.h"

#include "store/SQLiteException.h"
#include "text/Encoding.h"

#include <utility>

CAppContext* g_app = nullptr;

CAppContext::CAppContext() = default;

CAppContext::~CAppContext() {
    // A context whose database never opened has no worker; otherwise the request in flight is
    // waited for and unsent requests are dropped.
    m_requestWorker.reset();
    m_requests.StopAndDrop();
    m_repository.SetServerDeleteSink(nullptr);
    // The repository lets go of the connection before it closes; its tree is freed with it after.
    m_repository.SetDatabase(nullptr);
    if (m_database) {
        try {
            m_database->Close();
        } catch (const sqlw::SQLiteException&) {
            // The program is ending; there is nobody left to tell.
        }
        m_database.reset();
    }
    if (g_app == this)
        g_app = nullptr;
}

void CAppContext::SplitLoginName() {
    const std::wstring& name = m_login.userName;
    if (name.empty())
        return;
    const auto at = name.find(L'@');
    if (at == std::wstring::npos) {
        m_login.userId = name;
        m_login.companyId.clear();
        return;
    }
    m_login.userId = name.substr(0, at);
    m_login.companyId = name.substr(at + 1);
}

std::filesystem::path CAppContext::ProgramFile(const std::wstring& name) const {
#ifdef _WIN32
    return std::filesystem::path(m_programDir + name);
#else
    // Wide paths would be converted through the C locale, which knows no Chinese characters.
    return std::filesystem::u8path(ToUtf8(m_programDir + name));
#endif
}

void CAppContext::StartRequestWorker() {
    if (m_requestWorker)
        return;
    m_session.SetIdentity({m_version, m_machineId, m_clientId});
    m_session.SetStoredPassword(m_password);
    m_images = std::make_unique<net::AnswerImages>(m_session, ProgramFile(L""));
    m_edits = std::make_unique<net::ServerEdits>(m_session, m_repository, m_images.get(), &m_requests);
    m_repository.SetServerDeleteSink(m_edits.get());
    m_uiTasks.Open();
    m_requestWorker = std::make_unique<net::RequestWorker>(m_requests, m_uiTasks);
    m_edits->RegisterHandlers(*m_requestWorker);
    m_requestWorker->Start();
}

void ShutdownAppContext() {
    delete std::exchange(g_app, nullptr);
}
