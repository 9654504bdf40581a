// The plain synchronisation dialog.
#include "ui/CSyncProgressWnd.h"

#include "app/AppContext.h"
#include "app/Settings.h"
#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "platform/Window.h"
#include "ui/BindControl.h"
#include "ui/CMainWnd.h"
#include "uikit/Progress.h"

#include <algorithm>

// m_app is held by reference, so the context must outlive the window and its worker.
CSyncProgressWnd::CSyncProgressWnd(CAppContext& app, ui::SyncKind kind) : m_app(app), m_kind(kind) {}

// The join keeps the worker from writing m_result or touching m_maximum and m_done after the
// window is gone, even when the window ends without Finish.
CSyncProgressWnd::~CSyncProgressWnd() {
    if (m_worker.joinable()) m_worker.join();
}

void CSyncProgressWnd::InitWindow() {
    m_progress = ui::BindControl<uikit::Progress>(*this, GetWindowClassName(), L"progress");
    // The bar counts in percent; HandleCustomMessage scales the counted steps into 0..100.
    if (m_progress) m_progress->SetRange(0, 100);

    net::SyncOptions options;
    // Only ClearAndDownload empties the local knowledge base first; every other kind keeps it.
    options.clearLocal = m_kind == ui::SyncKind::ClearAndDownload;
    const platform::NativeWnd wnd = GetHWND();
    // Progress steps arrive on the worker thread: they are counted there and shown here.
    net::SyncProgress progress{
        [this, wnd](int maximum) {
            // The worker writes the step total here; m_maximum and m_done are atomics because the
            // UI thread reads them when the posted message arrives.
            m_maximum = maximum;
            platform::PostWindowMessage(wnd, platform::kWmUploadProgress, 0, 0);
        },
        [this, wnd] {
            ++m_done;
            platform::PostWindowMessage(wnd, platform::kWmUploadProgress, 0, 0);
        }};
    net::SyncJob job{m_app.m_session, m_app.m_repository, *m_app.m_edits, m_app.m_images.get(), options, progress};
    // The job is copied into the worker; m_result is passed by reference, so it is read only after
    // the join in Finish.
    m_worker = std::thread([job, this, wnd] { net::SyncWorker(job, m_result, wnd, m_app.m_uiTasks); });
}

bool CSyncProgressWnd::ResponseDefaultKeyEvent(int key) { return key == uikit::kKeyEscape; }

platform::LResult CSyncProgressWnd::HandleCustomMessage(platform::MessageId message, platform::WParam, platform::LParam,
                                                        bool& handled) {
    handled = true;
    if (message == platform::kWmUploadProgress) {
        const int maximum = m_maximum;
        // For example, a maximum of 40 with 10 steps done gives 25; extra steps are capped at 100.
        // A maximum of 0 leaves the bar alone and avoids a division by zero.
        if (m_progress && maximum > 0) m_progress->SetValue(std::min(100, m_done * 100 / maximum));
        return 0;
    }
    if (message == net::kWmSyncDone) {
        Finish();
        return 0;
    }
    // Any other message goes on to the base window's handling.
    handled = false;
    return 0;
}

void CSyncProgressWnd::Finish() {
    // The join has to come before m_result is read.
    if (m_worker.joinable()) m_worker.join();
    // The update times are advanced from the result and then saved with the settings.
    net::AdvanceSyncTimes(m_result, m_app.m_login, m_app.m_privateUpdateDate, m_app.m_publicUpdateDate);
    SaveSettings(m_app);
    if (g_mainWnd) g_mainWnd->PostMessage(platform::kWmRebuildTags);
    if (m_progress) m_progress->SetValue(100);
    // The 1 is the ShowModal result that RunSyncWithProgress requires.
    Close(1);
}

bool RunSyncWithProgress(CAppContext& app, platform::NativeWnd owner, ui::SyncKind kind) {
    // Without a database or edits, no window is made and the answer is false.
    if (!app.m_database || !app.m_edits) return false;
    CSyncProgressWnd wnd(app, kind);
    const std::uint32_t style = platform::kWsPopup | platform::kWsVisible | platform::kWsClipSiblings |
                                platform::kWsClipChildren | platform::kWsCaption;
    if (wnd.Create(owner, L"", style, 0) == platform::kNoWindow) return false;
    wnd.CenterWindow();
    if (wnd.ShowModal() != 1) return false;
    const net::SyncResult& result = wnd.Result();
    // True only when both lists are up to date and no row failed to upload.
    return result.privateUpToDate && result.publicUpToDate && result.uploadFailures == 0;
}
