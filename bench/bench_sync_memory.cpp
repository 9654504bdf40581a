// links: qv_net qv_store qv_text qv_platform qv_reference_server
// Peak memory of a synchronisation against the size of the list reply it downloads: a large list
// (100,000 answers in 500 categories) and a list holding one very long answer, each served over
// loopback and merged into an empty faq.db. Counters: reply_mb (the reply as sent), peak_mb (how
// far the resident set rose above where it stood when the run began), kept_mb (what was still
// resident after it: mostly the knowledge base held in memory), peak_over_reply.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <string>

#include "net/HttpTransport.h"
#include "net/KnowledgeSync.h"
#include "net/ServerApi.h"
#include "net/ServerEdits.h"
#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
#include "support/FaqDbFixture.h"
#include "support/HostileServer.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

namespace {

using qvtest::HostileConnection;
using qvtest::HostileRequest;
using qvtest::HostileServer;

// A value of /proc/self/status in kB ("VmRSS", "VmHWM").
long long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0) return std::stoll(line.substr(key.size() + 1));
    }
    return -1;
}

// Gives freed memory back and starts the peak afresh at the present resident size.
void ResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string Repeat(const std::string& piece, size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
}

// A public list reply as the server sends it (UTF-8).
std::string ManyAnswers(int categories, int answers) {
    std::string reply = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><cates>";
    for (int c = 1; c <= categories; ++c) {
        reply += "<cate id=\"" + std::to_string(c) + "\" updatetime=\"2026-01-01 08:00:00\" delflag=\"0\" showorder=\"" +
                 std::to_string(c) + "\">分类" + std::to_string(c) + "</cate>";
    }
    reply += "</cates><faqs>";
    for (int a = 1; a <= answers; ++a) {
        reply += "<faq id=\"" + std::to_string(a) + "\" categoryId=\"" + std::to_string(a % categories + 1) +
                 "\" showorder=\"" + std::to_string(a) + "\" question=\"问题" + std::to_string(a) +
                 " 退货 运费\" img=\"\" imgmd5=\"\" updatetime=\"2026-01-01 08:00:00\" delflag=\"0\">亲，您好！关于第" +
                 std::to_string(a) + "号问题：七天无理由退货，运费由卖家承担，请放心购买。如有疑问请随时联系客服，我们会在第一时间为您处理。</faq>";
    }
    return reply + "</faqs><quickAnswerIds ids=\"\"/></root>";
}

std::string OneLongAnswer(size_t bytes) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><cates><cate id=\"1\" updatetime=\"2026-01-01 08:00:00\" "
           "delflag=\"0\">长回复</cate></cates><faqs><faq id=\"1\" categoryId=\"1\" showorder=\"1\" question=\"长\" "
           "updatetime=\"2026-01-01 08:00:00\" delflag=\"0\">" +
           Repeat("亲，您好！七天无理由退货，运费由卖家承担。Returns are free within seven days. ", bytes) +
           "</faq></faqs></root>";
}

void MeasureSync(benchmark::State& state, const std::string& body) {
    net::HttpLibrary http;
    const std::string reply = HostileServer::Reply(body);
    // Public list only: the private one is empty.
    HostileServer server([&reply](const HostileRequest& request, HostileConnection& connection) {
        if (request.body.find("type=1") != std::string::npos) {
            connection.Send(reply);
        } else {
            connection.Send(HostileServer::Reply("<root><cates/><faqs/></root>"));
        }
    });
    for (auto _ : state) {
        qvtest::TempDir dir;
        const std::string path = qvtest::MakeFaqDb(dir);
        sqlw::SQLiteDatabase db{path};
        LoginState login;
        login.loggedIn = true;
        login.userId = L"alice";
        login.companyId = L"acme";
        login.privateChangeTime = L"2026-01-01 08:00:00";
        login.publicChangeTime = L"2026-01-01 08:00:00";
        FaqRepository repository{login};
        repository.SetDatabase(&db);
        repository.LoadKnowledgeBase();
        net::ServerSession session(login, net::ClientIdentity{L"1.0.0.1", L"0A1B2C3D4E5F", L"bench"},
                                   FromUtf8(server.BaseUrl()));
        net::ServerEdits edits(session, repository, nullptr, nullptr);

        ResetPeak();
        const long long before = StatusKb("VmRSS");
        net::SyncJob job{session, repository, edits, nullptr, {}, {}};
        const net::SyncResult result = net::SyncKnowledgeBase(job);
        const long long peak = StatusKb("VmHWM");
        malloc_trim(0);
        const long long kept = StatusKb("VmRSS");
        if (!result.publicUpToDate || repository.Answers().empty()) state.SkipWithError("the list was not merged");
        const double replyMb = static_cast<double>(body.size()) / (1024.0 * 1024.0);
        state.counters["reply_mb"] = replyMb;
        state.counters["peak_mb"] = static_cast<double>(peak - before) / 1024.0;
        state.counters["kept_mb"] = static_cast<double>(kept - before) / 1024.0;
        state.counters["peak_over_reply"] = static_cast<double>(peak - before) / 1024.0 / replyMb;
        state.counters["answers"] = static_cast<double>(repository.Answers().size());
    }
}

void BM_SyncMemoryLargeList(benchmark::State& state) { MeasureSync(state, ManyAnswers(500, 100000)); }
BENCHMARK(BM_SyncMemoryLargeList)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SyncMemoryOneLongAnswer(benchmark::State& state) {
    MeasureSync(state, OneLongAnswer(static_cast<size_t>(state.range(0)) * 1024 * 1024));
}
BENCHMARK(BM_SyncMemoryOneLongAnswer)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
