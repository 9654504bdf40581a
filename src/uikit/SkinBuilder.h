// Builds a control tree from an XML skin file.
#pragma once

#include "uikit/Attributes.h"
#include "uikit/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace uikit {

class ControlHost;

// The program's own controls: asked first for every element; null leaves the element to the
// built-in kinds.
class ControlFactory {
public:
    virtual ~ControlFactory() = default;
    virtual std::unique_ptr<Control> CreateControl(const std::wstring& elementName) = 0;
};

// A built-in control for an element name, null for an unknown name. Names: Control, Container,
// VerticalLayout, HorizontalLayout, TabLayout, Label, RichLabel, Button, Option, CheckBox, Edit,
// RichEdit, Combo, List, ListElement, ListItem, VirtualList, TreeView, TreeNode, Progress, WebBrowser,
// AnimatedImage.
std::unique_ptr<Control> CreateBuiltinControl(const std::wstring& elementName);

struct SkinResult {
    std::unique_ptr<Control> root;
    // Attributes of the <Window> element ("size", "caption", "mininfo", ...), as written.
    AttributeList windowAttributes;
    Size windowSize;     // from "size"; 0×0 when not given
    std::wstring error;  // why nothing was built (unreadable file, malformed XML, no control)
    // Elements that were skipped: unknown names, or children their parent cannot hold.
    std::vector<std::wstring> skipped;

    bool Ok() const { return root != nullptr; }
};

// A skin file: an optional <Window> root holding <Font id= name= size= bold= underline= italic=
// default=>, <Default name="Button" value="attribute list"> and one root control; or a control
// element directly. Fonts and defaults go into `host`; the tree is returned unattached.
class SkinBuilder {
public:
    explicit SkinBuilder(ControlHost& host, ControlFactory* factory = nullptr) : m_host(host), m_factory(factory) {}

    SkinResult BuildFromText(const std::string& utf8Xml);
    SkinResult BuildFromFile(const std::wstring& path);

private:
    ControlHost& m_host;
    ControlFactory* m_factory;
};

}  // namespace uikit
