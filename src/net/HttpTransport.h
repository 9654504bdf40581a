// The blocking HTTP carriers over libcurl: form POST or GET, multipart upload, download to a file.
#pragma once

#include "platform/MessageIds.h"
#include "platform/Types.h"

#include <map>
#include <string>
#include <string_view>

namespace net {

// Name/value fields of a POST request, in byte-wise name order (the order they go on the wire).
using FieldMap = std::map<std::string, std::string>;

// Posted to a progress window during an upload: wParam = download percent, lParam = upload percent.
using platform::kWmUploadProgress;

// The user agent every request sends.
extern const char* const kUserAgent;

// The HTTP library's process-wide state: global initialisation and the DNS cache shared by every
// request. The application context owns one for the whole run; a request made while none exists
// creates the shared cache itself.
class HttpLibrary {
public:
    HttpLibrary();
    ~HttpLibrary();
    HttpLibrary(const HttpLibrary&) = delete;
    HttpLibrary& operator=(const HttpLibrary&) = delete;
};

// Limits every request lives by: a server that stops sending, sends without end, or sends the
// agent's credentials elsewhere cannot hold or harm the client.
struct TransferLimits {
    long connectSeconds = 30;
    // A transfer slower than this many bytes a second for `stallSeconds` is given up; a slow but
    // moving one completes.
    long stallBytesPerSecond = 1;
    long stallSeconds = 60;
    // The largest reply kept in memory; a 100,000-answer knowledge base lists in well under half.
    long long maxReplyBytes = 128LL * 1024 * 1024;
};

// The limits in force for requests started from now on (tests shorten them).
void SetTransferLimits(const TransferLimits& limits);
TransferLimits CurrentTransferLimits();

// Why the last request made on this thread failed, in a few words; empty after a success or when
// the server simply answered with an error status.
std::string LastTransferError();

// URL-encoded fields as a POST body, or a plain GET of the URL when `fields` is empty. Redirects are
// followed only to the same scheme, host and port. The body of a
// 200 reply; empty on any failure (transport error, other status, aborted transfer).
std::string PostFields(const std::string& url, const FieldMap& fields);

// multipart/form-data POST of the fields plus one file part. With a progress window, transfer
// progress is posted to it as kWmUploadProgress. Reply rule as PostFields.
std::string UploadFileForm(const std::string& url, const FieldMap& fields, const std::string& fileFieldName,
                           const std::string& filePath, platform::NativeWnd progressWindow = platform::kNoWindow);

// GET whose body is written to `localPath` (created or truncated). True only when the transfer
// completed with status 200 and every byte was written; a failed transfer must never be mistaken
// for the file it was meant to fetch.
bool DownloadToFile(const std::string& url, const std::string& localPath);

// Form-style encoding: letters and digits unchanged, space as "+", every other byte as "%XX".
std::string UrlEncodeForm(std::string_view bytes);

// Integer percentage of now/total; 0 when the total is not positive.
int ProgressPercent(long long now, long long total);
// What the transfer progress callback does: posts the two percentages to the window.
void PostTransferProgress(platform::NativeWnd window, long long downloadNow, long long downloadTotal,
                          long long uploadNow, long long uploadTotal);

}  // namespace net
