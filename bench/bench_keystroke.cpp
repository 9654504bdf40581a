// links: qv_ui qv_bench_kb
// One keystroke in the search bar on generated knowledge bases of 10,000 and 100,000 answers: from
// the character reaching the edit box to the search list filled, placed and painted on the
// headless canvas, for a keyword that finds nothing, two pinyin initials, and one found in most
// answers.
#include <benchmark/benchmark.h>

#include "app/AppContext.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessDesktop.h"
#include "store/SQLiteDatabase.h"
#include "support/KnowledgeBases.h"
#include "text/Encoding.h"
#include "ui/CMiniChatDialog.h"

#include <memory>
#include <string>

namespace {

using platform::headless::HeadlessDesktop;

// The keyword typed before the measured keystroke, and the character of that keystroke.
struct Shape {
    const wchar_t* before;
    wchar_t typed;
    const char* label;
};
const Shape kShapes[] = {
    {L"xqz", L'j', "miss xqzj"},
    {L"k", L'f', "initials kf"},
    {L"d", L'e', "most de"},
};

// The program's state with one knowledge base open, and the bar docked under a chat window.
struct Bar {
    explicit Bar(int answers) {
        HeadlessDesktop::Reset();
        uikit::SkinWindow::SetResourceRoot(FromUtf8(std::string(QV_SOURCE_DIR) + "/"));
        app.m_database = std::make_unique<sqlw::SQLiteDatabase>(qvbench::KnowledgeBase(answers));
        app.m_repository.SetDatabase(app.m_database.get());
        app.m_repository.LoadKnowledgeBase();
        dialog = std::make_unique<CMiniChatDialog>(app);
        dialog->Create(platform::kNoWindow, L"ChatDialog", platform::kWsPopup | platform::kWsVisible, 0,
                       {100, 600, 700, 632});
        app.m_chat.miniChatWnd = dialog->GetHWND();
    }
    ~Bar() { dialog.reset(); }

    // One keystroke: the character as the keyboard gives it to the bar, then the paint that shows
    // the list (layout, row controls, drawing).
    void Type(wchar_t ch) {
        platform::SendWindowMessage(dialog->GetHWND(), platform::kWmChar, static_cast<platform::WParam>(ch));
        platform::SendWindowMessage(dialog->SearchList().GetHWND(), platform::kWmPaint);
    }

    CAppContext app;
    std::unique_ptr<CMiniChatDialog> dialog;
};

// One desktop holds one bar: a bar of another size replaces the previous one. The last one is left
// to the end of the process, since the desktop and window registries it would close its windows in
// may be destroyed before any static holding it.
Bar& BarWith(int answers) {
    static Bar* bar = nullptr;
    static int size = 0;
    if (!bar || size != answers) {
        delete bar;
        bar = new Bar(answers);
        size = answers;
    }
    return *bar;
}

void BM_Keystroke(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    const Shape& shape = kShapes[state.range(1)];
    Bar& bar = BarWith(answers);
    uikit::Edit& edit = *bar.dialog->SearchEdit();
    edit.SetFocus();
    // The first search reads the index; the agent's keystrokes find it ready.
    edit.SetText(shape.before);
    edit.SetSel(static_cast<int>(edit.Text().size()), static_cast<int>(edit.Text().size()));
    bar.Type(shape.typed);
    if (edit.Text() != std::wstring(shape.before) + shape.typed) state.SkipWithError("the keystroke did not reach the edit box");
    for (auto _ : state) {
        state.PauseTiming();
        edit.SetText(shape.before);
        const int end = static_cast<int>(edit.Text().size());
        edit.SetSel(end, end);
        state.ResumeTiming();
        bar.Type(shape.typed);
    }
    const CSearchListWnd& list = bar.dialog->SearchList();
    state.counters["found"] = list.ResultCount();
    state.counters["rows_made"] = list.List() ? list.List()->Count() : 0;
    state.SetLabel(shape.label);
}

}  // namespace

BENCHMARK(BM_Keystroke)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
