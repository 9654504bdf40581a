// The single-request window.
#include "ui/SyncHttpWnd.h"

#include "net/LocalFiles.h"
#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "platform/Window.h"
#include "ui/BindControl.h"
#include "ui/models/SyncWindows.h"
#include "uikit/Event.h"
#include "uikit/Progress.h"

#include <stdexcept>

namespace {

// kWsSysMenu gives the window a close box; HandleCustomMessage holds that close back until the
// request has finished.
constexpr std::uint32_t kDialogStyle = platform::kWsPopup | platform::kWsVisible | platform::kWsClipSiblings |
                                       platform::kWsClipChildren | platform::kWsCaption | platform::kWsSysMenu;

}  // namespace

SyncHttpWnd::~SyncHttpWnd() {
    // The join keeps the worker from writing m_reply into a destroyed window.
    if (m_worker.joinable()) m_worker.join();
}

void SyncHttpWnd::SetFile(std::string fieldName, std::filesystem::path path) {
    m_fileField = std::move(fieldName);
    m_filePath = std::move(path);
}

int SyncHttpWnd::Run(platform::NativeWnd owner) {
    // When no window is created, the worker never starts and the reply stays empty.
    if (Create(owner, L"", kDialogStyle, 0) == platform::kNoWindow) return 0;
    CenterWindow();
    return ShowModal();
}

void SyncHttpWnd::InitWindow() {
    m_progress = ui::BindControl<uikit::Progress>(*this, GetWindowClassName(), L"progress");
    m_loading = ui::BindControl<uikit::Control>(*this, GetWindowClassName(), L"loading");
    if (m_progress) {
        m_progress->SetRange(0, 100);
        m_progress->SetValue(0);
    }
    // An upload starts on its bar, a plain request on the loading indicator.
    if (m_progress) m_progress->SetVisible(IsUpload());
    // The loading indicator is shown exactly when the bar is hidden.
    if (m_loading) m_loading->SetVisible(!IsUpload());

    const platform::NativeWnd wnd = GetHWND();
    const bool upload = IsUpload();
    // The worker gets copies of the request's data, so its only member access is the write to
    // m_reply.
    const std::string fileField = m_fileField;
    // The upload takes the path as a narrow string.
    const std::string filePath = net::NarrowPath(m_filePath);
    // The worker reports only by posting to the window: transfer progress (through the upload's
    // progress callback) and, last, its completion.
    m_worker = std::thread([this, wnd, upload, fileField, filePath, address = m_address, fields = m_parameters] {
        // Only the upload receives `wnd`, so that it can post progress; a plain POST reports
        // nothing until it is done.
        m_reply = upload ? net::UploadFileForm(address, fields, fileField, filePath, wnd)
                         : net::PostFields(address, fields);
        // The completion is posted after m_reply is written, so Finish reads it after the join.
        platform::PostWindowMessage(wnd, platform::kWmSyncDone, 0, 0);
    });
}

bool SyncHttpWnd::ResponseDefaultKeyEvent(int key) { return key == uikit::kKeyEscape; }

platform::LResult SyncHttpWnd::HandleCustomMessage(platform::MessageId message, platform::WParam wParam,
                                                   platform::LParam lParam, bool& handled) {
    handled = true;
    // Nor does the system's close: the window ends when the request does.
    if (message == platform::kWmClose && !m_finished) return 0;
    try {
        if (message == platform::kWmUploadProgress) {
            // wParam carries the download percent and lParam the upload percent.
            ShowTransfer(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        }
        if (message == platform::kWmSyncDone) {
            Finish();
            return 0;
        }
    } catch (const std::exception& error) {
        // The error is rethrown as a runtime_error, with the handler's name put before the
        // original text.
        throw std::runtime_error(std::string("SyncHttpWnd::HandleMessage: ") + error.what());
    }
    // Any other message goes on to the base window's handling.
    handled = false;
    return 0;
}

void SyncHttpWnd::ShowTransfer(int downloadPercent, int uploadPercent) {
    // ViewOfTransfer chooses the bar value and which indicator shows; the loading indicator always
    // takes the opposite of the bar.
    const ui::TransferView view = ui::ViewOfTransfer(IsUpload(), downloadPercent, uploadPercent);
    if (m_progress) {
        m_progress->SetValue(view.value);
        m_progress->SetVisible(view.progressVisible);
    }
    if (m_loading) m_loading->SetVisible(!view.progressVisible);
}

void SyncHttpWnd::Finish() {
    // The join ensures that m_reply is complete before the opener can read it.
    if (m_worker.joinable()) m_worker.join();
    // This flag must be set before Close, since HandleCustomMessage swallows kWmClose while it is
    // false.
    m_finished = true;
    // The 1 becomes Run's result.
    Close(1);
}
