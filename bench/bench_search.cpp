// links: qv_store qv_text qv_bench_kb
// Knowledge-base search and loading on generated knowledge bases of 10,000 and 100,000 answers.
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProcessMemory.h"
#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/Search.h"
#include "store/SearchIndex.h"
#include "support/KnowledgeBases.h"
#include "text/Encoding.h"

namespace {

using qvbench::KnowledgeBase;
using qvbench::ScratchCopy;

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

double Megabytes(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Memory the C library has handed out, large blocks (its own mappings) included; where the
// library does not say, the working set stands in for it.
double HeapMegabytes() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return Megabytes(info.uordblks + info.hblkhd);
#else
    return Megabytes(platform::ResidentBytes());
#endif
}

// One search per keystroke, as the mini chat dialog runs it: through the connection's index (path 0)
// or straight on the database (path 1).
void BM_Search(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    const Shape& shape = kShapes[state.range(1)];
    const bool useIndex = state.range(2) == 0;
    OpenBase& base = Base(answers);
    SearchIndex* index = useIndex ? base.repository.Index() : nullptr;
    // The index is read after opening (BM_SearchIndexBuild measures that); keystrokes find it ready.
    if (index && !index->Refresh()) {
        state.SkipWithError("the index cannot read the rows");
        return;
    }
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
    base.repository.Index()->Refresh();
    int faqId = 1;
    for (auto _ : state) {
        base.repository.CountAnswerSent(faqId);
        faqId = faqId % answers + 1;
        FaqSearch search(&base.db, base.repository.Index());
        search.Search(kShapes[1].keyword);
        benchmark::DoNotOptimize(search.Count());
    }
}

// Reading every row again after a change the index cannot see (another connection wrote), or at
// start. Path 0: on the calling thread, as a measure of the work; path 1: on the index's worker,
// started by a search that the database answers meanwhile, then waited for.
void BM_SearchIndexBuild(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    const bool worker = state.range(1) == 1;
    OpenBase& base = Base(answers, true);
    {
        // Memory of one index, measured once on a fresh one.
        const double heapBefore = HeapMegabytes();
        const std::size_t residentBefore = platform::ResidentBytes();
        SearchIndex fresh(base.db);
        fresh.Refresh();
        state.counters["index_MB"] = Megabytes(fresh.MemoryBytes());
        state.counters["heap_MB"] = HeapMegabytes() - heapBefore;
        state.counters["resident_MB"] = Megabytes(platform::ResidentBytes() - residentBefore);
    }
    SearchIndex* index = base.repository.Index();
    sqlw::SQLiteDatabase other(base.db.FileName());
    for (auto _ : state) {
        state.PauseTiming();
        index->Refresh();
        sqlw::SQLiteStatement touch(&other);
        // SQLite commits nothing for a row written with the values it has.
        touch.Prepare("update T_Faq_Info set sendcount = sendcount + 1 where FaqId = 1");
        touch.Run();
        touch.Finalize();
        state.ResumeTiming();
        if (worker) {
            index->Prepare();
        }
        index->Refresh();
    }
    state.SetLabel(worker ? "worker" : "calling thread");
}

// What a keystroke costs while the index is being read again: the database answers.
void BM_SearchDuringBuild(benchmark::State& state) {
    OpenBase& base = Base(static_cast<int>(state.range(0)), true);
    SearchIndex* index = base.repository.Index();
    sqlw::SQLiteDatabase other(base.db.FileName());
    for (auto _ : state) {
        state.PauseTiming();
        index->Refresh();
        sqlw::SQLiteStatement touch(&other);
        touch.Prepare("update T_Faq_Info set sendcount = sendcount + 1 where FaqId = 1");
        touch.Run();
        touch.Finalize();
        index->Prepare();
        state.ResumeTiming();
        FaqSearch search(&base.db, index);
        search.Search(kShapes[1].keyword);
        benchmark::DoNotOptimize(search.Count());
    }
}

// Loading the tree: into an empty repository, as at start (path 0), or again over the tree loaded
// before, which is freed first (path 1).
void BM_LoadKnowledgeBase(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    const bool again = state.range(1) == 1;
    OpenBase& base = Base(answers);
    {
        // The memory of one loaded tree, measured once in a fresh repository: what the process
        // holds once the index's worker is done, less the index.
        FaqRepository fresh(base.login);
        fresh.SetDatabase(&base.db);
        const double heapBefore = HeapMegabytes();
        fresh.LoadKnowledgeBase();
        fresh.Index()->Refresh();
        state.counters["heap_MB"] = HeapMegabytes() - heapBefore - Megabytes(fresh.Index()->MemoryBytes());
        state.counters["answers"] = static_cast<double>(fresh.Answers().size());
    }
    std::unique_ptr<FaqRepository> repository;
    for (auto _ : state) {
        if (!again) {
            state.PauseTiming();
            repository = std::make_unique<FaqRepository>(base.login);
            repository->SetDatabase(&base.db);
            state.ResumeTiming();
        } else if (!repository) {
            repository = std::make_unique<FaqRepository>(base.login);
            repository->SetDatabase(&base.db);
            repository->LoadKnowledgeBase();
            repository->Index()->Refresh();  // the index's worker is done before the timing starts
        }
        repository->LoadKnowledgeBase();
        if (!again) {
            state.PauseTiming();
            repository.reset();
            state.ResumeTiming();
        }
    }
    state.SetLabel(again ? "again" : "at start");
}

// What the program does at start with a large knowledge base, in a process of its own: open the
// file, load the tree, search once. Its peak working set is what the agent's machine must hold.
constexpr const char* kPeakChildVariable = "QV_BENCH_PEAK_CHILD";

// Runs in the child before the benchmark library starts: prints the peak and leaves.
const bool kPeakChild = [] {
    const char* path = std::getenv(kPeakChildVariable);
    if (!path) {
        return false;
    }
    {
        OpenBase base(path);
        base.repository.LoadKnowledgeBase();
        base.repository.Index()->Refresh();
        FaqSearch search(&base.db, base.repository.Index());
        search.Search(kShapes[1].keyword);
        std::printf("%zu %d\n", platform::PeakResidentBytes(), search.Count());
    }
    std::fflush(stdout);
    std::_Exit(0);
}();

// This program again, as the measuring process of the knowledge base at `path`.
FILE* StartPeakChild(const std::string& path) {
#if defined(_WIN32)
    _wputenv_s(FromUtf8(kPeakChildVariable).c_str(), FromUtf8(path).c_str());
    return _wpopen((L"\"" + platform::ModuleFileName() + L"\"").c_str(), L"r");
#else
    const std::string command = std::string(kPeakChildVariable) + "='" + path + "' '" +
                                ToUtf8(platform::ModuleFileName()) + "'";
    return popen(command.c_str(), "r");
#endif
}

void BM_PeakLoadAndSearch(benchmark::State& state) {
    const std::string path = KnowledgeBase(static_cast<int>(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        FILE* child = StartPeakChild(path);
        if (!child) {
            state.SkipWithError("cannot start the measuring process");
            return;
        }
        std::size_t bytes = 0;
        int found = 0;
        if (std::fscanf(child, "%zu %d", &bytes, &found) != 2) {
            state.SkipWithError("the measuring process gave no figure");
        }
#if defined(_WIN32)
        _pclose(child);
#else
        pclose(child);
#endif
        peak = static_cast<double>(bytes) / (1024.0 * 1024.0);
    }
    state.counters["peak_MB"] = peak;
}

// Loading first: the memory figure is most meaningful before searches have grown the heap.
BENCHMARK(BM_LoadKnowledgeBase)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"answers", "path"})
    ->Unit(benchmark::kMillisecond);
// The build posts on two threads: the CPU time is the whole process's.
BENCHMARK(BM_SearchIndexBuild)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"answers", "path"})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchDuringBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->ArgNames({"answers", "shape", "path"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAfterSend)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakLoadAndSearch)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
