// The update check and the installer it may bring.
#include "net/UpdateCheck.h"

#include "net/HttpTransport.h"
#include "net/LocalFiles.h"
#include "net/XmlReply.h"
#include "platform/Message.h"
#include "text/Encoding.h"

#include <chrono>
#include <random>
#include <system_error>

namespace net {

namespace fs = std::filesystem;

// Refused, malformed or too-deep replies leave `answered` false and every other field at its
// default. Missing children read as empty text or 0, so `need` is set only by the exact text "1".
UpdateReply ParseUpdateReply(const std::string& body) {
    UpdateReply reply;
    const XmlReply xml(body);
    if (!xml.Root()) {
        return reply;
    }
    reply.answered = true;
    reply.bannerUrl = FromUtf8(xml.ChildText("topweburl"));
    reply.bannerHeight = xml.ChildInt("topwebheight");
    reply.need = xml.ChildText("need") == "1";
    reply.md5 = xml.ChildText("md5");
    reply.url = xml.ChildText("url");
    return reply;
}

// The engine is static and seeded once from the steady clock on the first call. Later calls
// continue the same sequence, and R always lies in 0..99999.
std::string UpdateCheckUrl(const ServerSession& session) {
    static std::minstd_rand draw(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::string query = "?version=" + ToAnsi(session.Identity().version) +
                              "&radom=" + std::to_string(draw() % 100000) + "&" + session.CommonQuery();
    return session.GetUrl(kUpdateCheckPath, query);
}

fs::path InstallerPath(const fs::path& programDir) { return programDir / "data" / "setup.exe"; }

// The early returns come before any temporary file exists. From there `outcome` only moves forward
// as each step succeeds, so a failure leaves the last outcome reached. For example, a good
// download with a wrong digest stays ChecksumMismatch.
InstallerOutcome FetchInstaller(const UpdateReply& reply, const fs::path& programDir) {
    if (!reply.need) {
        return InstallerOutcome::NotOffered;
    }
    if (reply.url.empty()) {
        return InstallerOutcome::DownloadFailed;
    }
    const fs::path temporary = TemporaryDownloadPath("setup");
    InstallerOutcome outcome = InstallerOutcome::DownloadFailed;
    if (DownloadToFile(reply.url, NarrowPath(temporary))) {
        outcome = InstallerOutcome::ChecksumMismatch;
        if (FileDigestMatches(temporary, reply.md5)) {
            const fs::path target = InstallerPath(programDir);
            std::error_code error;
            // The error is ignored here: a directory that could not be made shows up as CopyWhole
            // failing, which gives NotStored.
            fs::create_directories(target.parent_path(), error);
            outcome = CopyWhole(temporary, target) ? InstallerOutcome::Installed : InstallerOutcome::NotStored;
        }
    }
    // A removal failure is ignored so that it cannot change an outcome already decided.
    std::error_code error;
    fs::remove(temporary, error);
    return outcome;
}

UpdateCheck::~UpdateCheck() { Wait(); }

void UpdateCheck::Start(const std::string& url, const fs::path& programDir, platform::NativeWnd window) {
    // The thread is joinable until Wait joins it, so after Wait a new check can be started.
    if (m_thread.joinable()) {
        return;
    }
    // The arguments are captured by value, so the thread never reads the caller's objects. `this`
    // stays valid because the destructor joins first.
    m_thread = std::thread([this, url, programDir, window] { Run(url, programDir, window); });
}

UpdateBanner UpdateCheck::Banner() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_banner;
}

// Before any Start, this returns the initial NotOffered.
InstallerOutcome UpdateCheck::Wait() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    return m_outcome;
}

void UpdateCheck::Run(std::string url, fs::path programDir, platform::NativeWnd window) {
    // The check is posted with no fields; all its parameters travel in the url's query.
    const UpdateReply reply = ParseUpdateReply(PostFields(url, {}));
    if (!reply.answered) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_banner = {reply.bannerUrl, reply.bannerHeight};
    }
    // The message is posted only after the banner is stored under the lock, so a handler calling
    // Banner sees the new values. The installer download then runs without delaying the banner.
    platform::PostWindowMessage(window, platform::kWmBannerArrived, 0, 0);
    const InstallerOutcome outcome = FetchInstaller(reply, programDir);
    std::lock_guard<std::mutex> guard(m_lock);
    m_outcome = outcome;
}

}  // namespace net
