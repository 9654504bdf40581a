// links: qv_store qv_text
// Knowledge-base search and loading on generated knowledge bases of 1,000 to 100,000 answers.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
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

const wchar_t* const kKeywords[] = {
    L"xqzj",  // matches nothing
    L"kf",    // two pinyin initials
    L"de",    // in the pinyin of most answers
};

const char* KeywordLabel(int64_t shape) {
    return shape == 0 ? "miss" : shape == 1 ? "initials kf" : "most (de)";
}

// One search per keystroke, as the mini chat dialog runs it: through the connection's index (path 0)
// or straight on the database (path 1).
void BM_Search(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    const wchar_t* keyword = kKeywords[state.range(1)];
    const bool useIndex = state.range(2) == 0;
    OpenBase& base = Base(answers);
    SearchIndex* index = useIndex ? base.repository.Index() : nullptr;
    // The index is read on the first search after opening (BM_SearchIndexBuild measures that);
    // keystrokes after it find it ready.
    FaqSearch(&base.db, index).Search(keyword);
    int found = 0;
    for (auto _ : state) {
        FaqSearch search(&base.db, index);
        search.Search(keyword);
        found = search.Count();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.counters["found%"] = 100.0 * found / answers;
    state.SetLabel(std::string(KeywordLabel(state.range(1))) + (useIndex ? ", index" : ", database"));
}

// The first search after a reply was sent: the index reads that one row again.
void BM_SearchAfterSend(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    OpenBase& base = Base(answers, true);
    int faqId = 1;
    for (auto _ : state) {
        base.repository.CountAnswerSent(faqId);
        faqId = faqId % answers + 1;
        FaqSearch search(&base.db, base.repository.Index());
        search.Search(kKeywords[1]);
        benchmark::DoNotOptimize(search.Count());
    }
}

// The first search after a change the index was not told about (or at start): every row is read.
void BM_SearchIndexBuild(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    OpenBase& base = Base(answers, true);
    {
        // Memory of one index, measured once on a fresh one.
        SearchIndex fresh(base.db);
        std::vector<int> found;
        const std::size_t residentBefore = qvbench::ResidentBytes();
        const std::size_t heapBefore = mallinfo2().uordblks;
        fresh.Find("xqzj", found);
        state.counters["resident_MB"] =
            static_cast<double>(qvbench::ResidentBytes() - residentBefore) / (1024.0 * 1024.0);
        state.counters["heap_MB"] = static_cast<double>(mallinfo2().uordblks - heapBefore) / (1024.0 * 1024.0);
    }
    for (auto _ : state) {
        base.repository.ExecuteCounting("update T_Faq_Info set sendcount = sendcount where FaqId = 1");
        FaqSearch search(&base.db, base.repository.Index());
        search.Search(kKeywords[0]);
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
        const std::size_t heapBefore = mallinfo2().uordblks;
        fresh.LoadKnowledgeBase();
        state.counters["resident_MB"] =
            static_cast<double>(qvbench::ResidentBytes() - residentBefore) / (1024.0 * 1024.0);
        state.counters["heap_MB"] = static_cast<double>(mallinfo2().uordblks - heapBefore) / (1024.0 * 1024.0);
        state.counters["answers"] = static_cast<double>(fresh.Answers().size());
    }
    for (auto _ : state) {
        base.repository.LoadKnowledgeBase();
    }
}

// Loading first: the memory figure is most meaningful before searches have grown the heap.
BENCHMARK(BM_LoadKnowledgeBase)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchIndexBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}, {0, 1}})
    ->ArgNames({"answers", "keyword", "path"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAfterSend)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
