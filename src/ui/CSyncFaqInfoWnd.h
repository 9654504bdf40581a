// The synchronisation window: the whole knowledge base is synchronised with the server on a worker
// thread while the window shows its steps. In first-upload mode it first lists the local categories
// and asks whether they are to become private or public.
#pragma once

#include "net/KnowledgeSync.h"
#include "platform/Types.h"
#include "ui/WindowSeams.h"
#include "uikit/SkinWindow.h"

#include <string>
#include <thread>

class CAppContext;

namespace uikit {
class Button;
class Label;
class List;
class Option;
class Progress;
}  // namespace uikit

class CSyncFaqInfoWnd : public uikit::SkinWindow {
public:
    CSyncFaqInfoWnd(CAppContext& app, bool firstUpload);
    // Waits for a worker still running.
    ~CSyncFaqInfoWnd() override;

    // Before Create: download the lists even when the local rows look up to date.
    void SetForceDownload(bool force) { m_options.force = force; }
    // Before Create: empty the local knowledge base before downloading.
    void SetClearLocal(bool clear) { m_options.clearLocal = clear; }
    // What the finished run achieved (read after the window has closed).
    const net::SyncResult& Result() const { return m_result; }

    // The label every row of "faq_cate_list" holds.
    static constexpr const wchar_t* kCateRowAttributes =
        L"name=\"catevalue\" height=\"30\"  font=\"1\" align=\"center\" endellipsis=\"true\" textcolor=\"#00000000\"";
    static constexpr int kCateRowHeight = 30;

protected:
    std::wstring GetWindowClassName() const override { return L"SyncFaqInfoWnd"; }
    std::wstring GetSkinFile() const override {
        return m_firstUpload ? L"FirstUpload2ServerWnd.xml" : L"SyncFaqInfoWnd.xml";
    }
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override;
    // There is no cancel: Escape does nothing, the window ends when the run does.
    bool ResponseDefaultKeyEvent(int key) override;

private:
    void FillCategoryList();
    void UpdateCateTip();
    void OnUpload();
    void StartWorker();
    void ShowStep(int done, int total);
    void Complete();

    CAppContext& m_app;
    const bool m_firstUpload;
    net::SyncOptions m_options;
    uikit::Progress* m_progress = nullptr;
    uikit::Button* m_uploadBtn = nullptr;
    uikit::Label* m_cateTip = nullptr;
    uikit::Option* m_privateCate = nullptr;
    uikit::Option* m_publicCate = nullptr;
    uikit::List* m_cateList = nullptr;
    // Written by the worker before it posts completion, read on the UI thread after the join.
    net::SyncResult m_result;
    // Touched by the worker only: the steps are carried to the window in the messages it posts.
    int m_stepsTotal = 0;
    int m_stepsDone = 0;
    bool m_finished = false;
    std::thread m_worker;
};

// Runs the synchronisation window modally over `owner` as `kind` asks, then tells the agent what
// went wrong, if anything (a list that did not arrive or could not be stored, rows not uploaded,
// images that did not match their checksum). True when the run went through with nothing to report;
// false also when there is nothing to synchronise with (no database or no server connection).
bool RunSyncWindow(CAppContext& app, platform::NativeWnd owner, ui::SyncKind kind);
