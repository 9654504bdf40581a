// A parsed server reply: an XML document whose root element is `root`.
#pragma once

#include <rapidxml.hpp>

#include <string>
#include <string_view>

namespace net {

// How deep elements may nest in a reply. The protocol needs three levels (root, a list, its items);
// the rest is head-room. The parser recurses once per level, so a reply nested thousands of levels
// deep would overflow a thread's stack (1 MB on Windows) before any other check could refuse it.
constexpr int kMaxReplyDepth = 64;

// Whether elements in `text` nest deeper than `limit`. Counts as the parser reads: comments, CDATA
// sections, processing instructions, declarations and quoted attribute values open nothing.
bool NestsDeeperThan(const std::string& text, int limit);

class XmlReply {
public:
    // Parses a copy of `text`; Root() is null when the text is not well-formed XML, has no `root`, or
    // nests deeper than kMaxReplyDepth.
    explicit XmlReply(const std::string& text) : XmlReply(std::string(text)) {}
    // Parses `text` in place (a long list reply is then not held twice).
    explicit XmlReply(std::string&& text);
    XmlReply(const XmlReply&) = delete;
    XmlReply& operator=(const XmlReply&) = delete;

    rapidxml::xml_node<>* Root() const { return m_root; }
    // Text of the child element `name` of `root`; empty when either is missing.
    std::string ChildText(const char* name) const;
    // The same read with atoi semantics (leading digits, anything else 0).
    int ChildInt(const char* name) const;

private:
    std::string m_text;
    rapidxml::xml_document<> m_document;
    rapidxml::xml_node<>* m_root = nullptr;
};

// Attribute `name` of `node` (empty when missing) and its atoi value (0 when missing).
std::string AttributeText(const rapidxml::xml_node<>* node, const char* name);
int AttributeInt(const rapidxml::xml_node<>* node, const char* name);
// A row id as the server writes it: decimal digits for a number in 1..2^31-1; 0 for anything else
// (missing, signed, not a number, beyond 32 bits), so that no id ever wraps onto another row's.
int ParseId(const std::string& text);
int AttributeId(const rapidxml::xml_node<>* node, const char* name);
// The node's first character-data or CDATA child, where it lies in the parsed reply (valid while the
// reply is); empty when there is none.
std::string_view ContentText(const rapidxml::xml_node<>* node);

}  // namespace net
