// The blocking HTTP carriers over libcurl, with one DNS cache shared by every request.
#include "net/HttpTransport.h"

#include "platform/Message.h"

#include <curl/curl.h>

#include <cctype>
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

std::mutex g_limitsLock;
TransferLimits g_limits;
thread_local std::string t_lastError;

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

// Scheme, host and port of a URL, lower-cased where case does not matter; empty when unreadable.
std::string Origin(const char* url) {
    CURLU* parsed = curl_url();
    std::string origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : origin) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return origin;
}

// An easy handle cleaned up on every path out of a request, with what its callbacks need.
struct EasyHandle {
    CURL* curl = curl_easy_init();
    std::string origin;  // where the request was addressed; redirects may not leave it
    long long maxBytes = 0;
    long long received = 0;
    std::string failure;
    ~EasyHandle() {
        if (curl) {
            curl_easy_cleanup(curl);
        }
    }
};

// Runs before each request goes out, the first and every redirected one: nothing is sent to
// another scheme, host or port, since every request carries the agent's credentials.
int CheckDestination(void* handle, char*, char*, int, int) {
    EasyHandle& easy = *static_cast<EasyHandle*>(handle);
    char* url = nullptr;
    if (curl_easy_getinfo(easy.curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url ||
        Origin(url) != easy.origin) {
        easy.failure = "redirect to another server refused" + (url ? ": " + std::string(url) : std::string());
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Counts what arrives against the reply limit; false once it is exceeded.
bool Admit(EasyHandle& easy, size_t bytes) {
    easy.received += static_cast<long long>(bytes);
    if (easy.received > easy.maxBytes) {
        easy.failure = "reply larger than " + std::to_string(easy.maxBytes / (1024 * 1024)) + " MiB refused";
        return false;
    }
    return true;
}

// The options every request sets, in order; false at the first one that fails.
bool CommonSetup(EasyHandle& easy, const std::string& url) {
    CURL* curl = easy.curl;
    CURLSH* share = SharedDnsCache();
    const TransferLimits limits = CurrentTransferLimits();
    easy.origin = Origin(url.c_str());
    easy.maxBytes = limits.maxReplyBytes;
    return share && !easy.origin.empty() && curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SHARE, share) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_DNS_CACHE_TIMEOUT, kDnsCacheSeconds) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, CheckDestination) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_PREREQDATA, &easy) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.stallBytesPerSecond) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes)) ==
               CURLE_OK;
}

// Records why a finished transfer failed for LastTransferError; true when it succeeded.
bool Finish(EasyHandle& easy, CURLcode result, long status) {
    if (result == CURLE_OK && status == 200) {
        t_lastError.clear();
        return true;
    }
    if (!easy.failure.empty()) {
        t_lastError = easy.failure;
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        t_lastError = "the server stopped sending";
    } else if (result == CURLE_FILESIZE_EXCEEDED) {
        t_lastError = "reply larger than " + std::to_string(easy.maxBytes / (1024 * 1024)) + " MiB refused";
    } else if (result != CURLE_OK) {
        t_lastError = curl_easy_strerror(result);
    } else {
        t_lastError = "status " + std::to_string(status);
    }
    return false;
}

struct ReplyTarget {
    EasyHandle& easy;
    std::string& reply;
};

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
    ReplyTarget& to = *static_cast<ReplyTarget*>(target);
    if (!Admit(to.easy, size * count)) {
        return 0;
    }
    // A reply that announces its length is kept in one block of that size, instead of a string
    // that doubles as it grows (up to three times the reply while the last doubling copies it).
    curl_off_t announced = -1;
    if (to.reply.empty() &&
        curl_easy_getinfo(to.easy.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced > 0 && announced <= to.easy.maxBytes) {
        to.reply.reserve(static_cast<size_t>(announced));
    }
    to.reply.append(data, size * count);
    return size * count;
}

struct FileTarget {
    EasyHandle& easy;
    FILE* stream;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
    FileTarget& to = *static_cast<FileTarget*>(target);
    if (!Admit(to.easy, size * count)) {
        return 0;
    }
    return std::fwrite(data, size, count, to.stream) * size;
}

int ReportProgress(void* window, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    PostTransferProgress(reinterpret_cast<platform::NativeWnd>(window), dlNow, dlTotal, ulNow, ulTotal);
    return 0;
}

// Collects the body, performs and applies the reply rule: a 200 response not aborted by a callback.
std::string PerformForReply(EasyHandle& easy) {
    std::string reply;
    ReplyTarget target{easy, reply};
    if (curl_easy_setopt(easy.curl, CURLOPT_WRITEFUNCTION, AppendToString) != CURLE_OK ||
        curl_easy_setopt(easy.curl, CURLOPT_WRITEDATA, &target) != CURLE_OK) {
        return {};
    }
    const CURLcode result = curl_easy_perform(easy.curl);
    long status = 0;
    curl_easy_getinfo(easy.curl, CURLINFO_RESPONSE_CODE, &status);
    // Anything cut short (stalled, too large, redirected away) is a failure, whatever the status.
    if (!Finish(easy, result, status)) {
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

void SetTransferLimits(const TransferLimits& limits) {
    std::lock_guard<std::mutex> guard(g_limitsLock);
    g_limits = limits;
}

TransferLimits CurrentTransferLimits() {
    std::lock_guard<std::mutex> guard(g_limitsLock);
    return g_limits;
}

std::string LastTransferError() { return t_lastError; }

std::string PostFields(const std::string& url, const FieldMap& fields) {
    t_lastError.clear();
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
    if (!CommonSetup(handle, url)) {
        return {};
    }
    if (!body.empty() && (curl_easy_setopt(handle.curl, CURLOPT_POST, 1L) != CURLE_OK ||
                          curl_easy_setopt(handle.curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())) !=
                              CURLE_OK ||
                          curl_easy_setopt(handle.curl, CURLOPT_POSTFIELDS, body.c_str()) != CURLE_OK)) {
        return {};
    }
    return PerformForReply(handle);
}

std::string UploadFileForm(const std::string& url, const FieldMap& fields, const std::string& fileFieldName,
                           const std::string& filePath, platform::NativeWnd progressWindow) {
    t_lastError.clear();
    EasyHandle handle;
    if (!handle.curl || !CommonSetup(handle, url)) {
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
    return PerformForReply(handle);
}

bool DownloadToFile(const std::string& url, const std::string& localPath) {
    t_lastError.clear();
    EasyHandle handle;
    if (!handle.curl || !CommonSetup(handle, url) ||
        curl_easy_setopt(handle.curl, CURLOPT_WRITEFUNCTION, WriteToFile) != CURLE_OK) {
        return false;
    }
    FILE* stream = std::fopen(localPath.c_str(), "wb");
    if (!stream) {
        return false;
    }
    FileTarget target{handle, stream};
    CURLcode result = curl_easy_setopt(handle.curl, CURLOPT_WRITEDATA, &target);
    if (result == CURLE_OK) {
        result = curl_easy_perform(handle.curl);
    }
    long status = 0;
    curl_easy_getinfo(handle.curl, CURLINFO_RESPONSE_CODE, &status);
    const bool closed = std::fclose(stream) == 0;
    return Finish(handle, result, status) && closed;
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
