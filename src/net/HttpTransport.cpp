// The blocking HTTP carriers over libcurl, with one DNS cache shared by every request.
#include "net/HttpTransport.h"

#include "platform/Message.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace net {

const char* const kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1; Trident/4.0; SLCC2; .NET CLR 2.0.50727; .NET CLR "
    "3.5.30729; .NET CLR 3.0.30729)";

namespace {

constexpr long kDnsCacheSeconds = 300;

// One lock for whatever the share asks to lock: only the DNS cache is shared, so finer locks buy
// nothing.
std::mutex g_shareLock;
std::mutex g_shareCreation;
CURLSH* g_share = nullptr;
// Owners of the process-wide state; the last one to go tears it down, so a tool that owns one
// beside an application context's does not pull the shared cache from under the other.
int g_libraryOwners = 0;

void LockShare(CURL*, curl_lock_data, curl_lock_access, void*) { g_shareLock.lock(); }
void UnlockShare(CURL*, curl_lock_data, void*) { g_shareLock.unlock(); }

CURLSH* SharedDnsCache() {
    std::lock_guard<std::mutex> guard(g_shareCreation);
    if (g_share) {
        return g_share;
    }
    CURLSH* share = curl_share_init();
    if (!share) {
        return nullptr;
    }
    if (curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShare) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK) {
        curl_share_cleanup(share);
        return nullptr;
    }
    g_share = share;
    return g_share;
}

// An easy handle cleaned up on every path out of a request.
struct EasyHandle {
    CURL* curl = curl_easy_init();
    ~EasyHandle() {
        if (curl) {
            curl_easy_cleanup(curl);
        }
    }
};

// The options every request sets, in order; false at the first one that fails.
bool CommonSetup(CURL* curl, const std::string& url) {
    CURLSH* share = SharedDnsCache();
    return share && curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SHARE, share) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_DNS_CACHE_TIMEOUT, kDnsCacheSeconds) == CURLE_OK;
}

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* stream) {
    return std::fwrite(data, size, count, static_cast<FILE*>(stream)) * size;
}

int ReportProgress(void* window, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    PostTransferProgress(reinterpret_cast<platform::NativeWnd>(window), dlNow, dlTotal, ulNow, ulTotal);
    return 0;
}

// Collects the body, performs and applies the reply rule: a 200 response not aborted by a callback.
std::string PerformForReply(CURL* curl) {
    std::string reply;
    if (curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendToString) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply) != CURLE_OK) {
        return {};
    }
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 || result == CURLE_ABORTED_BY_CALLBACK) {
        return {};
    }
    return reply;
}

}  // namespace

HttpLibrary::HttpLibrary() {
    curl_global_init(CURL_GLOBAL_ALL);
    {
        std::lock_guard<std::mutex> guard(g_shareCreation);
        ++g_libraryOwners;
    }
    SharedDnsCache();
}

HttpLibrary::~HttpLibrary() {
    {
        std::lock_guard<std::mutex> guard(g_shareCreation);
        if (--g_libraryOwners == 0 && g_share) {
            curl_share_cleanup(g_share);
            g_share = nullptr;
        }
    }
    curl_global_cleanup();
}

std::string PostFields(const std::string& url, const FieldMap& fields) {
    EasyHandle handle;
    if (!handle.curl) {
        return {};
    }
    std::string body;
    for (const auto& [name, value] : fields) {
        char* escaped = curl_easy_escape(handle.curl, value.data(), static_cast<int>(value.size()));
        if (!escaped) {
            return {};
        }
        if (!body.empty()) {
            body += '&';
        }
        body += name + "=" + escaped;
        curl_free(escaped);
    }
    if (!CommonSetup(handle.curl, url)) {
        return {};
    }
    if (!body.empty() && (curl_easy_setopt(handle.curl, CURLOPT_POST, 1L) != CURLE_OK ||
                          curl_easy_setopt(handle.curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())) !=
                              CURLE_OK ||
                          curl_easy_setopt(handle.curl, CURLOPT_POSTFIELDS, body.c_str()) != CURLE_OK)) {
        return {};
    }
    return PerformForReply(handle.curl);
}

std::string UploadFileForm(const std::string& url, const FieldMap& fields, const std::string& fileFieldName,
                           const std::string& filePath, platform::NativeWnd progressWindow) {
    EasyHandle handle;
    if (!handle.curl || !CommonSetup(handle.curl, url)) {
        return {};
    }
    // The MIME interface builds the same multipart body as the older form interface, which this
    // libcurl marks deprecated.
    struct Mime {
        curl_mime* mime;
        ~Mime() { curl_mime_free(mime); }
    } form{curl_mime_init(handle.curl)};
    if (!form.mime) {
        return {};
    }
    for (const auto& [name, value] : fields) {
        curl_mimepart* part = curl_mime_addpart(form.mime);
        if (!part || curl_mime_name(part, name.c_str()) != CURLE_OK ||
            curl_mime_data(part, value.data(), value.size()) != CURLE_OK) {
            return {};
        }
    }
    curl_mimepart* file = curl_mime_addpart(form.mime);
    if (!file || curl_mime_name(file, fileFieldName.c_str()) != CURLE_OK ||
        curl_mime_filedata(file, filePath.c_str()) != CURLE_OK ||
        curl_easy_setopt(handle.curl, CURLOPT_MIMEPOST, form.mime) != CURLE_OK) {
        return {};
    }
    if (progressWindow != platform::kNoWindow &&
        (curl_easy_setopt(handle.curl, CURLOPT_NOPROGRESS, 0L) != CURLE_OK ||
         curl_easy_setopt(handle.curl, CURLOPT_XFERINFOFUNCTION, ReportProgress) != CURLE_OK ||
         curl_easy_setopt(handle.curl, CURLOPT_XFERINFODATA, reinterpret_cast<void*>(progressWindow)) != CURLE_OK)) {
        return {};
    }
    return PerformForReply(handle.curl);
}

bool DownloadToFile(const std::string& url, const std::string& localPath) {
    EasyHandle handle;
    if (!handle.curl || !CommonSetup(handle.curl, url) ||
        curl_easy_setopt(handle.curl, CURLOPT_WRITEFUNCTION, WriteToFile) != CURLE_OK) {
        return false;
    }
    FILE* stream = std::fopen(localPath.c_str(), "wb");
    if (!stream) {
        return false;
    }
    CURLcode result = curl_easy_setopt(handle.curl, CURLOPT_WRITEDATA, stream);
    if (result == CURLE_OK) {
        result = curl_easy_perform(handle.curl);
    }
    long status = 0;
    curl_easy_getinfo(handle.curl, CURLINFO_RESPONSE_CODE, &status);
    const bool closed = std::fclose(stream) == 0;
    return result == CURLE_OK && status == 200 && closed;
}

std::string UrlEncodeForm(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

int ProgressPercent(long long now, long long total) {
    if (total <= 0) {
        return 0;
    }
    return static_cast<int>(now * 100 / total);
}

void PostTransferProgress(platform::NativeWnd window, long long downloadNow, long long downloadTotal,
                          long long uploadNow, long long uploadTotal) {
    platform::PostWindowMessage(window, kWmUploadProgress,
                                static_cast<platform::WParam>(ProgressPercent(downloadNow, downloadTotal)),
                                static_cast<platform::LParam>(ProgressPercent(uploadNow, uploadTotal)));
}

}  // namespace net
