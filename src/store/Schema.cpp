// Making an empty knowledge-base file from the embedded table definitions.
#include "store/Schema.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path PathFromUtf8(const std::string& utf8Path) {
    // u8path keeps non-ASCII names intact on Windows, where a plain narrow path means the ANSI page.
    return std::filesystem::u8path(utf8Path);
}

}  // namespace

bool CreateKnowledgeBaseFile(const std::string& utf8Path, std::string& error) {
    const std::filesystem::path path = PathFromUtf8(utf8Path);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) {
        error = ec ? "cannot examine " + utf8Path + ": " + ec.message() : utf8Path + " already exists";
        return false;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(utf8Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* message = nullptr;
    if (rc == SQLITE_OK) {
        // One transaction: the file gets both tables or, after a failure, is removed below.
        const std::string script = std::string("BEGIN;\n") + kKnowledgeBaseSchema + "\nCOMMIT;";
        rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
    }
    if (rc != SQLITE_OK) {
        error = "cannot create " + utf8Path + ": " + (message ? message : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}
