// Requests behind the single-request window.
#include "ui/ProgressSender.h"

#include "ui/SyncHttpWnd.h"

namespace ui {

net::RequestSender SendThroughProgressWindow(platform::NativeWnd owner) {
    // `owner` is captured by value. Each call builds its own window and runs it modally, so
    // requests go out one at a time.
    return [owner](const std::string& url, const net::FieldMap& fields) {
        SyncHttpWnd wnd;
        wnd.SetAddress(url);
        wnd.Parameters() = fields;
        wnd.Run(owner);
        // The reply is read after Run. It is also empty when the window could not be created.
        return wnd.Reply();
    };
}

std::string UploadThroughProgressWindow(platform::NativeWnd owner, const std::string& url, const net::FieldMap& fields,
                                        const std::filesystem::path& file) {
    SyncHttpWnd wnd;
    wnd.SetAddress(url);
    wnd.Parameters() = fields;
    // The file part is always named "image".
    wnd.SetFile("image", file);
    wnd.Run(owner);
    return wnd.Reply();
}

}  // namespace ui
