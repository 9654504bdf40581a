// Builds a control tree from an XML skin file.
#include "uikit/SkinBuilder.h"

#include "platform/CodePage.h"
#include "platform/DpiScale.h"
#include "uikit/AnimatedImage.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Container.h"
#include "uikit/ControlHost.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"
#include "uikit/List.h"
#include "uikit/Progress.h"
#include "uikit/SkinScale.h"
#include "uikit/Tree.h"
#include "uikit/VirtualList.h"
#include "uikit/WebBrowser.h"

#include <rapidxml/rapidxml.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace uikit {
namespace {

// Converts exactly `size` UTF-8 bytes, using the length rapidxml reports.
std::wstring Wide(const char* utf8, size_t size) {
    return platform::NarrowToWide(platform::kCodePageUtf8, std::string_view(utf8, size));
}

std::wstring NameOf(const rapidxml::xml_base<char>* node) { return Wide(node->name(), node->name_size()); }
std::wstring ValueOf(const rapidxml::xml_base<char>* node) { return Wide(node->value(), node->value_size()); }

// Each table entry is one of these and yields a fresh, default-constructed control.
template <class T>
std::unique_ptr<Control> Make() {
    return std::make_unique<T>();
}

}  // namespace

// The table is built once on the first call; lookup is an exact, case-sensitive match.
std::unique_ptr<Control> CreateBuiltinControl(const std::wstring& elementName) {
    static const std::map<std::wstring, std::function<std::unique_ptr<Control>()>> kinds = {
        {L"Control", Make<Control>},
        {L"Container", Make<Container>},
        {L"VerticalLayout", Make<VerticalLayout>},
        {L"HorizontalLayout", Make<HorizontalLayout>},
        {L"TabLayout", Make<TabLayout>},
        {L"Label", Make<Label>},
        {L"RichLabel", Make<RichLabel>},
        {L"Button", Make<Button>},
        {L"Option", Make<Option>},
        {L"CheckBox", Make<CheckBox>},
        {L"Edit", Make<Edit>},
        {L"RichEdit", Make<RichEdit>},
        {L"Combo", Make<Combo>},
        {L"List", Make<List>},
        {L"ListElement", Make<ListElement>},
        {L"ListItem", Make<ListItem>},
        {L"VirtualList", Make<VirtualList>},
        {L"TreeView", Make<TreeView>},
        {L"TreeNode", Make<TreeNode>},
        {L"Progress", Make<Progress>},
        {L"WebBrowser", Make<WebBrowser>},
        {L"AnimatedImage", Make<AnimatedImage>},
    };
    auto it = kinds.find(elementName);
    return it == kinds.end() ? nullptr : it->second();
}

namespace {

// Walks element nodes for one build and records skipped names in the shared result. The screen
// scale is taken once, so every attribute of a build uses the same factor.
class TreeReader {
public:
    TreeReader(ControlHost& host, ControlFactory* factory, SkinResult& result)
        : m_host(host), m_factory(factory), m_result(result), m_scale(platform::ScreenScale()) {}

    // The program's factory gets the first chance, then the built-in kinds. An unknown element is
    // recorded and its whole subtree dropped. Host defaults for the element name are applied
    // first, so the element's own attributes, scaled to the screen, are set after them.
    std::unique_ptr<Control> Build(rapidxml::xml_node<char>* element) {
        std::wstring name = NameOf(element);
        std::unique_ptr<Control> control = m_factory ? m_factory->CreateControl(name) : nullptr;
        if (!control) control = CreateBuiltinControl(name);
        if (!control) {
            m_result.skipped.push_back(name);
            return nullptr;
        }
        if (const std::wstring* defaults = m_host.DefaultAttributes(name)) control->ApplyAttributeList(*defaults);
        for (auto* attr = element->first_attribute(); attr; attr = attr->next_attribute()) {
            const std::wstring attrName = NameOf(attr);
            control->SetAttribute(attrName, ScaledAttribute(attrName, ValueOf(attr), m_scale));
        }
        for (auto* child = element->first_node(); child; child = child->next_sibling()) {
            // Text, comment and other non-element nodes are ignored.
            if (child->type() != rapidxml::node_element) continue;
            std::unique_ptr<Control> built = Build(child);
            if (!built) continue;
            std::wstring childName = NameOf(child);
            // A child the parent refuses is recorded as the parent name, a slash and the child
            // name.
            if (!control->AddChild(std::move(built))) m_result.skipped.push_back(name + L"/" + childName);
        }
        return control;
    }

    // A missing id stays -1, and size is scaled like a pixel attribute. Unknown attributes are
    // ignored, and a repeated one keeps its last value. The font is added even when no id is
    // given.
    void ReadFont(rapidxml::xml_node<char>* element) {
        FontSpec font;
        int id = -1;
        bool isDefault = false;
        for (auto* attr = element->first_attribute(); attr; attr = attr->next_attribute()) {
            std::wstring name = NameOf(attr);
            std::wstring value = ValueOf(attr);
            if (name == L"id") id = ParseInt(value);
            else if (name == L"name") font.name = value;
            else if (name == L"size") font.size = m_scale.Scale(ParseInt(value));
            else if (name == L"bold") font.bold = ParseBool(value);
            else if (name == L"underline") font.underline = ParseBool(value);
            else if (name == L"italic") font.italic = ParseBool(value);
            else if (name == L"default") isDefault = ParseBool(value);
        }
        m_host.AddFont(id, font, isDefault);
    }

    // Both the name and value attributes are needed; otherwise the element is silently ignored.
    void ReadDefault(rapidxml::xml_node<char>* element) {
        auto* name = element->first_attribute("name");
        auto* value = element->first_attribute("value");
        if (name && value) m_host.SetDefaultAttributes(ValueOf(name), ValueOf(value));
    }

private:
    ControlHost& m_host;
    ControlFactory* m_factory;
    SkinResult& m_result;
    platform::DpiScale m_scale;
};

}  // namespace

// rapidxml parses in place, so the text is copied into a writable, null-terminated buffer. The
// buffer is declared before doc, so it outlives the nodes that point into it.
SkinResult SkinBuilder::BuildFromText(const std::string& utf8Xml) {
    SkinResult result;
    std::vector<char> buffer(utf8Xml.begin(), utf8Xml.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> doc;
    try {
        doc.parse<rapidxml::parse_default>(buffer.data());
    } catch (const rapidxml::parse_error& e) {
        // The parser's message is narrow text and is converted the same way as the XML.
        result.error = L"malformed skin XML: " + Wide(e.what(), std::char_traits<char>::length(e.what()));
        return result;
    }
    rapidxml::xml_node<char>* top = doc.first_node();
    if (!top) {
        result.error = L"empty skin";
        return result;
    }
    TreeReader reader(m_host, m_factory, result);
    // Without a <Window> root, the top element itself must be a control.
    if (NameOf(top) != L"Window") {
        result.root = reader.Build(top);
        if (!result.root) result.error = L"no control in the skin";
        return result;
    }
    // Window attributes are scaled like control attributes, so windowSize is already in screen
    // pixels.
    const platform::DpiScale scale = platform::ScreenScale();
    for (auto* attr = top->first_attribute(); attr; attr = attr->next_attribute()) {
        const std::wstring name = NameOf(attr);
        const std::wstring value = ScaledAttribute(name, ValueOf(attr), scale);
        result.windowAttributes.emplace_back(name, value);
        if (name == L"size") result.windowSize = ParseSize(value);
    }
    // Children are read in document order, so a <Default> after the root control no longer affects
    // it because the tree is already built. The first control that builds becomes the root. If an
    // unknown one fails, the next control gets its turn, and later ones are recorded as
    // "Window/name".
    for (auto* child = top->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) continue;
        std::wstring name = NameOf(child);
        if (name == L"Font") {
            reader.ReadFont(child);
        } else if (name == L"Default") {
            reader.ReadDefault(child);
        } else if (!result.root) {
            result.root = reader.Build(child);
        } else {
            result.skipped.push_back(L"Window/" + name);
        }
    }
    if (!result.root) result.error = L"no control in the skin";
    return result;
}

SkinResult SkinBuilder::BuildFromFile(const std::wstring& path) {
    // Binary mode keeps the bytes as written; the whole file is read into one string.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) {
        SkinResult result;
        result.error = L"cannot read skin file " + path;
        return result;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return BuildFromText(bytes);
}

}  // namespace uikit
