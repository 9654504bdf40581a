// The single-request window: one plain POST or one file upload runs on a worker thread while the
// window shows a progress bar (upload) or a loading indicator; the opener reads the reply after
// the window has closed.
#pragma once

#include "net/HttpTransport.h"
#include "platform/Types.h"
#include "uikit/SkinWindow.h"

#include <filesystem>
#include <string>
#include <thread>

namespace uikit {
class Control;
class Progress;
}  // namespace uikit

// Fill address, parameters and (for an upload) the file, then Run: the window ends with 1 once the
// request is done, whatever came of it. An empty reply means the request failed; judging the reply
// is the opener's business. The window needs nothing of the application context.
class SyncHttpWnd : public uikit::SkinWindow {
public:
    SyncHttpWnd() = default;
    // Waits for a worker still running.
    ~SyncHttpWnd() override;

    // The request URL, UTF-8.
    void SetAddress(std::string url) { m_address = std::move(url); }
    // The request's fields (UTF-8 values as the server expects them), filled by the opener.
    net::FieldMap& Parameters() { return m_parameters; }
    // An upload: the form field of the file part (for images "image") and the local file. Without
    // them the request is a plain POST of the parameters.
    void SetFile(std::string fieldName, std::filesystem::path path);
    bool IsUpload() const { return !m_fileField.empty() || !m_filePath.empty(); }

    // The reply body; empty when the request failed. Read it after the window has closed.
    const std::string& Reply() const { return m_reply; }

    // Creates the window over `owner` (empty title, the dialog styles), centres it and runs it
    // modally: 1 once the request is done, 0 when the window could not be created (the request did
    // not go out and the reply is empty).
    int Run(platform::NativeWnd owner);

protected:
    std::wstring GetWindowClassName() const override { return L"SyncHttpWnd"; }
    std::wstring GetSkinFile() const override { return L"SyncHttpWnd.xml"; }
    void InitWindow() override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override;
    // There is no cancel: Escape does nothing, the window ends when the request does.
    bool ResponseDefaultKeyEvent(int key) override;

private:
    void ShowTransfer(int downloadPercent, int uploadPercent);
    void Finish();

    std::string m_address;
    net::FieldMap m_parameters;
    std::string m_fileField;
    std::filesystem::path m_filePath;
    // Written by the worker before it posts its completion, read on the UI thread after the join.
    std::string m_reply;
    uikit::Progress* m_progress = nullptr;
    uikit::Control* m_loading = nullptr;
    bool m_finished = false;
    std::thread m_worker;
};
