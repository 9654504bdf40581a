// XML, HTML and script escaping.
#include "Markup.h"

#include <cstdio>

namespace qvserver {

namespace {

// Works on single bytes: only bytes below 0x20 other than tab, LF and CR are dropped. Every byte
// of a multibyte UTF-8 character is 0x80 or above, so such characters are never touched.
bool Dropped(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Decodes one code point of valid UTF-8 at i and advances i.
unsigned int NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the number of continuation bytes and the bits it contributes, and each
    // continuation byte adds six more. For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    // The loop stops at the end of the string, so a cut-off sequence yields a partial value and
    // never reads past the end.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    unsigned int cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    return cp;
}

// The references for the characters that open markup, which every escape here replaces.
const char* MarkupEntity(char ch) {
    switch (ch) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

// Copies text without the control characters markup cannot carry, putting the reference that
// `entity` gives (or nothing) in place of each character.
template <typename Entity>
std::string Escaped(std::string_view utf8, Entity entity) {
    std::string out;
    out.reserve(utf8.size());
    // Goes byte by byte. Every character with a reference is ASCII, so UTF-8 sequences are copied
    // unchanged.
    for (char ch : utf8) {
        if (Dropped(static_cast<unsigned char>(ch))) {
            continue;
        }
        const char* reference = entity(ch);
        if (reference) {
            out += reference;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

std::string XmlText(std::string_view utf8) {
    // An XML parser would turn a literal CR into LF when it normalises line ends, so CR is written
    // as a reference. Tab and LF stay literal in character data.
    return Escaped(utf8, [](char ch) { return ch == '\r' ? "&#13;" : MarkupEntity(ch); });
}

std::string XmlAttr(std::string_view utf8) {
    return Escaped(utf8, [](char ch) -> const char* {
        switch (ch) {
        case '"': return "&quot;";
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        case '\r': return "&#13;";
        default: return MarkupEntity(ch);
        }
    });
}

XmlReply& XmlReply::Element(const std::string& name, const std::string& text) {
    m_body += "<" + name + ">" + XmlText(text) + "</" + name + ">";
    return *this;
}

XmlReply& XmlReply::Element(const std::string& name, long long number) {
    return Element(name, std::to_string(number));
}

XmlReply& XmlReply::Raw(const std::string& markup) {
    m_body += markup;
    return *this;
}

std::string XmlReply::Document() const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" + m_body + "</root>\n";
}

XmlNode& XmlNode::Attr(const std::string& name, const std::string& value) {
    m_attrs += " " + name + "=\"" + XmlAttr(value) + "\"";
    return *this;
}

XmlNode& XmlNode::Attr(const std::string& name, long long value) { return Attr(name, std::to_string(value)); }

std::string XmlNode::Markup(const std::string& text) const {
    // Empty text gives a self-closing element such as <a x="1"/> rather than an open and close
    // pair.
    if (text.empty()) {
        return "<" + m_name + m_attrs + "/>";
    }
    return "<" + m_name + m_attrs + ">" + XmlText(text) + "</" + m_name + ">";
}

std::string HtmlEscape(std::string_view utf8) {
    return Escaped(utf8, [](char ch) -> const char* {
        switch (ch) {
        case '"': return "&quot;";
        // The single quote is escaped too, so the result fits inside attributes quoted either way.
        case '\'': return "&#39;";
        default: return MarkupEntity(ch);
        }
    });
}

std::string JsString(std::string_view utf8) {
    std::string out = "\"";
    char buf[16];
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '\'' && c != '/' && c != '<' &&
                     c != '>' && c != '&';
        if (plain) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        unsigned int cp = NextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            std::snprintf(buf, sizeof buf, "\\u%04X\\u%04X", 0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF));
        } else {
            std::snprintf(buf, sizeof buf, "\\u%04X", cp);
        }
        out += buf;
    }
    return out + "\"";
}

std::string UrlEncode(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            // Writes the high nibble, then the low one. For example, a space (0x20) becomes %20.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace qvserver
