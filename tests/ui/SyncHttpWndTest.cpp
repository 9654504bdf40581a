// The single-request window against the reference server on loopback: an image upload with its
// progress, a plain request, and requests that fail.
#include "UiWorld.h"

#include "net/LocalFiles.h"
#include "net/ServerApi.h"
#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "support/UiDriver.h"
#include "text/Md5.h"
#include "ui/SyncHttpWnd.h"
#include "ui/models/SyncWindows.h"
#include "uikit/Event.h"
#include "uikit/Progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using qvtest::ReferenceServer;
using qvtest::UiDriver;

// The session of an agent the server knows, as a login leaves it.
void SignIn(CAppContext& app, const qvtest::ReferenceAccount& account) {
    // Fills the context's login state straight from a reference account instead of running a
    // login: each field is converted from UTF-8, and the password is kept only in the form
    // net::StorePassword returns.
    app.m_login.loggedIn = true;
    app.m_login.userName = FromUtf8(account.Login());
    app.m_login.userId = FromUtf8(account.user);
    app.m_login.companyId = FromUtf8(account.company);
    app.m_session.SetStoredPassword(net::StorePassword(FromUtf8(account.password)));
}

// What the window showed after each message it handled.
struct Shown {
    // The handled message, or 0 for the snapshot taken when the window opened.
    platform::MessageId message;
    // The progress control's value, or -1 when the window has no control named "progress".
    int value;
    bool progress;
    bool loading;
};

// Behaves as SyncHttpWnd and also records a Shown entry after the window opens and after each
// upload-progress or sync-done message, so a test can read what the window displayed at each step
// once Run has returned.
class RecordingHttpWnd : public SyncHttpWnd {
public:
    std::vector<Shown> shown;

protected:
    void InitWindow() override {
        SyncHttpWnd::InitWindow();
        // Recorded after the base set-up, so the first entry shows which indicator the window
        // picked before any transfer message arrived.
        Record(0);
    }
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override {
        // The base handler runs first, so the snapshot shows the controls after it updated them;
        // other custom messages pass through unrecorded.
        const platform::LResult result = SyncHttpWnd::HandleCustomMessage(message, wParam, lParam, handled);
        if (message == platform::kWmUploadProgress || message == platform::kWmSyncDone) Record(message);
        return result;
    }

private:
    void Record(platform::MessageId message) {
        // Either control may be missing: a missing bar records -1 and not visible, and a missing
        // loading control records not visible.
        const auto* progress = Find<uikit::Progress>(L"progress");
        const uikit::Control* loading = FindControl(L"loading");
        shown.push_back({message, progress ? progress->Value() : -1, progress && progress->IsVisible(),
                         loading && loading->IsVisible()});
    }
};

std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps the bytes exact for the comparison with the written buffer; a file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SyncHttpWndRulesTest, ProgressOrLoadingByTheTransfersOwnPercentage) {
    struct Case {
        bool upload;
        int download, uploadPercent;
        int value;
        bool progress;
    };
    // An upload follows only its upload percentage and a plain request only its download; 0 on the
    // followed side shows loading. For example, {true, 100, 0} gives value 0 with the bar hidden,
    // because the reply's 100 is ignored.
    const Case cases[] = {
        {true, 0, 40, 40, true},     // an upload follows its upload percentage
        {true, 100, 0, 0, false},    // ... not the reply coming back
        {true, 0, 0, 0, false},      // nothing known yet, or a total size of 0: loading
        {false, 30, 0, 30, true},    // a plain request follows the download
        {false, 0, 70, 0, false},    // ... not its small request body
        {false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        const ui::TransferView view = ui::ViewOfTransfer(c.upload, c.download, c.uploadPercent);
        // The three inputs are streamed so a failure names its case.
        EXPECT_EQ(view.value, c.value) << c.upload << " " << c.download << " " << c.uploadPercent;
        EXPECT_EQ(view.progressVisible, c.progress) << c.upload << " " << c.download << " " << c.uploadPercent;
    }
}

TEST(SyncHttpWndTest, UploadsAnImageWithItsProgressAndHandsBackTheReply) {
    uitest::UiWorld world;
    CAppContext& app = world.App();
    SignIn(app, ReferenceServer::kAlice);
    // Large enough for the transfer to report its way up.
    std::string bytes(3 * 1024 * 1024, '\0');
    // The bytes vary along the buffer, so a lost or reordered chunk changes both the MD5 and the
    // stored file.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
    world.Dir().Write("picture.png", bytes);
    // One digest serves as the imgmd5 parameter and as the name the server is expected to store
    // the file under.
    const std::string md5 = Md5Hex(bytes);

    RecordingHttpWnd wnd;
    wnd.SetAddress(app.m_session.Url(L"/img"));
    net::SplitQueryInto(app.m_session.CommonQuery(), wnd.Parameters());
    wnd.Parameters()["imgmd5"] = md5;
    wnd.SetFile("image", net::PathFromUtf8(world.Dir().Path() + "/picture.png"));
    ASSERT_TRUE(wnd.IsUpload());
    // Run returns 1 here and in every failing case of the last test, so the outcome is checked
    // through Reply() and the stored file.
    EXPECT_EQ(wnd.Run(platform::kNoWindow), 1);

    EXPECT_NE(wnd.Reply().find("<image>" + md5 + ".png</image>"), std::string::npos) << wnd.Reply();
    EXPECT_EQ(ReadAll(std::filesystem::path(world.Server().DataDir()) / "images" / (md5 + ".png")), bytes);

    // It opened on its bar, followed the transfer and reached 100 on it before the end.
    ASSERT_GE(wnd.shown.size(), 3u);
    EXPECT_TRUE(wnd.shown.front().progress);
    EXPECT_FALSE(wnd.shown.front().loading);
    EXPECT_EQ(wnd.shown.back().message, platform::kWmSyncDone);
    // The entry before sync-done is the last progress message, and it must already show 100 on the
    // bar.
    const Shown& last = wnd.shown[wnd.shown.size() - 2];
    EXPECT_EQ(last.message, platform::kWmUploadProgress);
    EXPECT_EQ(last.value, 100);
    EXPECT_TRUE(last.progress);
    EXPECT_FALSE(last.loading);
    for (const Shown& s : wnd.shown) EXPECT_NE(s.progress, s.loading) << "one of the two at a time";
}

TEST(SyncHttpWndTest, PlainRequestShowsLoadingAndCannotBeCancelled) {
    uitest::UiWorld::Options options;
    // The fault slows /answer/list, so the window is still waiting when the driver's callback
    // runs.
    options.server.faults = {"/answer/list=delay:1000*1"};
    uitest::UiWorld world(options);
    CAppContext& app = world.App();
    SignIn(app, ReferenceServer::kAdmin);

    RecordingHttpWnd wnd;
    wnd.SetAddress(app.m_session.Url(L"/answer/list"));
    wnd.Parameters() = app.m_session.ComposeFields("&type=1&lastChangeDate=1970-01-01 01:01:01");
    ASSERT_FALSE(wnd.IsUpload());
    bool seen = false;
    // While the request runs, the callback checks that loading shows instead of the bar, then
    // tries Escape and a close message; the full reply below shows that neither cut the request
    // short.
    UiDriver::WhenWindowAppears(L"SyncHttpWnd", "press Escape while the request runs", [&seen](UiDriver& d) {
        seen = true;
        EXPECT_TRUE(d.Control(L"loading").IsVisible());
        EXPECT_FALSE(d.Control(L"progress").IsVisible());
        d.PressKey(uikit::kKeyEscape);
        platform::PostWindowMessage(d.Window(), platform::kWmClose, 0, 0);  // the system's close
    });
    EXPECT_EQ(wnd.Run(platform::kNoWindow), 1);
    EXPECT_TRUE(seen);
    EXPECT_NE(wnd.Reply().find("<cates>"), std::string::npos) << wnd.Reply();
    for (const Shown& s : wnd.shown) {
        EXPECT_TRUE(s.loading);
        EXPECT_FALSE(s.progress);
    }
}

TEST(SyncHttpWndTest, AFailedRequestStillCompletesWithAnEmptyReply) {
    uitest::UiWorld world;
    CAppContext& app = world.App();
    SignIn(app, ReferenceServer::kAlice);
    world.Dir().Write("picture.png", std::string(1024, 'x'));

    // Started only to obtain an address, then stopped, so nothing listens at goneUrl.
    ReferenceServer gone;
    const std::string goneUrl = gone.BaseUrl();
    gone.Stop();
    ReferenceServer::Options faulty;
    faulty.faults = {"/answer/list=drop", "/img=500"};
    ReferenceServer failing(faulty);

    struct Case {
        const char* what;
        std::string url;
        std::string file;  // empty: a plain request
    };
    const Case cases[] = {
        {"connection dropped", failing.BaseUrl() + "/answer/list", ""},
        {"server error on an upload", failing.BaseUrl() + "/img", world.Dir().Path() + "/picture.png"},
        {"nobody listening", goneUrl + "/answer/list", ""},
        {"file not there", world.Server().BaseUrl() + "/img", world.Dir().Path() + "/missing.png"},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no address, parameters or file carry over.
        SyncHttpWnd wnd;
        wnd.SetAddress(c.url);
        net::SplitQueryInto(app.m_session.CommonQuery(), wnd.Parameters());
        if (!c.file.empty()) wnd.SetFile("image", net::PathFromUtf8(c.file));
        EXPECT_EQ(wnd.Run(platform::kNoWindow), 1) << c.what;
        // Each failure, whether network, server status or missing local file, ends with an empty
        // reply.
        EXPECT_TRUE(wnd.Reply().empty()) << c.what << ": " << wnd.Reply();
    }
}

}  // namespace
