// Escaping for the server's XML replies, HTML pages and inline scripts.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvserver {

// Character data of an element: &, < and > escaped, CR kept as a character reference, and the
// control characters that XML 1.0 cannot carry dropped.
std::string XmlText(std::string_view utf8);
// An attribute value for double quotes; tab, CR and LF become character references so that a
// parser's attribute normalisation cannot turn them into blanks.
std::string XmlAttr(std::string_view utf8);

// Builds a reply document whose root element is `root`.
class XmlReply {
public:
    XmlReply& Element(const std::string& name, const std::string& text);
    XmlReply& Element(const std::string& name, long long number);
    // Appends already-formed markup (for nested lists).
    XmlReply& Raw(const std::string& markup);
    std::string Document() const;

private:
    std::string m_body;
};

// Builds one element with attributes and optional text content.
class XmlNode {
public:
    explicit XmlNode(std::string name) : m_name(std::move(name)) {}
    XmlNode& Attr(const std::string& name, const std::string& value);
    XmlNode& Attr(const std::string& name, long long value);
    std::string Markup(const std::string& text = std::string()) const;

private:
    std::string m_name;
    std::string m_attrs;
};

std::string HtmlEscape(std::string_view utf8);
// A JavaScript string literal (double quotes) safe inside an HTML script element: every
// character outside printable ASCII, and every quote, slash, angle bracket and ampersand, is escaped.
std::string JsString(std::string_view utf8);
// Percent-encodes everything but unreserved characters (for links and redirect targets).
std::string UrlEncode(std::string_view bytes);

}  // namespace qvserver
