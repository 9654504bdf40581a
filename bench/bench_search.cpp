// links: qv_store qv_text
// Knowledge-base search and loading on generated knowledge bases of 10,000 and 100,000 answers.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/Schema.h"
#include "store/Search.h"
#include "store/SearchIndex.h"
#include "support/BenchSupport.h"

namespace {

namespace fs = std::filesystem;

// Bump when the generator changes, so that cached files are made again.
constexpr int kGeneratorVersion = 1;

// Pieces of customer-service replies; a reply strings several together.
const wchar_t* const kPhrases[] = {
    L"亲，您好！",
    L"欢迎光临本店，",
    L"请问有什么可以帮您的吗？",
    L"您拍下后我们会在48小时内发货，",
    L"默认发中通快递，",
    L"偏远地区请联系客服补运费。",
    L"非常抱歉给您带来不便，",
    L"我们已经为您申请退款，",
    L"款项会在1-3个工作日内原路退回。",
    L"这款产品支持7天无理由退换货，",
    L"请保持商品包装完好，",
    L"并在退货单上注明订单号。",
    L"尺码建议参考详情页的尺码表，",
    L"身高170cm体重60kg一般选L码就可以了。",
    L"您的订单已经发出，",
    L"可以在物流信息里查看最新进度。",
    L"感谢您的耐心等待，",
    L"问题已经反馈给技术部门，",
    L"处理结果我们会第一时间通知您。",
    L"会员积分可以在下单时抵扣现金，",
    L"100积分抵1元。",
    L"如需发票请在备注里写明抬头和税号，",
    L"谢谢！",
    L"好的，已为您修改收货地址，",
    L"请核对是否正确。",
    L"活动期间全场满199减30，",
    L"优惠券在结算页面自动使用。",
    L"这款颜色是实拍，",
    L"可能因显示器不同略有色差。",
    L"质量问题我们承担来回运费，",
    L"人工客服在线时间是早九点到晚十点。",
    L"售后电话已发到您的手机上，",
    L"请您留意短信。",
    L"商品库存充足，",
    L"今天下单明天就能到。",
};

// What customers ask; a question lists two to four of these, separated as agents type them.
const wchar_t* const kTopics[] = {
    L"发货",   L"快递",   L"退款",   L"退货",   L"换货",   L"尺码",   L"发票",   L"优惠券",
    L"积分",   L"地址",   L"色差",   L"质量",   L"运费",   L"库存",   L"客服",   L"售后",
    L"多久到", L"怎么退", L"在吗",   L"价格",   L"包邮",   L"会员",   L"活动",   L"保修",
};
const wchar_t* const kSeparators[] = {L" ", L"，", L";", L","};

std::wstring MakeReply(std::mt19937& random) {
    const size_t phraseCount = sizeof kPhrases / sizeof kPhrases[0];
    std::uniform_int_distribution<size_t> pick(0, phraseCount - 1);
    std::uniform_int_distribution<size_t> length(20, 120);
    const size_t wanted = length(random);
    std::wstring reply;
    while (reply.size() < wanted) {
        reply += kPhrases[pick(random)];
    }
    reply.resize(wanted);
    return reply;
}

std::wstring MakeQuestion(std::mt19937& random) {
    std::uniform_int_distribution<size_t> topic(0, sizeof kTopics / sizeof kTopics[0] - 1);
    std::uniform_int_distribution<size_t> separator(0, sizeof kSeparators / sizeof kSeparators[0] - 1);
    std::uniform_int_distribution<int> parts(2, 4);
    std::wstring question;
    for (int i = parts(random); i > 0; --i) {
        if (!question.empty()) {
            question += kSeparators[separator(random)];
        }
        question += kTopics[topic(random)];
    }
    return question;
}

fs::path CacheDir() {
    // Beside the benchmark program, that is inside the build directory.
    return fs::read_symlink("/proc/self/exe").parent_path() / "bench-data";
}

// Builds a knowledge base of `answers` answers through the repository, so that the pinyin columns
// are what the program writes.
void Generate(const std::string& path, int answers) {
    std::string error;
    if (!CreateKnowledgeBaseFile(path, error)) {
        throw std::runtime_error(error);
    }
    sqlw::SQLiteDatabase db(path);
    LoginState login;
    login.loggedIn = true;
    login.userId = L"agent";
    login.companyId = L"shop";
    FaqRepository repository(login);
    repository.SetDatabase(&db);
    repository.LoadKnowledgeBase();

    std::mt19937 random(20240601u + static_cast<unsigned>(answers));
    std::uniform_int_distribution<int> percent(0, 99);
    FaqRepository::WriteBatch batch(repository);
    const int categories = std::max(1, answers / 50);
    std::vector<int> categoryIds;
    for (int i = 0; i < categories; ++i) {
        CategoryValues category;
        category.type = i % 4 == 0 ? kPublicType : kPrivateType;
        category.serverId = i + 1;
        category.name = L"分类" + std::to_wstring(i + 1);
        category.updateDate = L"2024-05-01 12:00:00";
        categoryIds.push_back(repository.AddCategory(category)->id);
    }
    for (int i = 0; i < answers; ++i) {
        AnswerValues answer;
        answer.parentId = categoryIds[static_cast<size_t>(i % categories)];
        answer.type = repository.FindCategory(answer.parentId)->type;
        answer.serverId = i + 1;
        answer.showOrder = i / categories + 1;
        answer.important = percent(random) == 0 ? kImportant : 0;
        answer.name = MakeReply(random);
        // Most answers say which question they reply to.
        if (percent(random) < 80) {
            answer.question = MakeQuestion(random);
        }
        answer.updateDate = L"2024-05-01 12:00:00";
        repository.AddAnswer(answer);
    }
    // A skewed use count: most answers rarely sent, a few very often, many ties.
    repository.ExecuteCounting(
        "update T_Faq_Info set sendcount = ((FaqId * 7919) % 100) * ((FaqId * 104729) % 100) / 50");
}

std::string KnowledgeBase(int answers) {
    const fs::path dir = CacheDir();
    fs::create_directories(dir);
    const fs::path path = dir / ("faq-" + std::to_string(answers) + "-v" + std::to_string(kGeneratorVersion) + ".db");
    if (fs::exists(path)) {
        return path.string();
    }
    // Made under another name first, so that an interrupted run leaves no half-made cache.
    const fs::path partial = path.string() + ".partial." + std::to_string(getpid());
    Generate(partial.string(), answers);
    fs::rename(partial, path);
    return path.string();
}

// A copy of the cached knowledge base, for benchmarks that write to it.
std::string ScratchCopy(int answers) {
    const fs::path scratch = CacheDir() / ("scratch-" + std::to_string(answers) + ".db");
    fs::copy_file(KnowledgeBase(answers), scratch, fs::copy_options::overwrite_existing);
    return scratch.string();
}

// One open knowledge base per size, set up as the program sets up its connection.
struct OpenBase {
    explicit OpenBase(const std::string& path) : db(path), repository(login) { repository.SetDatabase(&db); }
    sqlw::SQLiteDatabase db;
    LoginState login;
    FaqRepository repository;
};

OpenBase& Base(int answers, bool writable = false) {
    static std::map<std::pair<int, bool>, std::unique_ptr<OpenBase>> bases;
    auto& base = bases[{answers, writable}];
    if (!base) {
        base = std::make_unique<OpenBase>(writable ? ScratchCopy(answers) : KnowledgeBase(answers));
    }
    return *base;
}

// The keyword shapes a keystroke search meets: a miss, pinyin initials, a pair of letters in most
// pinyin, one letter, a whole word's pinyin, a two-character word, a four-character phrase.
struct Shape {
    const wchar_t* keyword;
    const char* label;
};
const Shape kShapes[] = {
    {L"xqzj", "miss xqzj"},       {L"kf", "initials kf"},         {L"de", "most de"},
    {L"t", "one letter t"},        {L"tuikuan", "pinyin tuikuan"}, {L"退款", "two hanzi"},
    {L"原路退回", "four hanzi"},
};

// Memory the C library has handed out, large blocks (its own mappings) included.
double HeapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// One search per keystroke, as the mini chat dialog runs it: through the connection's index (path 0)
// or straight on the database (path 1).
void BM_Search(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    const Shape& shape = kShapes[state.range(1)];
    const bool useIndex = state.range(2) == 0;
    OpenBase& base = Base(answers);
    SearchIndex* index = useIndex ? base.repository.Index() : nullptr;
    // The index is read on the first search after opening (BM_SearchIndexBuild measures that);
    // keystrokes after it find it ready.
    FaqSearch(&base.db, index).Search(shape.keyword);
    int found = 0;
    for (auto _ : state) {
        FaqSearch search(&base.db, index);
        search.Search(shape.keyword);
        found = search.Count();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.SetLabel(std::string(shape.label) + (useIndex ? ", index" : ", database"));
}

// The first search after a reply was sent: the index reads that one row again and moves its rank.
void BM_SearchAfterSend(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    OpenBase& base = Base(answers, true);
    base.repository.LoadKnowledgeBase();
    FaqSearch(&base.db, base.repository.Index()).Search(kShapes[1].keyword);
    int faqId = 1;
    for (auto _ : state) {
        base.repository.CountAnswerSent(faqId);
        faqId = faqId % answers + 1;
        FaqSearch search(&base.db, base.repository.Index());
        search.Search(kShapes[1].keyword);
        benchmark::DoNotOptimize(search.Count());
    }
}

// The first search after a change the index cannot see (another connection wrote), or at start:
// every row is read again.
void BM_SearchIndexBuild(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    OpenBase& base = Base(answers, true);
    {
        // Memory of one index, measured once on a fresh one.
        const double heapBefore = HeapMegabytes();
        const std::size_t residentBefore = qvbench::ResidentBytes();
        SearchIndex fresh(base.db);
        std::vector<int> found;
        fresh.Find("xqzj", found);
        state.counters["index_MB"] = static_cast<double>(fresh.MemoryBytes()) / (1024.0 * 1024.0);
        state.counters["heap_MB"] = HeapMegabytes() - heapBefore;
        state.counters["resident_MB"] =
            static_cast<double>(qvbench::ResidentBytes() - residentBefore) / (1024.0 * 1024.0);
    }
    sqlw::SQLiteDatabase other(base.db.FileName());
    for (auto _ : state) {
        state.PauseTiming();
        sqlw::SQLiteStatement touch(&other);
        // SQLite commits nothing for a row written with the values it has.
        touch.Prepare("update T_Faq_Info set sendcount = sendcount + 1 where FaqId = 1");
        touch.Run();
        touch.Finalize();
        state.ResumeTiming();
        FaqSearch search(&base.db, base.repository.Index());
        search.Search(kShapes[0].keyword);
        benchmark::DoNotOptimize(search.Count());
    }
}

void BM_LoadKnowledgeBase(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    OpenBase& base = Base(answers);
    {
        // The memory of one loaded tree, measured once in a fresh repository.
        FaqRepository fresh(base.login);
        fresh.SetDatabase(&base.db);
        const std::size_t residentBefore = qvbench::ResidentBytes();
        const double heapBefore = HeapMegabytes();
        fresh.LoadKnowledgeBase();
        state.counters["resident_MB"] =
            static_cast<double>(qvbench::ResidentBytes() - residentBefore) / (1024.0 * 1024.0);
        state.counters["heap_MB"] = HeapMegabytes() - heapBefore;
        state.counters["answers"] = static_cast<double>(fresh.Answers().size());
    }
    for (auto _ : state) {
        base.repository.LoadKnowledgeBase();
    }
}

// What the program does at start with a large knowledge base, in a process of its own: open the
// file, load the tree, search once. Its peak working set is what the agent's machine must hold.
constexpr const char* kPeakChildVariable = "QV_BENCH_PEAK_CHILD";

std::size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return static_cast<std::size_t>(std::stoull(line.substr(6))) * 1024;
        }
    }
    return 0;
}

// Runs in the child before the benchmark library starts: prints the peak and leaves.
const bool kPeakChild = [] {
    const char* path = std::getenv(kPeakChildVariable);
    if (!path) {
        return false;
    }
    {
        OpenBase base(path);
        base.repository.LoadKnowledgeBase();
        FaqSearch search(&base.db, base.repository.Index());
        search.Search(kShapes[1].keyword);
        std::printf("%zu %d\n", PeakResidentBytes(), search.Count());
    }
    std::fflush(stdout);
    std::_Exit(0);
}();

void BM_PeakLoadAndSearch(benchmark::State& state) {
    const std::string path = KnowledgeBase(static_cast<int>(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        const std::string command = std::string(kPeakChildVariable) + "='" + path + "' /proc/" +
                                    std::to_string(getpid()) + "/exe";
        FILE* child = popen(command.c_str(), "r");
        if (!child) {
            state.SkipWithError("cannot start the measuring process");
            return;
        }
        std::size_t bytes = 0;
        int found = 0;
        if (std::fscanf(child, "%zu %d", &bytes, &found) != 2) {
            state.SkipWithError("the measuring process gave no figure");
        }
        pclose(child);
        peak = static_cast<double>(bytes) / (1024.0 * 1024.0);
    }
    state.counters["peak_MB"] = peak;
}

// Loading first: the memory figure is most meaningful before searches have grown the heap.
BENCHMARK(BM_LoadKnowledgeBase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIndexBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->ArgNames({"answers", "shape", "path"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAfterSend)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakLoadAndSearch)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
