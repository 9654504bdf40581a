// Server page addresses of the knowledge-base window.
#include "ui/models/FaqPages.h"

#include "text/Encoding.h"

namespace ui {

// Each other byte is split into its high and low four bits, each looked up in kHex: a space
// becomes "%20", the byte 0xE4 becomes "%E4".
std::string PercentEncode(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::string NotePageNext(int kind, const std::wstring& customer) {
    // The second pass escapes the "%" of the first as "%25", and the "?", "=" and "&" of the page,
    // so they cannot split the forwarding page's own query. For example, customer "a b" ends up as
    // "a%2520b".
    const std::string page = "note?im=" + std::to_string(kind) + "&customerId=" + PercentEncode(ToUtf8(customer));
    return PercentEncode(page);
}

}  // namespace ui
