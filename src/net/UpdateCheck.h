// The update check: the program's version goes to the server, which names the banner page and may
// offer a newer installer; an offered installer reaches data/setup.exe only when its MD5 matches.
#pragma once

#include "net/ServerApi.h"
#include "platform/MessageIds.h"
#include "platform/Types.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace net {

// The reply: `root` with the children topweburl, topwebheight, need, md5 and url.
struct UpdateReply {
    bool answered = false;     // the reply was XML with a `root`
    std::wstring bannerUrl;    // topweburl
    int bannerHeight = 0;      // topwebheight (atoi)
    bool need = false;         // need = "1": an installer is offered
    std::string md5;           // its MD5, hexadecimal
    std::string url;           // where to download it
};

// `body` as the server sent it (UTF-8).
UpdateReply ParseUpdateReply(const std::string& body);

// base "/app/update?version=V&radom=R&" common query, in the ANSI code page; R is drawn anew each
// call. Composed on the UI thread, which owns the login state the common query reads.
std::string UpdateCheckUrl(const ServerSession& session);

// The installer beside the program that start-up offers: programDir/data/setup.exe.
std::filesystem::path InstallerPath(const std::filesystem::path& programDir);

enum class InstallerOutcome {
    NotOffered,        // need was not "1"
    Installed,         // downloaded, checksum matched, copied into place
    DownloadFailed,    // no complete download (no url, transfer failed, status other than 200)
    ChecksumMismatch,  // downloaded, but its MD5 is not the reply's md5 (or the reply gave none)
    NotStored,         // verified, but data/setup.exe could not be written
};

// Downloads the offered installer into a temporary file and copies it to InstallerPath only when
// its MD5 is the reply's md5; the temporary file is removed whatever happened. A previous
// data/setup.exe is left as it was unless the new one replaces it whole.
InstallerOutcome FetchInstaller(const UpdateReply& reply, const std::filesystem::path& programDir);

struct UpdateBanner {
    std::wstring url;
    int height = 0;
};

// One update check on its own thread. Start it on the UI thread; the thread asks the server, keeps
// the banner and posts platform::kWmBannerArrived to the window (no message when the server gave no
// usable reply), then fetches an offered installer. The destructor waits for the thread.
class UpdateCheck {
public:
    UpdateCheck() = default;
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // `url` from UpdateCheckUrl. Does nothing while a check runs.
    void Start(const std::string& url, const std::filesystem::path& programDir, platform::NativeWnd window);
    // The banner the server named; read it on platform::kWmBannerArrived.
    UpdateBanner Banner() const;
    // Waits for the thread; what became of the installer (NotOffered when nothing was asked).
    InstallerOutcome Wait();

private:
    void Run(std::string url, std::filesystem::path programDir, platform::NativeWnd window);

    mutable std::mutex m_lock;
    UpdateBanner m_banner;
    InstallerOutcome m_outcome = InstallerOutcome::NotOffered;
    std::thread m_thread;
};

}  // namespace net
