// The application context: construction defaults, login-name splitting, the request queue and the
// orderly shutdown of the worker and the database.
#include "app/AppContext.h"

#include "store/SQLiteException.h"
#include "text/Encoding.h"

#include <utility>

CAppContext* g_app = nullptr;

CAppContext::CAppContext() = default;

CAppContext::~CAppContext() {
    m_stop = true;
    // A context whose database never opened has no worker, and nothing would signal the event.
    if (m_worker.joinable()) {
        m_workerExited.Wait();
        m_worker.join();
    }
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        m_requests.clear();
    }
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

void CAppContext::AppendRequest(std::unique_ptr<RequestTask> task) {
    if (!task)
        return;
    std::lock_guard<std::mutex> lock(m_requestLock);
    m_requests.push_back(std::move(task));
}

std::unique_ptr<RequestTask> CAppContext::TakeRequest() {
    std::lock_guard<std::mutex> lock(m_requestLock);
    if (m_requests.empty())
        return nullptr;
    auto task = std::move(m_requests.front());
    m_requests.erase(m_requests.begin());
    return task;
}

bool CAppContext::StartWorker(std::function<void(CAppContext&)> body) {
    if (m_worker.joinable() || !body)
        return false;
    m_stop = false;
    m_worker = std::thread([this, body = std::move(body)] {
        body(*this);
        m_workerExited.Set();
    });
    return true;
}

void ShutdownAppContext() {
    delete std::exchange(g_app, nullptr);
}
