// Parsing server replies with rapidxml, never letting a malformed reply escape as an exception.
#include "net/XmlReply.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace net {

namespace {

// The position just past the first `end` at or after `from`; the end of the text when there is none.
size_t SkipPast(const std::string& text, size_t from, const char* end) {
    // Used with the end of text as the fallback, so an unterminated comment or section swallows
    // the rest of the text rather than looping.
    const size_t found = text.find(end, from);
    return found == std::string::npos ? text.size() : found + std::char_traits<char>::length(end);
}

bool StartsAt(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

// `depth` counts open elements along the current path. For example, with
// "<root><a><b/></a></root>" and limit 1, `root` makes depth 1 and `a` makes 2, which exceeds the
// limit and returns true. The self-closed `b` is never counted.
bool NestsDeeperThan(const std::string& text, int limit) {
    int depth = 0;
    size_t i = text.find('<');
    while (i < text.size()) {
        if (StartsAt(text, i, "<!--")) {
            i = SkipPast(text, i + 4, "-->");
        } else if (StartsAt(text, i, "<![CDATA[")) {
            i = SkipPast(text, i + 9, "]]>");
        } else if (StartsAt(text, i, "<?")) {
            i = SkipPast(text, i + 2, "?>");
        } else if (StartsAt(text, i, "<!")) {
            i = SkipPast(text, i + 2, ">");
        } else if (StartsAt(text, i, "</")) {
            // The count is clamped at zero, so stray closing tags cannot drive it negative and let
            // deeper nesting later go unnoticed.
            depth = depth > 0 ? depth - 1 : 0;
            i = SkipPast(text, i + 2, ">");
        } else {
            // An element's start tag: up to the first '>' outside quotes; "/>" closes it at once.
            char quote = 0;
            size_t j = i + 1;
            for (; j < text.size(); ++j) {
                const char c = text[j];
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // A tag that reaches the end of the text without '>' is counted as an open element.
            const bool empty = j < text.size() && text[j - 1] == '/' && j - 1 > i;
            if (!empty && ++depth > limit) {
                return true;
            }
            // Past the end, find returns npos and the loop stops.
            i = j + 1;
        }
        i = text.find('<', i);
    }
    return false;
}

// When the check refuses, `text` is left unmoved and m_root stays null.
XmlReply::XmlReply(std::string&& text) {
    if (NestsDeeperThan(text, kMaxReplyDepth)) {
        return;
    }
    m_text = std::move(text);
    try {
        // rapidxml writes into the buffer, and nodes point into m_text, so the text must live as
        // long as the document. That is why copying is deleted.
        m_document.parse<rapidxml::parse_default>(m_text.data());
        // Only a top-level element named `root` is taken; a document with another top element
        // gives null.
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
    return child ? std::string(ContentText(child)) : std::string();
}

// For example, "12abc" gives 12, while "" or "abc" gives 0.
int XmlReply::ChildInt(const char* name) const { return std::atoi(ChildText(name).c_str()); }

std::string AttributeText(const rapidxml::xml_node<>* node, const char* name) {
    const rapidxml::xml_attribute<>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

int AttributeInt(const rapidxml::xml_node<>* node, const char* name) {
    return std::atoi(AttributeText(node, name).c_str());
}

int ParseId(const std::string& text) {
    // Ten digits is the longest accepted, so stoll never overflows: 9999999999 fits in a long
    // long. "0" still yields 0, and "2147483648" is refused by the next check.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const long long value = std::stoll(text);
    return value <= 0x7fffffff ? static_cast<int>(value) : 0;
}

int AttributeId(const rapidxml::xml_node<>* node, const char* name) { return ParseId(AttributeText(node, name)); }

// Element children are skipped, so "<a><b/>x</a>" gives "x". Only the first text piece is
// returned.
std::string_view ContentText(const rapidxml::xml_node<>* node) {
    for (const rapidxml::xml_node<>* child = node->first_node(); child; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata) {
            return std::string_view(child->value(), child->value_size());
        }
    }
    return {};
}

}  // namespace net
