// A plain synchronisation dialog: the knowledge base is synchronised on a worker thread while the
// dialog shows its progress, then it closes by itself. Stands in until the full synchronisation
// window with its first-upload choice exists.
#pragma once

#include "net/KnowledgeSync.h"
#include "platform/Types.h"
#include "ui/WindowSeams.h"
#include "uikit/SkinWindow.h"

#include <atomic>
#include <thread>

class CAppContext;

namespace uikit {
class Progress;
}

class CSyncProgressWnd : public uikit::SkinWindow {
public:
    CSyncProgressWnd(CAppContext& app, ui::SyncKind kind);
    ~CSyncProgressWnd() override;

    // The result of the finished run.
    const net::SyncResult& Result() const { return m_result; }

protected:
    std::wstring GetWindowClassName() const override { return L"SyncProgressWnd"; }
    std::wstring GetSkinFile() const override { return L"SyncProgressWnd.xml"; }
    void InitWindow() override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override;
    // The run cannot be stopped half way: Escape does nothing.
    bool ResponseDefaultKeyEvent(int key) override;

private:
    void Finish();

    CAppContext& m_app;
    ui::SyncKind m_kind;
    uikit::Progress* m_progress = nullptr;
    net::SyncResult m_result;
    std::atomic<int> m_maximum{0};
    std::atomic<int> m_done{0};
    std::thread m_worker;
};

// Runs a synchronisation behind CSyncProgressWnd, modal over `owner`; true when every part of it
// went through. Without a database or a server connection nothing runs and the answer is false.
bool RunSyncWithProgress(CAppContext& app, platform::NativeWnd owner, ui::SyncKind kind);
