// quorvin-kb: the commands themselves, over the same store and text code as the program.
#include "KbCommand.h"

#include <memory>
#include <ostream>
#include <utility>

#include "store/FaqRepository.h"
#include "store/Migration.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"
#include "store/Schema.h"
#include "store/Search.h"
#include "text/Encoding.h"
#include "text/Pinyin.h"

namespace {

// One output field: UTF-8, with the characters that would break the tab-separated lines escaped
// (answers often span several lines).
std::string Field(const std::wstring& text) {
    std::string field;
    for (char c : ToUtf8(text)) {
        switch (c) {
        case '\\': field += "\\\\"; break;
        case '\t': field += "\\t"; break;
        case '\n': field += "\\n"; break;
        case '\r': field += "\\r"; break;
        default: field += c;
        }
    }
    return field;
}

const char* TypeName(int type) {
    return type == kPublicType ? "public" : "private";
}

// The file named by --db, opened as the program opens it at start: read-write, never created,
// older answer tables upgraded. Null after reporting why it cannot be used.
std::unique_ptr<sqlw::SQLiteDatabase> OpenKnowledgeBase(const KbInvocation& call) {
    const std::string path = call.DbPath();
    try {
        auto db = std::make_unique<sqlw::SQLiteDatabase>(path);
        // The repository turns a failed load into an empty tree; a file without the tables must be
        // reported here instead of being listed as empty.
        sqlw::SQLiteStatement tables(db.get());
        tables.Prepare("select count(*) as n from sqlite_master where type = 'table' and "
                       "name in ('T_Cate_Info', 'T_Faq_Info')");
        tables.FetchRow();
        const bool complete = tables.ColumnInteger("n") == 2;
        tables.Finalize();
        if (!complete) {
            call.Fail(path + " is not a knowledge-base file (T_Cate_Info or T_Faq_Info missing)");
            return nullptr;
        }
        MigrateFaqTable(*db);
        return db;
    } catch (const sqlw::SQLiteException& error) {
        call.Fail("cannot open " + path + ": " + error.Message());
        return nullptr;
    }
}

// The file named by --db with its knowledge loaded as the program loads it before anyone logs in.
struct LoadedKnowledgeBase {
    explicit LoadedKnowledgeBase(std::unique_ptr<sqlw::SQLiteDatabase> file)
        : db(std::move(file)), repository(loggedOut) {
        repository.SetDatabase(db.get());
        repository.LoadKnowledgeBase();
    }

    std::unique_ptr<sqlw::SQLiteDatabase> db;
    const LoginState loggedOut;
    FaqRepository repository;
};

// Null after reporting why the file cannot be used.
std::unique_ptr<LoadedKnowledgeBase> LoadKnowledgeBase(const KbInvocation& call) {
    auto db = OpenKnowledgeBase(call);
    if (!db) {
        return nullptr;
    }
    auto kb = std::make_unique<LoadedKnowledgeBase>(std::move(db));
    if (!kb->repository.LoadError().empty()) {
        call.Fail(call.DbPath() + " is damaged and could not be read in full (" + kb->repository.LoadError() + ")");
        return nullptr;
    }
    return kb;
}

// One "answer" line of the listing.
void PrintAnswer(std::ostream& out, int id, int categoryId, const FaqInfo& answer) {
    out << "answer\t" << id << '\t' << categoryId << '\t' << Field(answer.question) << '\t' << Field(answer.name)
        << '\n';
}

// A whole number above 0, digits only.
bool ParseId(const std::string& text, int& id) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    id = std::stoi(text);
    return id > 0;
}

int Create(const KbInvocation& call) {
    std::string error;
    if (!CreateKnowledgeBaseFile(call.operands[0], error)) {
        return call.Fail(error);
    }
    return kExitOk;
}

int List(const KbInvocation& call) {
    const auto kb = LoadKnowledgeBase(call);
    if (!kb) {
        return kExitFailure;
    }
    FaqRepository& repository = kb->repository;
    for (const FaqInfo* root : {&repository.PublicRoot(), &repository.PrivateRoot()}) {
        for (const auto& category : root->children) {
            call.out << "category\t" << category->id << '\t' << TypeName(category->type) << '\t'
                     << Field(category->name) << '\n';
            for (const auto& answer : category->children) {
                PrintAnswer(call.out, answer->id, category->id, *answer);
            }
        }
    }
    // Answers whose category is gone still exist and can still be found by a search.
    for (const auto& [id, answer] : repository.Answers()) {
        if (!repository.FindCategory(answer->parentId)) {
            PrintAnswer(call.out, id, answer->parentId, *answer);
        }
    }
    return kExitOk;
}

int SearchCommand(const KbInvocation& call) {
    const auto db = OpenKnowledgeBase(call);
    if (!db) {
        return kExitFailure;
    }
    FaqSearch search(db.get());
    search.Search(FromUtf8(call.operands[0]));
    call.out << Field(search.Title()) << '\n';
    for (int i = 0; i < search.Count(); ++i) {
        const FaqInfo* answer = search.Answer(i);
        call.out << answer->id << '\t' << Field(answer->question) << '\t' << Field(answer->name) << '\n';
    }
    return kExitOk;
}

int PinyinCommand(const KbInvocation& call) {
    // Pinyin is looked up on GBK text; characters outside it cannot have any.
    std::string initials;
    const std::string full = GetPinyin(ToAnsi(FromUtf8(call.operands[0])), initials);
    call.out << ToUtf8(FromAnsi(full)) << '\n' << ToUtf8(FromAnsi(initials)) << '\n';
    return kExitOk;
}

int AddCategory(const KbInvocation& call) {
    const std::wstring name = FromUtf8(call.operands[0]);
    if (name.empty()) {
        return call.Fail("the category name is empty");
    }
    const auto kb = LoadKnowledgeBase(call);
    if (!kb) {
        return kExitFailure;
    }
    FaqRepository& repository = kb->repository;
    CategoryValues values;
    values.type = call.HasFlag("--public") ? kPublicType : kPrivateType;
    values.name = name;
    if (repository.CategoryNameExists(values.name, values.type)) {
        return call.Fail(std::string("a ") + TypeName(values.type) + " category named '" + call.operands[0] +
                         "' already exists");
    }
    const FaqInfo* category = repository.AddCategory(values);
    if (!category) {
        return call.Fail("the category could not be added to " + call.DbPath());
    }
    call.out << category->id << '\n';
    return kExitOk;
}

int AddAnswer(const KbInvocation& call) {
    int categoryId = 0;
    if (!ParseId(call.operands[0], categoryId)) {
        return call.UsageFail("CATEGORY_ID must be a whole number above 0, not '" + call.operands[0] + "'");
    }
    const std::wstring text = FromUtf8(call.operands[1]);
    if (text.empty()) {
        return call.Fail("the answer text is empty");
    }
    const auto kb = LoadKnowledgeBase(call);
    if (!kb) {
        return kExitFailure;
    }
    FaqRepository& repository = kb->repository;
    const FaqInfo* category = repository.FindCategory(categoryId);
    if (!category) {
        return call.Fail("there is no category " + call.operands[0] + " in " + call.DbPath());
    }
    AnswerValues values;
    values.parentId = category->id;
    values.type = category->type;
    values.showOrder = repository.NextShowOrder(FaqKind::Answer, category->type);
    values.name = text;
    values.question = FromUtf8(call.Value("--question"));
    const FaqInfo* answer = repository.AddAnswer(values);
    if (!answer) {
        return call.Fail("the answer could not be added to " + call.DbPath());
    }
    call.out << answer->id << '\n';
    return kExitOk;
}

}  // namespace

// Logs in and synchronises with the server (SyncCommand.cpp).
int SyncCommand(const KbInvocation& call);

const std::vector<KbCommand>& KbCommands() {
    static const std::vector<KbCommand> commands = {
        {"create", "PATH", "make an empty knowledge-base file at PATH (an existing file is never replaced)", 1, 1,
         {}, {}, Create},
        {"list", "", "print every category and its answers", 0, 0, {}, {}, List},
        {"search", "KEYWORD", "find answers as the search bar does: the title, then one line per answer", 1, 1, {},
         {}, SearchCommand},
        {"pinyin", "TEXT", "print the full pinyin of TEXT, then its initials", 1, 1, {}, {}, PinyinCommand},
        {"add-category", "NAME", "add a private category (public with --public); prints its id", 1, 1, {},
         {"--public"}, AddCategory},
        {"add-answer", "CATEGORY_ID TEXT", "add an answer to a category; prints its id", 2, 2, {"--question"}, {},
         AddAnswer},
        {"sync", "", "log in (--user USER@COMPANY --password P) and synchronise with the server; --force downloads "
         "everything, --clear empties the file first, --first-upload private|public, --remember keeps the login "
         "for the program's login window",
         0, 0, {"--user", "--password", "--first-upload"}, {"--force", "--clear", "--remember"}, SyncCommand},
    };
    return commands;
}
