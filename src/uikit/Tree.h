// The tree view: a list whose rows are nodes with a folder button, a check box and a text.
#pragma once

#include "uikit/Button.h"
#include "uikit/Container.h"
#include "uikit/Label.h"
#include "uikit/List.h"

#include <memory>
#include <vector>

namespace uikit {

class TreeView;

// One node. Its row holds, left to right: an indent of depth × the view's "indent", the folder
// button (selected = expanded; clicking it expands or collapses), the check box (hidden unless
// shown; clicking it toggles and raises "selectchanged" from the node) and the text.
// Attributes: "folderattr", "checkboxattr" and "itemattr" (attribute lists for the three parts),
// "visiblefolderbtn", "visiblecheckbtn", "expanded" (default false), "checked".
class TreeNode : public ListElement {
public:
    TreeNode();
    std::wstring ClassName() const override { return L"TreeNode"; }

    TreeView* View() const { return m_view; }
    TreeNode* ParentNode() const { return m_parentNode; }
    int ChildNodeCount() const { return static_cast<int>(m_childNodes.size()); }
    TreeNode* ChildNodeAt(int index) const;
    // Adds under this node at `index` among its children (-1 = last). Before the node is in a
    // view the children wait and follow it in.
    TreeNode* AddChildNode(std::unique_ptr<TreeNode> child, int index = -1);
    // 0 for a top node.
    int Depth() const;

    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded);
    bool IsChecked() const { return m_check->IsSelected(); }
    // `notify` raises "selectchanged" from the node when the state changes.
    void SetChecked(bool checked, bool notify = false);
    bool IsCheckBoxVisible() const { return m_check->IsVisible(); }
    void SetCheckBoxVisible(bool visible) { m_check->SetVisible(visible); }
    bool IsFolderButtonVisible() const { return m_folder->IsVisible(); }
    void SetFolderButtonVisible(bool visible) { m_folder->SetVisible(visible); }
    CheckBox* FolderButton() const { return m_folder; }
    CheckBox* CheckBoxPart() const { return m_check; }
    Label* ItemPart() const { return m_item; }

    // The node's own visibility; IsVisible() is false as well while an ancestor is collapsed or
    // hidden.
    bool IsNodeVisible() const { return m_nodeVisible; }
    void SetVisible(bool visible) override;

    void SetText(const std::wstring& text) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    bool AddChild(std::unique_ptr<Control> child) override;

protected:
    void PaintText(Canvas&) override {}

private:
    friend class TreeView;
    void ApplyShown(bool shown) { ListElement::SetVisible(shown); }

    TreeView* m_view = nullptr;
    TreeNode* m_parentNode = nullptr;
    std::vector<TreeNode*> m_childNodes;
    std::vector<std::unique_ptr<TreeNode>> m_pending;
    bool m_expanded = false;
    bool m_nodeVisible = true;
    Control* m_indent = nullptr;
    CheckBox* m_folder = nullptr;
    CheckBox* m_check = nullptr;
    Label* m_item = nullptr;
};

// The nodes are the list's rows in display order (each node followed by its descendants);
// "itemclick", "itemdbclick", "itemrclick" come from the nodes as in any list.
// Attribute: "indent" (pixels per level, default 16).
class TreeView : public List {
public:
    std::wstring ClassName() const override { return L"TreeView"; }

    // Adds under `parent` (null = a top node) at `index` among its siblings (-1 = last).
    TreeNode* AddNode(std::unique_ptr<TreeNode> node, TreeNode* parent = nullptr, int index = -1);
    // Removes the node and everything under it.
    bool RemoveNode(TreeNode* node) { return Remove(node); }
    const std::vector<TreeNode*>& TopNodes() const { return m_topNodes; }
    int Indent() const { return m_indent; }
    // Every node, in display order.
    std::vector<TreeNode*> AllNodes() const;

    Control* AddAt(std::unique_ptr<Control> control, int index) override;
    std::unique_ptr<Control> Release(Control* control) override;
    void RemoveAll() override;
    bool AddChild(std::unique_ptr<Control> child) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    friend class TreeNode;
    // Puts the node at `index` among its siblings and at `row` of the list, its waiting children
    // after it; returns the row after the branch.
    int Insert(std::unique_ptr<TreeNode> node, TreeNode* parent, int index, int row);
    // Shows or hides the node and everything under it as its own state and its ancestors' decide.
    void RefreshBelow(TreeNode* node);
    void ShowBranch(TreeNode* node, bool shown);
    int LastRowOf(TreeNode* node) const;

    std::vector<TreeNode*> m_topNodes;
    int m_indent = 16;
    bool m_inserting = false;
};

}  // namespace uikit
