// Fuzzes the list merge: arbitrary list replies merged into a scratch faq.db, after which the tree
// in memory and the rows in the database must still agree.
#include "net/KnowledgeSync.h"
#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/Schema.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

struct Scratch {
    LoginState login;
    std::unique_ptr<sqlw::SQLiteDatabase> db;
    std::unique_ptr<FaqRepository> repository;

    Scratch() {
        std::cerr.setstate(std::ios::failbit);  // failed statements are reported on stderr
        const std::string path = "/tmp/fuzz_list_merge_" + std::to_string(getpid()) + ".db";
        unlink(path.c_str());
        std::string error;
        if (!CreateKnowledgeBaseFile(path, error)) {
            std::abort();
        }
        db = std::make_unique<sqlw::SQLiteDatabase>(path);
        login.loggedIn = true;
        login.userId = L"fuzz";
        login.companyId = L"co";
        repository = std::make_unique<FaqRepository>(login);
        repository->SetDatabase(db.get());
        repository->LoadKnowledgeBase();
    }

    int Count(const char* table) {
        sqlw::SQLiteStatement count(db.get());
        count.Prepare(std::string("select count(*) as n from ") + table);
        count.FetchRow();
        return count.ColumnInteger("n");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int type = size > 0 && (data[0] & 1) ? 1 : 2;
    net::MergeList(*scratch.repository, nullptr, type, text);
    if (static_cast<int>(scratch.repository->Answers().size()) != scratch.Count("T_Faq_Info") ||
        static_cast<int>(scratch.repository->Categories().size()) != scratch.Count("T_Cate_Info")) {
        std::abort();
    }
    // Keep the scratch file small: start over now and then.
    if (scratch.repository->Answers().size() > 200) {
        scratch.repository->DeleteEverything();
    }
    return 0;
}
