// The update check against the reference server: the request, the banner, and the installer that
// reaches data/setup.exe only whole and with the checksum the server named.
#include "NetFixture.h"

#include "net/UpdateCheck.h"

#include <filesystem>
#include <fstream>

namespace nettest {
namespace {

using qvtest::ReferenceServer;

class UpdateCheckTest : public NetTest {
protected:
    // The result of one Check run, gathered after the check has finished.
    struct Outcome {
        bool posted = false;  // platform::kWmBannerArrived reached the window
        net::UpdateBanner banner;
        net::InstallerOutcome installer = net::InstallerOutcome::NotOffered;
    };

    // Wait blocks until the installer outcome is known, so Banner is read only after the check is
    // done. Posted events are scanned afterwards for the banner message.
    Outcome Check(ClientMachine& machine) {
        const platform::NativeWnd window = HeadlessDesktop::AddForeignWindow(L"quorvinWnd", L"", {0, 0, 10, 10});
        Outcome outcome;
        net::UpdateCheck check;
        // u8path keeps non-ASCII characters in the UTF-8 directory path when it becomes a
        // filesystem path.
        check.Start(net::UpdateCheckUrl(machine.Session()), std::filesystem::u8path(machine.dir.Path()), window);
        outcome.installer = check.Wait();
        outcome.banner = check.Banner();
        for (const auto& event : HeadlessDesktop::EventsOf(window, KindMask(platform::headless::EventKind::Posted))) {
            outcome.posted = outcome.posted || event.message == platform::kWmBannerArrived;
        }
        return outcome;
    }

    static void Offer(const ReferenceServer& server, const std::string& installer) {
        qvtest::TempDir files;
        files.Write("setup.exe", installer);
        ASSERT_EQ(server.Admin({"set-update", "9.0.0.0", files.File("setup.exe")}), 0);
    }
};

TEST_F(UpdateCheckTest, WithNothingOfferedTheBannerArrivesAndNothingIsWritten) {
    // A server with default options offers no installer.
    ReferenceServer server;
    ClientMachine machine(server.BaseUrl());
    const Outcome outcome = Check(machine);
    EXPECT_TRUE(outcome.posted);
    // The banner URL is the server base plus "/banner", widened from UTF-8, with height 60.
    EXPECT_EQ(outcome.banner.url, FromUtf8(server.BaseUrl()) + L"/banner");
    EXPECT_EQ(outcome.banner.height, 60);
    EXPECT_EQ(outcome.installer, net::InstallerOutcome::NotOffered);
    // When nothing is offered, no data directory is created.
    EXPECT_FALSE(machine.dir.Exists("data"));

    // Version, a random value, then the common parameters, unescaped.
    const std::string trace = server.Trace();
    const std::size_t request = trace.find("GET /app/update?version=1.0.0.1&radom=");
    ASSERT_NE(request, std::string::npos) << trace;
    // If the request line has no newline, find returns npos and substr takes the rest of the
    // trace.
    const std::string line = trace.substr(request, trace.find('\n', request) - request);
    const std::string common = "&ver=1.0.0.1&diskid=0A1B2C3D4E5F&clientid=client-7";
    // The common parameters come last and are not escaped, so the tail of the line must match
    // exactly.
    EXPECT_EQ(line.substr(line.size() - common.size()), common) << line;
}

TEST_F(UpdateCheckTest, AnOfferedInstallerReplacesTheOldOneOnlyWholeAndVerified) {
    // The installer is 17 bytes with an embedded NUL; the explicit length keeps the bytes after
    // the NUL.
    const std::string installer("MZ\x90\0new installer", 17);
    ReferenceServer server(ReferenceServer::Options{{"/download/setup.exe=drop*1"}, "", false});
    Offer(server, installer);
    ClientMachine machine(server.BaseUrl());
    const std::string installed = "data/setup.exe";
    const struct {
        const char* name;
        std::function<void()> prepare;
        net::InstallerOutcome expected;
        bool replaced;
    } cases[] = {
        // The first download is cut off by the fault rule.
        {"download broken off", [] {}, net::InstallerOutcome::DownloadFailed, false},
        {"checksum matches", [] {}, net::InstallerOutcome::Installed, true},
        // The file the server hands out no longer has the checksum it announces.
        {"checksum differs",
         [&] { std::ofstream(server.DataDir() + "/update/setup.exe", std::ios::binary) << "tampered"; },
         net::InstallerOutcome::ChecksumMismatch, false},
    };
    // All cases share one server and one machine, so their order matters. The first case uses up
    // the drop rule. The second installs the real file. The third then changes the served file
    // after the checksum was announced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restores the old installer first, so "replaced" is checked against a known
        // state.
        std::filesystem::create_directories(machine.dir.File("data"));
        machine.dir.Write(installed, "old installer");
        c.prepare();
        const Outcome outcome = Check(machine);
        EXPECT_TRUE(outcome.posted);
        EXPECT_EQ(outcome.installer, c.expected);
        EXPECT_EQ(machine.dir.Read(installed), c.replaced ? installer : "old installer");
        // No partial download file may be left behind, whatever the outcome.
        EXPECT_FALSE(machine.dir.Exists("data/setup.exe.part"));
    }
}

TEST_F(UpdateCheckTest, NoUsableReplyMeansNoBannerAndNoMessage) {
    ReferenceServer garbled(ReferenceServer::Options{{"/app/update=badxml"}, "", false});
    ReferenceServer empty(ReferenceServer::Options{{"/app/update=empty"}, "", false});
    // There are three kinds of unusable reply: an unreachable port, a garbled reply body and an
    // empty reply body.
    for (const std::string& base : {std::string("http://127.0.0.1:1"), garbled.BaseUrl(), empty.BaseUrl()}) {
        SCOPED_TRACE(base);
        ClientMachine machine(base);
        const Outcome outcome = Check(machine);
        // None of these posts the banner message, sets a banner URL or creates a data directory.
        EXPECT_FALSE(outcome.posted);
        EXPECT_EQ(outcome.banner.url, L"");
        EXPECT_EQ(outcome.installer, net::InstallerOutcome::NotOffered);
        EXPECT_FALSE(machine.dir.Exists("data"));
    }
}

TEST_F(UpdateCheckTest, AnOfferWithoutAChecksumIsNeverInstalled) {
    ReferenceServer server;
    Offer(server, "installer");
    ClientMachine machine(server.BaseUrl());
    net::UpdateReply offer;
    // The offer sets need but has no URL and no checksum, so the download itself fails.
    offer.need = true;
    EXPECT_EQ(net::FetchInstaller(offer, std::filesystem::u8path(machine.dir.Path())),
              net::InstallerOutcome::DownloadFailed);
    // With a URL but still no checksum, the downloaded file cannot match, and nothing is
    // installed.
    offer.url = server.BaseUrl() + "/download/setup.exe";
    EXPECT_EQ(net::FetchInstaller(offer, std::filesystem::u8path(machine.dir.Path())),
              net::InstallerOutcome::ChecksumMismatch);
    EXPECT_FALSE(machine.dir.Exists("data/setup.exe"));
}

TEST(UpdateReplyTest, BannerValuesAndOnlyNeedOneOffers) {
    const net::UpdateReply reply = net::ParseUpdateReply(
        "<root><topweburl>http://b/横幅</topweburl><topwebheight>0</topwebheight><need>1 </need>"
        "<md5>ABC</md5><url>http://127.0.0.1:1/x</url></root>");
    EXPECT_TRUE(reply.answered);
    EXPECT_EQ(reply.bannerUrl, L"http://b/横幅");
    EXPECT_EQ(reply.bannerHeight, 0);
    // need reads "1 " with a trailing space, and that does not count as an offer. The height 0 is
    // kept as given, and the banner URL is decoded from UTF-8.
    EXPECT_FALSE(reply.need);
}

}  // namespace
}  // namespace nettest
