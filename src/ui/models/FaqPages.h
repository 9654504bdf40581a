// Addresses of the server pages the knowledge-base window opens through the server's forwarding
// page ("/url?" common parameters "&next=" page).
#pragma once

#include <string>

namespace ui {

// The import page.
inline const char* const kImportNext = "/import";

// Percent-encoding of bytes: letters, digits and "-", ".", "_", "~" stay, every other byte is "%XX".
std::string PercentEncode(const std::string& bytes);

// The note page of a customer in a chat client of `kind`, escaped to travel as the forwarding
// page's "next": the page "note?im=kind&customerId=customer", its customer escaped as UTF-8, the
// whole escaped once more as UTF-8.
std::string NotePageNext(int kind, const std::wstring& customer);

}  // namespace ui
