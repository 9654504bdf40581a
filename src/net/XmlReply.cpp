// Parsing server replies with rapidxml, never letting a malformed reply escape as an exception.
#include "net/XmlReply.h"

#include <cstdlib>

namespace net {

XmlReply::XmlReply(const std::string& text) : m_buffer(text.begin(), text.end()) {
    m_buffer.push_back('\0');
    try {
        m_document.parse<rapidxml::parse_default>(m_buffer.data());
        m_root = m_document.first_node("root");
    } catch (const rapidxml::parse_error&) {
        m_root = nullptr;
    }
}

std::string XmlReply::ChildText(const char* name) const {
    if (!m_root) {
        return {};
    }
    const rapidxml::xml_node<>* child = m_root->first_node(name);
    return child ? ContentText(child) : std::string();
}

int XmlReply::ChildInt(const char* name) const { return std::atoi(ChildText(name).c_str()); }

std::string AttributeText(const rapidxml::xml_node<>* node, const char* name) {
    const rapidxml::xml_attribute<>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

int AttributeInt(const rapidxml::xml_node<>* node, const char* name) {
    return std::atoi(AttributeText(node, name).c_str());
}

std::string ContentText(const rapidxml::xml_node<>* node) {
    for (const rapidxml::xml_node<>* child = node->first_node(); child; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata) {
            return std::string(child->value(), child->value_size());
        }
    }
    return {};
}

}  // namespace net
