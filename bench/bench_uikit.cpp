// links: qv_uikit
// Long lists on the headless canvas: the virtual list filled, scrolled to its last row and emptied
// at 1,000 and 100,000 rows, and a plain list emptied (RemoveAll) at 5,000 to 100,000 rows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/Button.h"
#include "uikit/ControlHost.h"
#include "uikit/HeadlessCanvas.h"
#include "uikit/Label.h"
#include "uikit/List.h"
#include "uikit/SkinBuilder.h"
#include "uikit/VirtualList.h"

namespace {

// A search list: 300 × 88 pixels of 22-pixel rows, four on screen.
constexpr char kSkin[] = R"(<Window size="300,88">
  <VirtualList name="search_list" rowheight="22" itemlinecolor="#FFD8E6F0" itemselectedbkcolor="#FFCCE8FF"/>
</Window>)";

// A row as a search list makes it: send button, spacer, question, answer.
std::unique_ptr<uikit::ListElement> MakeRow(const std::wstring& question, const std::wstring& answer, int index) {
    auto row = std::make_unique<uikit::ListElement>();
    auto line = std::make_unique<uikit::HorizontalLayout>();
    auto send = std::make_unique<uikit::Button>();
    send->ApplyAttributeList(L"name=\"SendFaqBtn\" width=\"22\" height=\"22\" padding=\"2,1,2,1\" visible=\"false\"");
    send->SetTag(index);
    line->Add(std::move(send));
    auto spacer = std::make_unique<uikit::Control>();
    spacer->ApplyAttributeList(L"width=\"22\" padding=\"5,0,1,0\"");
    line->Add(std::move(spacer));
    auto q = std::make_unique<uikit::Label>();
    q->ApplyAttributeList(L"font=\"4\" textcolor=\"#FF0008FF\" height=\"25\"");
    q->SetText(question);
    q->SetFixedWidth(static_cast<int>(question.size()) * 12);
    line->Add(std::move(q));
    auto a = std::make_unique<uikit::Label>();
    a->ApplyAttributeList(L"font=\"0\" endellipsis=\"true\" textpadding=\"4,0,0,0\"");
    a->SetText(answer);
    line->Add(std::move(a));
    row->Add(std::move(line));
    return row;
}

class SearchListBench {
public:
    explicit SearchListBench(int answers) {
        for (int i = 0; i < answers; ++i) {
            m_questions.push_back(L"问题" + std::to_wstring(i));
            m_answers.push_back(L"亲，您好！您拍下后我们会在48小时内发货，默认发中通快递。编号 " + std::to_wstring(i));
        }
        uikit::SkinBuilder builder(m_host);
        uikit::SkinResult skin = builder.BuildFromText(kSkin);
        m_host.SetRoot(std::move(skin.root));
        m_host.SetClientSize(skin.windowSize);
        m_list = m_host.Find<uikit::VirtualList>(L"search_list");
        m_list->SetRowFactory([this](int index) {
            return MakeRow(m_questions[static_cast<size_t>(index)], m_answers[static_cast<size_t>(index)], index);
        });
        m_host.EnsureLayout();
    }

    int Count() const { return static_cast<int>(m_answers.size()); }
    uikit::VirtualList& List() { return *m_list; }
    // A frame: layout and painting of the window.
    void Frame() {
        m_canvas.ClearOps();
        m_host.Paint(m_canvas);
    }

private:
    std::vector<std::wstring> m_questions;
    std::vector<std::wstring> m_answers;
    uikit::ControlHost m_host;
    uikit::HeadlessCanvas m_canvas;
    uikit::VirtualList* m_list = nullptr;
};

// A new result: every row, the first selected, then a frame.
void BM_VirtualListFill(benchmark::State& state) {
    SearchListBench bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bench.List().SetRowCount(bench.Count());
        bench.List().SelectItem(0);
        bench.Frame();
    }
}
BENCHMARK(BM_VirtualListFill)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// End pressed: the last row selected and scrolled into view, then a frame (each iteration jumps
// between the first and the last row, so that every one scrolls the whole list).
void BM_VirtualListScrollToLast(benchmark::State& state) {
    SearchListBench bench(static_cast<int>(state.range(0)));
    bench.List().SetRowCount(bench.Count());
    bench.List().SelectItem(0);
    bench.Frame();
    for (auto _ : state) {
        bench.List().MoveSelectionByKey(bench.List().CurSel() == 0 ? uikit::kKeyEnd : uikit::kKeyHome);
        bench.Frame();
    }
}
BENCHMARK(BM_VirtualListScrollToLast)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The list emptied (the search box cleared), then a frame.
void BM_VirtualListEmpty(benchmark::State& state) {
    SearchListBench bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        bench.List().SetRowCount(bench.Count());
        bench.List().EnsureVisible(bench.Count() / 2);
        bench.Frame();
        state.ResumeTiming();
        bench.List().SetRowCount(0);
        bench.Frame();
    }
}
BENCHMARK(BM_VirtualListEmpty)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A plain list holding one control per row, emptied at once.
void BM_ListRemoveAll(benchmark::State& state) {
    uikit::ControlHost host;
    host.SetRoot(std::make_unique<uikit::List>());
    auto* list = static_cast<uikit::List*>(host.Root());
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < rows; ++i) {
            auto item = std::make_unique<uikit::ListItem>();
            item->SetText(L"row");
            list->Add(std::move(item));
        }
        state.ResumeTiming();
        list->RemoveAll();
    }
}
BENCHMARK(BM_ListRemoveAll)->Arg(5000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
