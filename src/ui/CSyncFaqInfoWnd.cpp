// The synchronisation window in its two modes, and how its openers run it.
#include "ui/CSyncFaqInfoWnd.h"

#include "app/AppContext.h"
#include "app/Settings.h"
#include "platform/Message.h"
#include "platform/MessageBox.h"
#include "platform/MessageIds.h"
#include "platform/Window.h"
#include "store/SQLiteException.h"
#include "ui/BindControl.h"
#include "ui/CFaqSortWnd.h"
#include "ui/CMainWnd.h"
#include "ui/models/SyncWindows.h"
#include "uikit/Button.h"
#include "uikit/Event.h"
#include "uikit/Label.h"
#include "uikit/List.h"
#include "uikit/Progress.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Caption of the message box RunSyncWindow shows when a run reports trouble.
const wchar_t* const kCaption = L"Quorvin";
constexpr std::uint32_t kDialogStyle = platform::kWsPopup | platform::kWsVisible | platform::kWsClipSiblings |
                                       platform::kWsClipChildren | platform::kWsCaption | platform::kWsSysMenu;

// The first upload as public: every local row the server does not have yet becomes public.
const char* const kCategoriesToPublic = "update T_Cate_Info set CateType = 1 where CateType=2 and ServerId <=0";
// Runs together with kCategoriesToPublic, and only when the private option is not chosen.
const char* const kAnswersToPublic = "update T_Faq_Info set FaqType = 1 where FaqType=2 and ServerId <=0";

// While the worker writes the knowledge base nothing else of the program may read it: the chat
// poll pauses (docking lays the panel out anew, which reads answers) and the program's other windows
// take no input. Each is given back as it was.
class KnowledgeBaseLent {
public:
    // Saves the poll flag and then clears it. Of the chat windows and the manage window, only
    // those that exist and are still enabled are disabled and remembered. A window that was
    // already disabled is therefore left disabled afterwards.
    explicit KnowledgeBaseLent(CAppContext& app) : m_chat(app.m_chat), m_pollWasOn(app.m_chat.deliveryIdle) {
        m_chat.deliveryIdle = false;
        std::vector<platform::NativeWnd> windows{m_chat.miniChatWnd, m_chat.searchListWnd, m_chat.faqWnd};
        if (g_mainWnd && g_mainWnd->ManageWindow()) windows.push_back(g_mainWnd->ManageWindow()->GetHWND());
        for (platform::NativeWnd wnd : windows) {
            if (wnd == platform::kNoWindow || !platform::IsWindowEnabled(wnd)) continue;
            platform::EnableWindow(wnd, false);
            m_disabled.push_back(wnd);
        }
    }
    // IsWindow guards windows that closed during the run. The poll flag goes back to its saved
    // value rather than to true.
    ~KnowledgeBaseLent() {
        for (platform::NativeWnd wnd : m_disabled) {
            if (platform::IsWindow(wnd)) platform::EnableWindow(wnd, true);
        }
        m_chat.deliveryIdle = m_pollWasOn;
    }
    // Copying is deleted because a copy would re-enable the same windows and restore the flag a
    // second time.
    KnowledgeBaseLent(const KnowledgeBaseLent&) = delete;
    KnowledgeBaseLent& operator=(const KnowledgeBaseLent&) = delete;

private:
    chat::ChatTracking& m_chat;
    const bool m_pollWasOn;
    std::vector<platform::NativeWnd> m_disabled;
};

}  // namespace

CSyncFaqInfoWnd::CSyncFaqInfoWnd(CAppContext& app, bool firstUpload) : m_app(app), m_firstUpload(firstUpload) {}

// The worker's lambda captures this, so the thread must end before the object does. Destroying a
// std::thread that is still joinable would call std::terminate.
CSyncFaqInfoWnd::~CSyncFaqInfoWnd() {
    if (m_worker.joinable()) m_worker.join();
}

// In sync-only mode the worker starts at once and none of the upload controls are bound. In
// first-upload mode nothing runs until the upload button is clicked.
void CSyncFaqInfoWnd::InitWindow() {
    const std::wstring name = GetWindowClassName();
    m_progress = ui::BindControl<uikit::Progress>(*this, name, L"progress");
    if (m_progress) {
        // A range of 0 to 1 with value 0 shows an empty bar until the first step message sets the
        // real total.
        m_progress->SetRange(0, 1);
        m_progress->SetValue(0);
    }
    if (!m_firstUpload) {
        StartWorker();
        return;
    }
    m_uploadBtn = ui::BindControl<uikit::Button>(*this, name, L"uploadbtn");
    m_cateTip = ui::BindControl<uikit::Label>(*this, name, L"catetip");
    m_privateCate = ui::BindControl<uikit::Option>(*this, name, L"privateCate");
    m_publicCate = ui::BindControl<uikit::Option>(*this, name, L"publicCate");
    m_cateList = ui::BindControl<uikit::List>(*this, name, L"faq_cate_list");
    // The progress bar appears once the upload has been asked for.
    if (m_progress) m_progress->SetVisible(false);
    FillCategoryList();
    UpdateCateTip();
}

// One row per top-level category, private categories first, then public. Each row's tooltip
// repeats the name in case it is cut off. Row 0 is selected afterwards.
void CSyncFaqInfoWnd::FillCategoryList() {
    if (!m_cateList) return;
    m_cateList->RemoveAll();
    for (FaqInfo* root : {&m_app.m_repository.PrivateRoot(), &m_app.m_repository.PublicRoot()}) {
        for (const auto& category : root->children) {
            auto row = std::make_unique<uikit::ListElement>();
            row->SetFixedHeight(kCateRowHeight);
            auto* label = row->Add(std::make_unique<uikit::Label>());
            label->ApplyAttributeList(kCateRowAttributes);
            label->SetText(category->name);
            label->SetToolTip(category->name);
            m_cateList->Add(std::move(row));
        }
    }
    m_cateList->SelectItem(0, false);
}

// The private tip shows only while the private option exists and is selected; otherwise the public
// tip shows.
void CSyncFaqInfoWnd::UpdateCateTip() {
    if (!m_cateTip) return;
    const bool privateChosen = m_privateCate && m_privateCate->IsSelected();
    m_cateTip->SetText(privateChosen ? ui::kPrivateCateTip : ui::kPublicCateTip);
}

// In sync-only mode every notification is ignored.
void CSyncFaqInfoWnd::Notify(uikit::Notification& n) {
    if (!m_firstUpload || !n.sender) return;
    if (n.type == uikit::kNotifySelectChanged && (n.sender == m_privateCate || n.sender == m_publicCate)) {
        UpdateCateTip();
        return;
    }
    if (n.type == uikit::kNotifyClick && n.sender == m_uploadBtn) OnUpload();
}

// When the private option is missing or not selected, local rows with no server id move from type
// 2 to type 1 before the upload. The knowledge base is reloaded even if the SQL failed. The
// controls are disabled so the upload cannot be asked for twice.
void CSyncFaqInfoWnd::OnUpload() {
    if (!(m_privateCate && m_privateCate->IsSelected())) {
        try {
            m_app.m_repository.ExecuteCounting(kCategoriesToPublic);
            m_app.m_repository.ExecuteCounting(kAnswersToPublic);
        } catch (const sqlw::SQLiteException&) {
            // A file that takes no writes holds the upload back as well; the run then says so.
        }
        m_app.m_repository.LoadKnowledgeBase();
    }
    for (uikit::Control* control : std::initializer_list<uikit::Control*>{m_publicCate, m_privateCate, m_uploadBtn}) {
        if (control) control->SetEnabled(false);
    }
    if (m_cateTip) m_cateTip->SetVisible(false);
    if (m_progress) m_progress->SetVisible(true);
    StartWorker();
}

// Without m_app.m_edits the done message is posted at once. Complete then finds no worker to join
// and advances the sync times from the default result.
void CSyncFaqInfoWnd::StartWorker() {
    if (!m_app.m_edits) {
        // Nothing to synchronise with: the run ends at once, having brought nothing up to date.
        PostMessage(platform::kWmSyncDone);
        return;
    }
    const platform::NativeWnd wnd = GetHWND();
    // The steps are counted on the worker thread and carried to the window in posted messages; the
    // controls change on the UI thread only.
    net::SyncProgress progress{
        [this, wnd](int total) {
            m_stepsTotal = total;
            m_stepsDone = 0;
            platform::PostWindowMessage(wnd, platform::kWmSyncStep, 0, static_cast<platform::LParam>(total));
        },
        [this, wnd] {
            // Each step posts (done, total). A total of 3 gives the messages (1,3), (2,3) and
            // (3,3).
            ++m_stepsDone;
            platform::PostWindowMessage(wnd, platform::kWmSyncStep, static_cast<platform::WParam>(m_stepsDone),
                                        static_cast<platform::LParam>(m_stepsTotal));
        }};
    net::SyncJob job{m_app.m_session, m_app.m_repository, *m_app.m_edits, m_app.m_images.get(), m_options, progress};
    // The job is copied into the thread. SyncWorker writes m_result, which Complete reads only
    // after joining the thread.
    m_worker = std::thread([this, job, wnd] { net::SyncWorker(job, m_result, wnd, m_app.m_uiTasks); });
}

// Escape is reported as taken, so it cannot end the window while the run goes on.
bool CSyncFaqInfoWnd::ResponseDefaultKeyEvent(int key) { return key == uikit::kKeyEscape; }

platform::LResult CSyncFaqInfoWnd::HandleCustomMessage(platform::MessageId message, platform::WParam wParam,
                                                       platform::LParam lParam, bool& handled) {
    // handled is set first so that a swallowed close counts as handled. It is cleared at the end
    // for any other message.
    handled = true;
    // Nor does the system's close: the window ends when the run does.
    if (message == platform::kWmClose && !m_finished) return 0;
    try {
        if (message == platform::kWmSyncStep) {
            ShowStep(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        }
        if (message == platform::kWmSyncDone) {
            Complete();
            return 0;
        }
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("CSyncFaqInfoWnd::HandleMessage: ") + error.what());
    }
    handled = false;
    return 0;
}

void CSyncFaqInfoWnd::ShowStep(int done, int total) {
    if (!m_progress) return;
    // std::max keeps the range non-empty: a total of 0 gives a range of 0 to 1 with value 0.
    m_progress->SetRange(0, std::max(1, total));
    m_progress->SetValue(done);
}

void CSyncFaqInfoWnd::Complete() {
    // The join must come before m_result is read, because the worker writes m_result.
    if (m_worker.joinable()) m_worker.join();
    net::AdvanceSyncTimes(m_result, m_app.m_login, m_app.m_privateUpdateDate, m_app.m_publicUpdateDate);
    SaveSettings(m_app);
    if (g_mainWnd && g_mainWnd->FaqPanel()) g_mainWnd->FaqPanel()->RebuildTags(false);
    // m_finished must be set before Close, or HandleCustomMessage would swallow this close.
    m_finished = true;
    Close(1);
}

// A sync needs both the database and m_app.m_edits. Without them, both parts are marked as not
// stored. ForceDownload and ClearAndDownload both force the download, but only ClearAndDownload
// clears local data. Returns true only when ui::SyncTroubleText gives no text.
bool RunSyncWindow(CAppContext& app, platform::NativeWnd owner, ui::SyncKind kind) {
    net::SyncResult result;
    if (app.m_database && app.m_edits) {
        CSyncFaqInfoWnd wnd(app, kind == ui::SyncKind::FirstUpload);
        wnd.SetForceDownload(kind == ui::SyncKind::ForceDownload || kind == ui::SyncKind::ClearAndDownload);
        wnd.SetClearLocal(kind == ui::SyncKind::ClearAndDownload);
        // Declared after wnd, so it is destroyed first. The windows are re-enabled and the poll
        // flag restored when this block ends, whether or not Create succeeded.
        const KnowledgeBaseLent lent(app);
        if (wnd.Create(owner, L"", kDialogStyle, 0) != platform::kNoWindow) {
            wnd.CenterWindow();
            // The result is taken only when the run closed with 1. A failed Create leaves the
            // default result.
            if (wnd.ShowModal() == 1) result = wnd.Result();
        }
    } else {
        result.privateNotStored = result.publicNotStored = true;
    }
    const std::wstring trouble = ui::SyncTroubleText(result);
    if (trouble.empty()) return true;
    // Any trouble text is shown in an information box over the owner before false is returned.
    platform::ShowMessageBox(owner, trouble, kCaption, platform::MsgIcon::Information);
    return false;
}
