// The login's GET through XMLHTTP against a real loopback server, the document address of windows
// that are no browser, and the web view where the system has no HTML engine.
#include "platform/HttpGet.h"
#include "platform/Message.h"
#include "platform/WebView.h"
#include "../TestDesktop.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::OwnWindow;
using platformtest::Seen;

// A loopback HTTP server answering each connection with one fixed reply.
class LoopbackServer {
public:
    LoopbackServer(int status, std::string body) : m_status(status), m_body(std::move(body)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listener, 4);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        closesocket(m_listener);
        m_thread.join();
        WSACleanup();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::string LastRequest() const { return m_lastRequest; }

private:
    void Serve() {
        for (;;) {
            SOCKET client = accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            m_lastRequest = request.substr(0, request.find("\r\n"));
            const std::string reply = "HTTP/1.1 " + std::to_string(m_status) + " Status\r\nContent-Type: text/xml\r\n" +
                                      "Content-Length: " + std::to_string(m_body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + m_body;
            send(client, reply.data(), static_cast<int>(reply.size()), 0);
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }

    int m_status;
    std::string m_body;
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
    std::thread m_thread;
    std::string m_lastRequest;
};

using WebWin32Test = DesktopTest;

// Handles messages until the window has heard one of the two outcomes (or a long while passed).
std::vector<Seen> Outcomes(OwnWindow& window) {
    for (int i = 0; i < 3000 && window.Only({kWmHttpGetReply, kWmHttpGetFailed}).empty(); ++i) Desktop::AdvanceClock(10);
    return window.Only({kWmHttpGetReply, kWmHttpGetFailed});
}

TEST_F(WebWin32Test, HttpGetOutcomeArrivesAsAMessage) {
    OwnWindow login;
    login.Create(L"LoginWnd", {0, 0, 10, 10});
    struct Case {
        const char* name;
        int status;
        MessageId expected;
    };
    const std::vector<Case> cases = {
        {"status 200: reply", 200, kWmHttpGetReply},
        {"status 404: failure", 404, kWmHttpGetFailed},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        LoopbackServer server(test.status, "<login result=\"1\">张</login>");
        login.seen.clear();
        auto request = StartHttpGet(server.Url("/login?u=1&p=%D5%C5"), login.wnd);
        ASSERT_NE(request, nullptr) << "no XMLHTTP class could be created";
        EXPECT_EQ(Outcomes(login), (std::vector<Seen>{{test.expected, 0, 0}}));
        EXPECT_EQ(request->Status(), test.status);
        EXPECT_EQ(server.LastRequest(), "GET /login?u=1&p=%D5%C5 HTTP/1.1");
        if (test.status == 200) {
            EXPECT_EQ(request->ResponseBody(), "<login result=\"1\">\xE5\xBC\xA0</login>");
        }
    }
}

// (A request that cannot connect is not tried here: Wine's XMLHTTP never completes one.)
TEST_F(WebWin32Test, AbortedHttpGetNeverReports) {
    OwnWindow login;
    login.Create(L"LoginWnd", {0, 0, 10, 10});
    LoopbackServer server(200, "late");
    auto aborted = StartHttpGet(server.Url("/login"), login.wnd);
    ASSERT_NE(aborted, nullptr);
    aborted->Abort();
    Desktop::AdvanceClock(500);
    EXPECT_TRUE(login.Only({kWmHttpGetReply, kWmHttpGetFailed}).empty());
}

TEST_F(WebWin32Test, DocumentAddressIsEmptyForWindowsThatAreNoBrowser) {
    OwnWindow silent;
    silent.Create(L"Internet Explorer_Server", {0, 0, 10, 10});
    // A window that answers the document request with something that is no document.
    const MessageId getObject = RegisterMessage(L"WM_HTML_GETOBJECT");
    OwnWindow liar;
    liar.react = [getObject](MessageId m, WParam, LParam, LResult& result) {
        result = 12345;
        return m == getObject;
    };
    liar.Create(L"Internet Explorer_Server", {0, 0, 10, 10});
    EXPECT_EQ(DocumentAddressOfWindow(silent.wnd), L"");
    EXPECT_EQ(DocumentAddressOfWindow(liar.wnd), L"");
    EXPECT_EQ(DocumentAddressOfWindow(kNoWindow), L"");
}

TEST_F(WebWin32Test, NoWebViewIsMadeWithoutAHostedBrowser) {
    OwnWindow host;
    host.Create(L"CRegisterWebWnd", {0, 0, 600, 650});
    EXPECT_EQ(CreateWebView(host.wnd), nullptr);
}

}  // namespace
