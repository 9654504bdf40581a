// The tree view and its nodes.
#include "uikit/Tree.h"

#include <algorithm>
#include <functional>

namespace uikit {
namespace {

// A part of a node's row whose click does the node's work instead of raising notifications.
class NodePart : public CheckBox {
public:
    // The callback takes the place of the check box's own activation, so a click on the folder or
    // check part runs the node's work and raises none of the button's notifications.
    explicit NodePart(std::function<void()> onActivate) : m_onActivate(std::move(onActivate)) {}
    void Activate() override { m_onActivate(); }

private:
    std::function<void()> m_onActivate;
};

}  // namespace

TreeNode::TreeNode() {
    auto row = std::make_unique<HorizontalLayout>();
    row->SetMouseEnabled(false);
    auto indent = std::make_unique<Control>();
    indent->SetMouseEnabled(false);
    indent->SetVisible(false);
    // Both callbacks capture this, so they are valid only while the parts remain inside this
    // node's row.
    auto folder = std::make_unique<NodePart>([this] { SetExpanded(!m_expanded); });
    folder->SetFixedWidth(16);
    // A click passes notify as true, so it raises "selectchanged" from the node; the "checked"
    // attribute uses the default false and stays silent.
    auto check = std::make_unique<NodePart>([this] { SetChecked(!IsChecked(), true); });
    check->SetFixedWidth(16);
    check->SetVisible(false);
    auto item = std::make_unique<Label>();
    item->SetMouseEnabled(false);
    // The order of the Add calls fixes the row's left-to-right layout: indent, folder, check,
    // text. The row owns the parts, and the node keeps raw pointers to them.
    m_indent = row->Add(std::move(indent));
    m_folder = row->Add(std::move(folder));
    m_check = row->Add(std::move(check));
    m_item = row->Add(std::move(item));
    AddAt(std::move(row), -1);
}

TreeNode* TreeNode::ChildNodeAt(int index) const {
    if (index < 0 || index >= ChildNodeCount()) return nullptr;
    return m_childNodes[static_cast<size_t>(index)];
}

TreeNode* TreeNode::AddChildNode(std::unique_ptr<TreeNode> child, int index) {
    if (!child) return nullptr;
    // Inside a view, the view finds the child's row at once. Outside one, the child waits in
    // m_pending until Insert brings it in behind this node.
    if (m_view) return m_view->AddNode(std::move(child), this, index);
    TreeNode* raw = child.get();
    // An index out of range appends. With 2 children waiting, index 5 becomes 2.
    if (index < 0 || index > static_cast<int>(m_pending.size())) index = static_cast<int>(m_pending.size());
    m_pending.insert(m_pending.begin() + index, std::move(child));
    return raw;
}

int TreeNode::Depth() const {
    int depth = 0;
    // Counts parent links: a grandchild of a top node has depth 2.
    for (TreeNode* p = m_parentNode; p; p = p->m_parentNode) ++depth;
    return depth;
}

void TreeNode::SetExpanded(bool expanded) {
    m_expanded = expanded;
    m_folder->SetSelected(expanded, false);
    // The view re-evaluates every descendant, since each one's shown state depends on this node
    // being expanded.
    if (m_view) m_view->RefreshBelow(this);
}

void TreeNode::SetChecked(bool checked, bool notify) {
    // An unchanged state returns early, so no notification is raised.
    if (IsChecked() == checked) return;
    m_check->SetSelected(checked, false);
    if (notify) Notify(kNotifySelectChanged);
}

void TreeNode::SetVisible(bool visible) {
    m_nodeVisible = visible;
    // Outside a view no ancestors take part, so the node's own flag is applied directly.
    if (m_view) m_view->RefreshBelow(this);
    else ApplyShown(visible);
}

void TreeNode::SetText(const std::wstring& text) {
    ListElement::SetText(text);
    m_item->SetText(text);
}

void TreeNode::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"folderattr") m_folder->ApplyAttributeList(value);
    else if (name == L"checkboxattr") m_check->ApplyAttributeList(value);
    else if (name == L"itemattr") m_item->ApplyAttributeList(value);
    else if (name == L"visiblefolderbtn") SetFolderButtonVisible(ParseBool(value));
    else if (name == L"visiblecheckbtn") SetCheckBoxVisible(ParseBool(value));
    else if (name == L"expanded") SetExpanded(ParseBool(value));
    else if (name == L"checked") SetChecked(ParseBool(value));
    else if (name == L"visible") {
        SetVisible(ParseBool(value));
        // Returns before ListElement::SetAttribute so the base class does not handle "visible" a
        // second time.
        return;
    }
    ListElement::SetAttribute(name, value);
}

bool TreeNode::AddChild(std::unique_ptr<Control> child) {
    auto* node = dynamic_cast<TreeNode*>(child.get());
    if (!node) return false;
    // Ownership moves from the Control pointer to a TreeNode pointer. A child that is not a node
    // is refused, and its unique_ptr destroys it.
    child.release();
    AddChildNode(std::unique_ptr<TreeNode>(node));
    return true;
}

int TreeView::LastRowOf(TreeNode* node) const {
    while (!node->m_childNodes.empty()) node = node->m_childNodes.back();
    return IndexOf(node);
}

TreeNode* TreeView::AddNode(std::unique_ptr<TreeNode> node, TreeNode* parent, int index) {
    // A parent that belongs to another view, or to none, is refused with null.
    if (!node || (parent && parent->m_view != this)) return nullptr;
    std::vector<TreeNode*>& siblings = parent ? parent->m_childNodes : m_topNodes;
    if (index < 0 || index > static_cast<int>(siblings.size())) index = static_cast<int>(siblings.size());
    int row;
    // An insert before an existing sibling takes that sibling's row. An append goes after the
    // previous sibling's whole branch. For example, if that sibling's deepest last descendant sits
    // at row 6, the new node gets row 7. A first child goes just under its parent, and a first top
    // node goes at the end of the list.
    if (index < static_cast<int>(siblings.size())) row = IndexOf(siblings[static_cast<size_t>(index)]);
    else if (index > 0) row = LastRowOf(siblings[static_cast<size_t>(index - 1)]) + 1;
    else row = parent ? IndexOf(parent) + 1 : Count();
    TreeNode* raw = node.get();
    Insert(std::move(node), parent, index, row);
    // New nodes are not expanded, so a branch added under a collapsed or hidden ancestor is hidden
    // here.
    RefreshBelow(raw);
    return raw;
}

int TreeView::Insert(std::unique_ptr<TreeNode> node, TreeNode* parent, int index, int row) {
    TreeNode* raw = node.get();
    std::vector<TreeNode*>& siblings = parent ? parent->m_childNodes : m_topNodes;
    raw->m_view = this;
    raw->m_parentNode = parent;
    siblings.insert(siblings.begin() + index, raw);
    // This flag makes the overriding AddAt pass straight to List::AddAt instead of re-entering
    // AddNode.
    m_inserting = true;
    List::AddAt(std::move(node), row);
    m_inserting = false;
    int depth = raw->Depth();
    // With depth 2 and the default indent of 16, the indent is 32 pixels wide. Changing "indent"
    // later does not resize rows that are already placed.
    raw->m_indent->SetFixedWidth(depth * m_indent);
    raw->m_indent->SetVisible(depth > 0);
    // The children that waited for the node follow it row by row: a whole branch goes in without
    // looking any row up.
    std::vector<std::unique_ptr<TreeNode>> pending;
    // The swap empties m_pending before recursing. Each waiting child is appended in turn, and
    // next skips past that child's whole branch.
    pending.swap(raw->m_pending);
    int next = row + 1;
    for (auto& child : pending) next = Insert(std::move(child), raw, static_cast<int>(raw->m_childNodes.size()), next);
    return next;
}

std::vector<TreeNode*> TreeView::AllNodes() const {
    std::vector<TreeNode*> nodes;
    for (int i = 0; i < Count(); ++i) {
        // Rows that are not nodes are skipped.
        if (auto* node = dynamic_cast<TreeNode*>(ItemAt(i))) nodes.push_back(node);
    }
    return nodes;
}

Control* TreeView::AddAt(std::unique_ptr<Control> control, int index) {
    auto* node = dynamic_cast<TreeNode*>(control.get());
    // Controls that are not nodes become plain list rows with no tree bookkeeping.
    if (m_inserting || !node) return List::AddAt(std::move(control), index);
    control.release();
    return AddNode(std::unique_ptr<TreeNode>(node), nullptr, -1);
}

std::unique_ptr<Control> TreeView::Release(Control* control) {
    auto* node = dynamic_cast<TreeNode*>(control);
    if (node && node->m_view == this && IndexOf(node) >= 0) {
        while (!node->m_childNodes.empty()) Remove(node->m_childNodes.back());
        std::vector<TreeNode*>& siblings = node->m_parentNode ? node->m_parentNode->m_childNodes : m_topNodes;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        node->m_view = nullptr;
        node->m_parentNode = nullptr;
    }
    return List::Release(control);
}

void TreeView::RemoveAll() {
    // The nodes go all at once; none may keep pointing at the others or at this view.
    for (TreeNode* node : AllNodes()) {
        node->m_view = nullptr;
        node->m_parentNode = nullptr;
        node->m_childNodes.clear();
    }
    m_topNodes.clear();
    List::RemoveAll();
}

bool TreeView::AddChild(std::unique_ptr<Control> child) { return AddAt(std::move(child), -1) != nullptr; }

void TreeView::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"indent") m_indent = ParseInt(value);
    List::SetAttribute(name, value);
}

void TreeView::RefreshBelow(TreeNode* node) {
    bool shown = node->m_nodeVisible;
    // The node is shown only if its own flag is set and every ancestor is both expanded and
    // visible. The loop stops at the first ancestor that fails.
    for (TreeNode* p = node->m_parentNode; p && shown; p = p->m_parentNode) shown = p->m_expanded && p->m_nodeVisible;
    ShowBranch(node, shown);
}

void TreeView::ShowBranch(TreeNode* node, bool shown) {
    node->ApplyShown(shown);
    // A child is shown only when this node is shown and expanded and the child's own flag is set.
    for (TreeNode* child : node->m_childNodes) ShowBranch(child, shown && node->m_expanded && child->m_nodeVisible);
}

}  // namespace uikit
