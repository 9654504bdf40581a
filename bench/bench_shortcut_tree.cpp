// links: qv_ui qv_bench_kb
// Opening the shortcut replies window on generated knowledge bases of 1,000 and 10,000 answers: the
// skin loaded and the tree of every category and answer built, as the agent waits for it.
#include <benchmark/benchmark.h>

#include "app/AppContext.h"
#include "platform/headless/HeadlessDesktop.h"
#include "store/SQLiteDatabase.h"
#include "support/KnowledgeBases.h"
#include "text/Encoding.h"
#include "ui/CShortCutWnd.h"

#include <memory>
#include <string>

namespace {

using platform::headless::HeadlessDesktop;

void BM_OpenShortcutReplies(benchmark::State& state) {
    HeadlessDesktop::Reset();
    uikit::SkinWindow::SetResourceRoot(FromUtf8(std::string(QV_SOURCE_DIR) + "/"));
    CAppContext app;
    app.m_database = std::make_unique<sqlw::SQLiteDatabase>(qvbench::KnowledgeBase(static_cast<int>(state.range(0))));
    app.m_repository.SetDatabase(app.m_database.get());
    app.m_repository.LoadKnowledgeBase();
    for (auto _ : state) {
        CShortCutWnd window(app);
        window.Create(platform::kNoWindow, L"", CShortCutWnd::kWindowStyle, 0);
        benchmark::DoNotOptimize(window.Tree());
        state.PauseTiming();
        window.Close(2);
        HeadlessDesktop::RunPosted();
        state.ResumeTiming();
    }
    app.m_repository.SetDatabase(nullptr);
    HeadlessDesktop::Reset();
}
BENCHMARK(BM_OpenShortcutReplies)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
