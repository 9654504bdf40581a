// Control behaviour and notifications, driven through a window-less host loaded with the sample skin.
#include "GalleryFixture.h"

#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"
#include "uikit/List.h"
#include "uikit/Progress.h"
#include "uikit/Tree.h"
#include "uikit/VirtualList.h"
#include "uikit/WebBrowser.h"

#include <gtest/gtest.h>

namespace {

using uikittest::GalleryHost;
using uikittest::Seen;
using Seens = std::vector<Seen>;

// Helpers over the gallery host: Type sends each character through host.Char, Focus gives focus by
// clicking the named control, and Only keeps the recorded notifications of one type in their
// order.
class Controls : public GalleryHost {
protected:
    void Type(const std::wstring& text) {
        for (wchar_t ch : text) host.Char(ch);
    }
    // Focusing by a click also raises that click's notifications, such as setfocus.
    void Focus(const std::wstring& name) { Click(*host.FindControl(name)); }
    Seens Only(const std::wstring& type) const {
        Seens picked;
        for (const auto& s : seen) {
            if (s.type == type) picked.push_back(s);
        }
        return picked;
    }
};

TEST_F(Controls, ButtonClicksOnlyWhenPressedAndReleasedOverIt) {
    auto& ok = Get<uikit::Button>(L"okbtn");
    std::vector<std::wstring> order;
    ok.AddNotifyHandler([&](uikit::Notification& n) { order.push_back(L"own " + n.type); });
    host.SetNotifyListener([&](uikit::Notification& n) { order.push_back(L"window " + n.type); });
    Click(ok);
    // The control's own handler runs before the window's listener.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"own click", L"window click"}));

    order.clear();
    uikit::Point inside = ok.GetRect().Center();
    // Pressed on the button but released over cancelbtn: no click, and the button is not left
    // pushed.
    host.ButtonDown(inside);
    host.ButtonUp(host.FindControl(L"cancelbtn")->GetRect().Center());
    EXPECT_TRUE(order.empty()) << "released elsewhere";
    EXPECT_FALSE(ok.IsPushed());

    ok.SetEnabled(false);
    Click(ok);
    // The button is enabled again but its parent is disabled, so the second click is ignored as
    // well.
    host.FindControl(L"buttons")->SetEnabled(false);
    ok.SetEnabled(true);
    Click(ok);
    EXPECT_TRUE(order.empty()) << "disabled, itself or through its parent";
}

TEST_F(Controls, OptionsOfAGroupAndCheckBoxes) {
    Click(*host.FindControl(L"noteTabBtn"));
    // The group's previously selected option reports its deselection before the new option's
    // selection, and the click comes last.
    EXPECT_EQ(seen, (Seens{{L"selectchanged", L"faqTabBtn"}, {L"selectchanged", L"noteTabBtn"}, {L"click", L"noteTabBtn"}}));
    EXPECT_FALSE(Get<uikit::Option>(L"faqTabBtn").IsSelected());

    seen.clear();
    Click(*host.FindControl(L"noteTabBtn"));
    EXPECT_EQ(seen, (Seens{{L"click", L"noteTabBtn"}})) << "a selected option of a group stays selected";

    seen.clear();
    auto& saveinfo = Get<uikit::CheckBox>(L"saveinfo");
    Click(saveinfo);
    // Two clicks toggle the box twice: two selectchanged notifications, ending unchecked.
    Click(saveinfo);
    EXPECT_FALSE(saveinfo.IsChecked());
    EXPECT_EQ(Only(L"selectchanged"), (Seens{{L"selectchanged", L"saveinfo"}, {L"selectchanged", L"saveinfo"}}));

    // Coupled boxes, as the login form couples them: the program's change notifies too.
    seen.clear();
    auto& autologin = Get<uikit::CheckBox>(L"autologin");
    // This handler runs before the window's listener, so the selectchanged from saveinfo, raised
    // inside it, is recorded ahead of autologin's own.
    autologin.AddNotifyHandler([&](uikit::Notification&) {
        if (autologin.IsChecked()) saveinfo.SetChecked(true);
    });
    Click(autologin);
    EXPECT_TRUE(saveinfo.IsChecked());
    EXPECT_EQ(Only(L"selectchanged"), (Seens{{L"selectchanged", L"saveinfo"}, {L"selectchanged", L"autologin"}}));
    seen.clear();
    // The second argument false suppresses the notification.
    saveinfo.SetChecked(false, false);
    EXPECT_TRUE(seen.empty()) << "a silent change";
}

TEST_F(Controls, EditTypingReturnKeysAndTip) {
    auto& edit = Get<uikit::Edit>(L"username");
    EXPECT_EQ(edit.DisplayText(), L"输入关键字或拼音搜索");
    Focus(L"username");
    EXPECT_TRUE(edit.IsFocused());
    EXPECT_EQ(edit.DisplayText(), L"") << "no tip while focused";
    // Trace: "kf" raises one textchanged per character; Down leaves the text as it is; Back
    // deletes the f, raising keydown and then textchanged; "客" appends, giving "k客"; Return raises
    // keydown and then return.
    Type(L"kf");
    host.KeyDown(uikit::kKeyDown);
    host.KeyDown(uikit::kKeyBack);
    Type(L"客");
    host.KeyDown(uikit::kKeyReturn);
    EXPECT_EQ(edit.Text(), L"k客");
    EXPECT_EQ(seen, (Seens{{L"setfocus", L"username"},
                           {L"textchanged", L"username"},
                           {L"textchanged", L"username"},
                           {L"keydown", L"username", uikit::kKeyDown},
                           {L"keydown", L"username", uikit::kKeyBack},
                           {L"textchanged", L"username"},
                           {L"textchanged", L"username"},
                           {L"keydown", L"username", uikit::kKeyReturn},
                           {L"return", L"username"}}));

    seen.clear();
    edit.SetText(L"");
    EXPECT_TRUE(seen.empty()) << "the program's own change is silent";
    Focus(L"password");
    EXPECT_EQ(seen, (Seens{{L"killfocus", L"username"}, {L"setfocus", L"password"}}));
    EXPECT_EQ(edit.DisplayText(), L"输入关键字或拼音搜索");
    // The password edit displays one asterisk for each character.
    Type(L"p4");
    EXPECT_EQ(Get<uikit::Edit>(L"password").DisplayText(), L"**");

    // The length limit and control characters.
    Focus(L"username");
    // Forty-five letters are typed but the text stops at 40 characters; the tab and delete
    // characters typed after them add nothing.
    Type(std::wstring(45, L'x') + L"\t\x7f");
    EXPECT_EQ(edit.Text().size(), 40u);
}

TEST_F(Controls, EditSelectionAndClipboard) {
    std::wstring clipboard = L"第一行\r\n第二行";
    // The host reads and writes the clipboard through these two lambdas, so the local string acts
    // as the clipboard.
    host.SetClipboard([&] { return clipboard; }, [&](const std::wstring& text) { clipboard = text; });

    auto& single = Get<uikit::Edit>(L"username");
    Focus(L"username");
    host.KeyDown('V', uikit::kModCtrl);
    EXPECT_EQ(single.Text(), L"第一行") << "a single-line edit keeps the first line";

    auto& rich = Get<uikit::RichEdit>(L"faqansweredit");
    Focus(L"faqansweredit");
    host.KeyDown('V', uikit::kModCtrl);
    // The rich edit pastes both lines with their CRLF, then Return inserts a bare "\n" before
    // "ok".
    host.KeyDown(uikit::kKeyReturn);
    Type(L"ok");
    EXPECT_EQ(rich.Text(), L"第一行\r\n第二行\nok");
    seen.clear();
    // Selects the first three characters; Ctrl+X moves them to the clipboard and raises a single
    // textchanged.
    rich.SetSel(0, 3);
    EXPECT_EQ(rich.SelectedText(), L"第一行");
    host.KeyDown('X', uikit::kModCtrl);
    EXPECT_EQ(clipboard, L"第一行");
    EXPECT_EQ(rich.Text(), L"\r\n第二行\nok");
    EXPECT_EQ(seen, (Seens{{L"textchanged", L"faqansweredit"}}));
    host.KeyDown(uikit::kKeyEnd);
    // From the end, two Shift+Left presses select the last two characters, "ok".
    host.KeyDown(uikit::kKeyLeft, uikit::kModShift);
    host.KeyDown(uikit::kKeyLeft, uikit::kModShift);
    host.KeyDown('C', uikit::kModCtrl);
    EXPECT_EQ(clipboard, L"ok");
    host.KeyDown('A', uikit::kModCtrl);
    EXPECT_EQ(rich.SelectedText(), rich.Text());
    host.KeyDown(uikit::kKeyDelete);
    EXPECT_EQ(rich.Text(), L"");
    EXPECT_FALSE(rich.CanPaste() && clipboard.empty());

    auto& password = Get<uikit::Edit>(L"password");
    password.SetText(L"secret");
    // Copy and Cut on the password edit leave the clipboard and the text as they were.
    password.SelectAll();
    password.Copy();
    password.Cut();
    EXPECT_EQ(clipboard, L"ok") << "a password never reaches the clipboard";
    EXPECT_EQ(password.Text(), L"secret");
}

TEST_F(Controls, ListRowsRaiseItemNotificationsWithTheRowAsSender) {
    auto& list = Get<uikit::List>(L"faq_list");
    auto& row2 = Get<uikit::ListElement>(L"row2");
    uikit::Control& label = *host.FindControl(L"row2text");
    // Clicking the label inside row2 selects index 1 of the list: itemselect is raised by the list
    // with the index, itemclick by the row.
    Click(label);
    EXPECT_EQ(list.CurSel(), 1);
    EXPECT_TRUE(row2.IsSelected());
    EXPECT_EQ(seen, (Seens{{L"itemselect", L"faq_list", 1}, {L"itemclick", L"row2"}}));

    seen.clear();
    uikit::Point pt = label.GetRect().Center();
    // A double click with its release gives one itemdbclick and no itemclick; the right press and
    // release give itemrclick.
    host.DoubleClick(pt);
    host.ButtonUp(pt);
    host.RightButtonDown(pt);
    host.RightButtonUp(pt);
    EXPECT_EQ(seen, (Seens{{L"itemdbclick", L"row2"}, {L"itemrclick", L"row2"}}));

    seen.clear();
    // With double-click notification off, and then the row disabled, none of the three actions
    // raises anything.
    row2.SetDoubleClickNotify(false);
    host.DoubleClick(pt);
    row2.SetEnabled(false);
    host.RightButtonDown(pt);
    Click(label);
    EXPECT_TRUE(seen.empty());

    // Arrow keys move the selection once the list has the focus.
    row2.SetEnabled(true);
    Click(*host.FindControl(L"row1"));
    seen.clear();
    // Clicking row1 gave the list the focus; of the two Down presses, only one itemselect, at
    // index 1, is recorded.
    host.KeyDown(uikit::kKeyDown);
    host.KeyDown(uikit::kKeyDown);
    EXPECT_EQ(seen, (Seens{{L"itemselect", L"faq_list", 1}}));
}

TEST_F(Controls, RowHoverEntersOnceAndLeavesWhenThePointerLeavesTheRow) {
    auto& row2 = Get<uikit::ListElement>(L"row2");
    auto& send = Get<uikit::Button>(L"SendFaqBtn");
    auto& placeholder = *host.FindControl(L"placeholder");
    std::vector<std::wstring> events;
    // What a search row does: show the send button while the pointer is over the row.
    row2.AddEventFilter([&](uikit::Event& e) {
        if (e.type == uikit::EventType::MouseEnter) {
            events.push_back(L"enter");
            send.SetVisible(true);
            placeholder.SetVisible(false);
        } else if (e.type == uikit::EventType::MouseLeave) {
            events.push_back(L"leave");
            send.SetVisible(false);
            placeholder.SetVisible(true);
        }
        return false;
    });
    host.MouseMove(host.FindControl(L"row2text")->GetRect().Center());
    // Lays the controls out after the visibility change, so the send button has a rect to move
    // onto.
    host.EnsureLayout();
    host.MouseMove(send.GetRect().Center());
    // The pointer is over the send button, still inside row2, so no leave is raised.
    EXPECT_EQ(host.Hot(), &send);
    EXPECT_EQ(events, (std::vector<std::wstring>{L"enter"})) << "moving inside the row is not leaving it";

    seen.clear();
    Click(send);
    EXPECT_EQ(seen, (Seens{{L"click", L"SendFaqBtn"}})) << "the button takes its own click, the row stays quiet";

    host.MouseMove(host.FindControl(L"row1")->GetRect().Center());
    EXPECT_EQ(events, (std::vector<std::wstring>{L"enter", L"leave"}));
    EXPECT_FALSE(send.IsVisible());
    host.MouseMove(host.FindControl(L"row2text")->GetRect().Center());
    // Leaving the whole window also counts as leaving the row.
    host.MouseLeaveWindow();
    EXPECT_EQ(events, (std::vector<std::wstring>{L"enter", L"leave", L"enter", L"leave"}));
}

TEST_F(Controls, HandlersMayRemoveTheSenderAndFocusedControls) {
    auto& list = Get<uikit::List>(L"faq_list");
    list.AddNotifyHandler([&](uikit::Notification& n) {
        // Every row is removed from inside the selection notification, while row1's click is still
        // being handled.
        if (n.type == L"itemselect") list.RemoveAll();
    });
    Focus(L"username");
    auto& row1 = *host.FindControl(L"row1");
    Click(row1);  // the row is removed in the middle of its own click
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurSel(), -1);
    EXPECT_EQ(host.FindControl(L"row1"), nullptr);
    // The focus stays on the list that the click focused, not on the removed row.
    EXPECT_EQ(host.Focus(), &list);

    // Removing the focused control's container leaves no focus behind.
    auto& buttons = Get<uikit::Container>(L"root");
    Focus(L"username");
    // Removing the focused edit from the container clears the host's focus, and a key then finds
    // no control to handle it.
    buttons.Remove(host.FindControl(L"username"));
    EXPECT_EQ(host.Focus(), nullptr);
    EXPECT_FALSE(host.KeyDown(uikit::kKeyReturn));
}

TEST(ControlTree, DumpShowsEveryControlOnOneLineByDepth) {
    uikit::ControlHost host;
    uikit::SkinBuilder builder(host);
    uikit::SkinResult skin = builder.BuildFromText(
        R"(<VerticalLayout name="root"><HorizontalLayout height="20"><Edit name="pw" password="true" text="secret"/>)"
        R"(<Label name="note" text="a&#10;&quot;b&quot;" visible="false" enabled="false"/></HorizontalLayout>)"
        R"(<VirtualList name="rows" rowheight="10"/></VerticalLayout>)");
    ASSERT_TRUE(skin.Ok());
    host.SetRoot(std::move(skin.root));
    host.SetClientSize({100, 50});
    host.Find<uikit::VirtualList>(L"rows")->SetRowFactory([](int) { return std::make_unique<uikit::ListItem>(); });
    // A hundred thousand rows, yet the dump lists only row items built by the factory under the
    // list.
    host.Find<uikit::VirtualList>(L"rows")->SetRowCount(100000);
    host.SetFocus(host.FindControl(L"pw"));
    host.EnsureLayout();
    // Each line gives the type, the quoted name, the rect and any state; the password's text is
    // masked, and the label's newline and quotes are escaped.
    std::wstring dump = host.DumpTree();
    std::wstring expected =
        L"VerticalLayout \"root\" [0,0,100,50]\n"
        L"  HorizontalLayout \"\" [0,0,100,20]\n"
        L"    Edit \"pw\" [0,0,100,20] focused text=\"******\"\n"
        L"    Label \"note\" [0,0,0,0] hidden disabled text=\"a\\n\\\"b\\\"\"\n"
        L"  VirtualList \"rows\" [0,20,100,50] rows=100000 sel=-1 top=0\n";
    ASSERT_EQ(dump.substr(0, expected.size()), expected);
    // Twenty-nine characters is exactly the first row's line: a row of height 10 placed directly
    // below the layout's 20.
    EXPECT_EQ(dump.substr(expected.size(), 29), L"    ListItem \"\" [0,20,92,30]\n") << "rows below their list";
}

TEST(ControlTree, SkinImagesResolveAgainstTheResourceFolderAndFullPathsStayAsGiven) {
    uikit::ControlHost host;
    host.SetResourcePath(L"/opt/quorvin/skins/default/");
    // Relative names are appended to the resource path, which ends with a slash.
    EXPECT_EQ(host.ResolveImage(L"misc/close.png"), L"/opt/quorvin/skins/default/misc/close.png");
    // Pictures of the knowledge base are named by their full path, on either system.
    EXPECT_EQ(host.ResolveImage(L"/home/agent/faqdata/images/a.png"), L"/home/agent/faqdata/images/a.png");
    EXPECT_EQ(host.ResolveImage(L"C:\\Quorvin\\faqdata\\images\\a.png"), L"C:\\Quorvin\\faqdata\\images\\a.png");
    EXPECT_EQ(host.ResolveImage(L"\\\\server\\share\\a.png"), L"\\\\server\\share\\a.png");
}

TEST_F(Controls, TreeNodesExpandCheckHideAndNest) {
    auto& tree = Get<uikit::TreeView>(L"faqtreeview");
    auto& pubroot = Get<uikit::TreeNode>(L"pubroot");
    auto& answer2 = Get<uikit::TreeNode>(L"answer2");
    auto& answer3 = Get<uikit::TreeNode>(L"answer3");

    Click(*pubroot.FolderButton());
    EXPECT_TRUE(pubroot.IsExpanded());
    EXPECT_TRUE(answer3.IsVisible());
    // The check box part only toggles the check; the item part selects the node, raising
    // selectchanged from the node, itemselect with index 2 from the tree, then itemclick.
    Click(*answer2.CheckBoxPart());
    EXPECT_TRUE(answer2.IsChecked());
    Click(*answer2.ItemPart());
    EXPECT_EQ(seen, (Seens{{L"selectchanged", L"answer2"}, {L"itemselect", L"faqtreeview", 2}, {L"itemclick", L"answer2"}}));

    // Filtering: only ticked answers stay visible; a collapsed parent hides its children anyway.
    for (uikit::TreeNode* node : tree.AllNodes()) {
        if (node->UserData() == L"faq") node->SetVisible(node->IsChecked());
    }
    EXPECT_TRUE(Get<uikit::TreeNode>(L"answer1").IsVisible());
    EXPECT_FALSE(answer3.IsVisible());
    answer3.SetVisible(true);
    // Collapsing privroot hides answer2 on screen, while IsNodeVisible still reports the node's
    // own flag; answer3, under pubroot, stays visible.
    Get<uikit::TreeNode>(L"privroot").SetExpanded(false);
    EXPECT_FALSE(answer2.IsVisible());
    EXPECT_TRUE(answer2.IsNodeVisible());
    EXPECT_TRUE(answer3.IsVisible());

    // Keyboard moves skip hidden rows: privroot (0) → pubroot (3).
    tree.SelectItem(0);
    tree.SetFocus();
    // From index 0, Down skips the hidden rows 1 and 2 and lands on index 3.
    host.KeyDown(uikit::kKeyDown);
    EXPECT_EQ(tree.CurSel(), 3);

    // Inserting at the front while walking a list from its end keeps the list's order.
    auto& privroot = Get<uikit::TreeNode>(L"privroot");
    // Each node is inserted at index 0, so z3, z2, z1 end up as z1, z2, z3, and AllNodes lists
    // each one directly before its own child.
    for (const wchar_t* text : {L"z3", L"z2", L"z1"}) {
        auto node = std::make_unique<uikit::TreeNode>();
        node->SetText(text);
        auto grandchild = std::make_unique<uikit::TreeNode>();
        grandchild->SetText(std::wstring(text) + L".1");
        node->AddChildNode(std::move(grandchild));
        privroot.AddChildNode(std::move(node), 0);
    }
    std::vector<std::wstring> order;
    for (uikit::TreeNode* node : tree.AllNodes()) order.push_back(node->Text());
    EXPECT_EQ(order, (std::vector<std::wstring>{L"个人分类", L"z1", L"z1.1", L"z2", L"z2.1", L"z3", L"z3.1", L"01.你好",
                                                L"02.再见", L" 公共分类", L"01.公共"}));
    // A top node has depth 0, so the grandchild of privroot is at depth 2.
    EXPECT_EQ(privroot.ChildNodeAt(0)->ChildNodeAt(0)->Depth(), 2);

    // Removing a top node removes its whole subtree with it.
    EXPECT_TRUE(tree.RemoveNode(&privroot));
    order.clear();
    for (uikit::TreeNode* node : tree.AllNodes()) order.push_back(node->Text());
    EXPECT_EQ(order, (std::vector<std::wstring>{L" 公共分类", L"01.公共"}));
    EXPECT_EQ(tree.TopNodes().size(), 1u);
}

TEST_F(Controls, ComboChoosesWithTheKeyboardWhileEnabled) {
    auto& combo = Get<uikit::Combo>(L"typecombo");
    Click(combo);
    EXPECT_TRUE(combo.IsDropped());
    host.KeyDown(uikit::kKeyDown);
    host.KeyDown(uikit::kKeyDown);
    host.KeyDown(uikit::kKeyReturn);
    EXPECT_EQ(combo.CurSel(), 1);
    EXPECT_FALSE(combo.IsDropped());
    // dropdown carries 1 when the list opens and 0 when it closes; two Down presses and Return
    // choose index 1.
    EXPECT_EQ(seen, (Seens{{L"dropdown", L"typecombo", 1}, {L"itemselect", L"typecombo", 1}, {L"dropdown", L"typecombo", 0}}));
    EXPECT_EQ(combo.ItemAt(combo.CurSel())->Tag(), 1);

    seen.clear();
    combo.SetEnabled(false);
    // While disabled, the combo neither drops nor reacts to keys, and its selection stays where it
    // was.
    Click(combo);
    host.KeyDown(uikit::kKeyUp);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(combo.CurSel(), 1);

    // Fails while there is no item at index 2; after AddItem the same index can be selected.
    EXPECT_FALSE(combo.SelectItem(2));
    combo.AddItem(L"新", 7, L"textpadding=\"3,0,3,0\"");
    EXPECT_TRUE(combo.SelectItem(2, false));
    // Removing item 0 shifts the selection from 2 to 1.
    EXPECT_TRUE(combo.RemoveItem(0));
    EXPECT_EQ(combo.CurSel(), 1);
}

TEST_F(Controls, RichLabelRaisesLinkOnlyFromTheLink) {
    auto& label = Get<uikit::RichLabel>(L"userinfo");
    auto links = label.LinkRects();
    ASSERT_EQ(links.size(), 1u);
    // "登录后即可多机器使用, " is 10 wide characters and 2 narrow ones: the link starts at 10 + 134.
    EXPECT_EQ(links[0].first.left, 144);
    EXPECT_EQ(links[0].first.Width(), 48);

    uikit::Point onLink = links[0].first.Center();
    host.MouseMove(onLink);
    host.ButtonDown(onLink);
    // Only a press and release on the link raise a notification, carrying its target; the press
    // elsewhere raises nothing.
    host.ButtonUp(onLink);
    host.ButtonDown({20, 50});
    host.ButtonUp({20, 50});
    EXPECT_EQ(seen, (Seens{{L"link", L"userinfo", 0, L"app:login"}}));

    label.SetText(L"{c #ff1a66a2}<b>欢迎 张三  <b>{/c}");
    // Text without link markup leaves no link rects.
    EXPECT_TRUE(label.LinkRects().empty());
}

TEST_F(Controls, ProgressAndBrowserOutsideAWindow) {
    auto& progress = Get<uikit::Progress>(L"progress");
    EXPECT_EQ(progress.FilledRect(), (uikit::Rect{10, 420, 162, 430}));
    // Values above 100 are clamped to 100; a negative value leaves the filled part empty.
    progress.SetValue(250);
    EXPECT_EQ(progress.Value(), 100);
    progress.SetValue(-3);
    EXPECT_TRUE(progress.FilledRect().IsEmpty());

    auto& browser = Get<uikit::WebBrowser>(L"webnote");
    EXPECT_EQ(browser.HomePage(), L"http://127.0.0.1/note");
    // Without a window, navigation fails but the new address is still recorded, and page calls
    // report NoDocument.
    EXPECT_FALSE(browser.Navigate(L"http://127.0.0.1/other")) << "no window, no web view";
    EXPECT_EQ(browser.Url(), L"http://127.0.0.1/other");
    EXPECT_EQ(browser.CallFunction(L"changeCustomer", {}).status, platform::PageCallStatus::NoDocument);
}

TEST_F(Controls, PaintingFollowsVisibilityAndState) {
    uikit::HeadlessCanvas canvas;
    // The headless canvas records each drawing operation, and texts collects only the text ones.
    host.Paint(canvas);
    auto texts = [&] {
        std::vector<std::wstring> shown;
        for (const auto& op : canvas.Ops()) {
            if (op.kind == uikit::HeadlessCanvas::OpKind::Text) shown.push_back(op.text);
        }
        return shown;
    };
    std::vector<std::wstring> first = texts();
    auto has = [](const std::vector<std::wstring>& all, const std::wstring& text) {
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    EXPECT_TRUE(has(first, L"输入关键字或拼音搜索")) << "the tip of the empty edit";
    EXPECT_TRUE(has(first, L"个人分类")) << "the combo shows its selected item";
    EXPECT_FALSE(has(first, L"01.公共")) << "inside a collapsed node";
    EXPECT_TRUE(has(first, L"立即登录"));
    bool linkColour = false;
    // The link text must be drawn in this exact colour.
    for (const auto& op : canvas.Ops()) linkColour = linkColour || (op.text == L"立即登录" && op.color == 0xFFDE7E17u);
    EXPECT_TRUE(linkColour);
}

}  // namespace
