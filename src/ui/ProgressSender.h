// Server requests of the editors sent behind the single-request window, so that the agent sees the
// request going out and the window stays responsive while the server answers.
#pragma once

#include "net/RequestQueue.h"
#include "platform/Types.h"

#include <filesystem>
#include <string>

namespace ui {

// A sender for the server edits (ServerEdits::AddAnswer and the like): each request runs in a
// SyncHttpWnd over `owner`; the reply is empty when the request failed.
net::RequestSender SendThroughProgressWindow(platform::NativeWnd owner);

// Uploads `file` as the form part "image" with `fields` to `url` in a SyncHttpWnd over `owner`;
// the server's reply, empty when the upload failed.
std::string UploadThroughProgressWindow(platform::NativeWnd owner, const std::string& url, const net::FieldMap& fields,
                                        const std::filesystem::path& file);

}  // namespace ui
