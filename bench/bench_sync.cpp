// links: qv_net qv_store qv_text qv_platform qv_reference_server
// First synchronisation of 10,000 answers in 200 categories from the reference server into an empty
// faq.db, and the merge of that list in one transaction against a commit per row.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "net/HttpTransport.h"
#include "net/KnowledgeSync.h"
#include "net/LoginProtocol.h"
#include "net/ServerApi.h"
#include "net/ServerEdits.h"
#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
#include "support/FaqDbFixture.h"
#include "support/ReferenceServer.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "text/Md5.h"

namespace {

using qvtest::ReferenceServer;

constexpr int kCategories = 200;
constexpr int kAnswers = 10000;
constexpr int kRowsPerImport = 2500;  // within the import page's limit of 5,000 lines

size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// One CSV import of rows [first, first + count) as public knowledge of the administrator, through the
// server's web import page (the session comes from the "/url" forward, kept in the handle's cookies).
void Import(const ReferenceServer& server, int first, int count) {
    std::string csv = "category,question,answer\n";
    for (int i = first; i < first + count; ++i) {
        csv += "分类" + std::to_string(i % kCategories) + ",问题" + std::to_string(i) + " 退货 运费,亲，您好！关于第" +
               std::to_string(i) + "号问题：七天无理由退货，运费由卖家承担，请放心购买。如有疑问请随时联系客服。\n";
    }
    const qvtest::ReferenceAccount& admin = ReferenceServer::kAdmin;
    CURL* curl = curl_easy_init();
    std::string body;
    const std::string forward = server.BaseUrl() + "/url?userId=" + admin.user + "&companyId=" + admin.company +
                                "&password=" + Md5Hex(admin.password) + "&ver=1&diskid=D&clientid=C&next=/import";
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_URL, forward.c_str());
    CURLcode rc = curl_easy_perform(curl);
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* type = curl_mime_addpart(form);
    curl_mime_name(type, "type");
    curl_mime_data(type, "1", CURL_ZERO_TERMINATED);
    curl_mimepart* file = curl_mime_addpart(form);
    curl_mime_name(file, "csv");
    curl_mime_filename(file, "kb.csv");
    curl_mime_data(file, csv.data(), csv.size());
    const std::string importUrl = server.BaseUrl() + "/import";
    curl_easy_setopt(curl, CURLOPT_URL, importUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    body.clear();
    if (rc == CURLE_OK) {
        rc = curl_easy_perform(curl);
    }
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || body.find("导入完成") == std::string::npos) {
        throw std::runtime_error("the import page did not take the rows: " + body.substr(0, 2000));
    }
}

// The server with the knowledge base in it, made once for the whole run.
ReferenceServer& SeededServer() {
    static std::unique_ptr<ReferenceServer> server;
    if (!server) {
        auto seeded = std::make_unique<ReferenceServer>();
        for (int first = 0; first < kAnswers; first += kRowsPerImport) {
            Import(*seeded, first, kRowsPerImport);
        }
        server = std::move(seeded);
    }
    return *server;
}

// An agent's machine with an empty faq.db, logged in as the administrator.
struct Machine {
    explicit Machine(const std::string& base)
        : session(login, net::ClientIdentity{L"1.0.0.1", L"0A1B2C3D4E5F", L"bench"}, FromUtf8(base)),
          edits(session, repository, nullptr, nullptr) {
        repository.SetDatabase(&db);
        repository.LoadKnowledgeBase();
    }

    void LogIn() {
        const std::wstring name = FromUtf8(ReferenceServer::kAdmin.Login());
        const std::wstring password = FromUtf8(ReferenceServer::kAdmin.password);
        const std::string body = net::PostFields(net::LoginUrl(session, name, password, 1), {});
        const net::LoginReply reply = net::ParseLoginReply(net::LoginReplyText(body), session.ServerBase());
        net::ApplyLoginReply(reply, login);
        if (reply.login != 1) {
            throw std::runtime_error("login refused");
        }
        net::CompleteLogin({name, password, false, false}, login, saved, session, repository);
    }

    qvtest::TempDir dir;
    std::string path = qvtest::MakeFaqDb(dir);
    sqlw::SQLiteDatabase db{path};
    LoginState login;
    FaqRepository repository{login};
    net::SavedLogin saved;
    net::ServerSession session;
    net::ServerEdits edits;
};

void CheckComplete(const FaqRepository& repository, benchmark::State& state) {
    if (repository.Answers().size() != static_cast<size_t>(kAnswers) ||
        repository.Categories().size() != static_cast<size_t>(kCategories)) {
        state.SkipWithError("the download did not bring every row");
    }
}

// Login excluded: the list download, the merge and the reload that end a first synchronisation.
void BM_FirstSync(benchmark::State& state) {
    net::HttpLibrary http;
    ReferenceServer& server = SeededServer();
    for (auto _ : state) {
        state.PauseTiming();
        Machine machine(server.BaseUrl());
        machine.LogIn();
        state.ResumeTiming();
        net::SyncJob job{machine.session, machine.repository, machine.edits, nullptr, {}, {}};
        const net::SyncResult result = net::SyncKnowledgeBase(job);
        state.PauseTiming();
        if (!result.publicUpToDate) {
            state.SkipWithError("the download failed");
        }
        CheckComplete(machine.repository, state);
        state.ResumeTiming();
    }
    state.counters["answers"] = kAnswers;
}
BENCHMARK(BM_FirstSync)->Unit(benchmark::kMillisecond)->Iterations(3);

double MergeSeconds(const std::string& reply, net::MergeMode mode, benchmark::State& state) {
    Machine machine(SeededServer().BaseUrl());
    machine.login.loggedIn = true;
    const auto start = std::chrono::steady_clock::now();
    net::MergeList(machine.repository, nullptr, kPublicType, reply, mode);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    machine.repository.LoadKnowledgeBase();
    CheckComplete(machine.repository, state);
    return elapsed.count();
}

// The same list merged both ways in one run; the reported time is the one-transaction merge.
void BM_MergeOneTransactionVsRowByRow(benchmark::State& state) {
    net::HttpLibrary http;
    Machine source(SeededServer().BaseUrl());
    source.LogIn();
    const std::string reply = Utf8ToGbk(net::PostFields(
        source.session.Url(net::kListPath),
        source.session.ComposeFields("&type=1&lastChangeDate=1970-01-01 01:01:01&quickAnswer=1")));
    for (auto _ : state) {
        const double batched = MergeSeconds(reply, net::MergeMode::OneTransaction, state);
        const double rowByRow = MergeSeconds(reply, net::MergeMode::RowByRow, state);
        state.SetIterationTime(batched);
        state.counters["one_transaction_s"] = batched;
        state.counters["row_by_row_s"] = rowByRow;
        state.counters["row_by_row_over_one"] = rowByRow / batched;
    }
}
BENCHMARK(BM_MergeOneTransactionVsRowByRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A list of `state.range(0)` new categories merged into an empty faq.db: each is checked against the
// names already there and takes the next show order, so the time per category must stay flat.
void BM_MergeManyCategories(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string reply = "<root><cates>";
    for (int i = 1; i <= count; ++i) {
        reply += "<cate id=\"" + std::to_string(i) + "\" updatetime=\"2026-01-01 08:00:00\" delflag=\"0\">category " +
                 std::to_string(i) + "</cate>";
    }
    reply += "</cates></root>";
    for (auto _ : state) {
        state.PauseTiming();
        Machine machine("http://127.0.0.1:1");
        machine.login.loggedIn = true;
        state.ResumeTiming();
        net::MergeList(machine.repository, nullptr, kPublicType, reply);
        state.PauseTiming();
        if (machine.repository.Categories().size() != static_cast<size_t>(count)) {
            state.SkipWithError("the merge did not add every category");
        }
        state.ResumeTiming();
    }
    state.counters["categories"] = count;
}
BENCHMARK(BM_MergeManyCategories)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
