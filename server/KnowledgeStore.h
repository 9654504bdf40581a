// The server's storage: companies, users, categories and answers with change stamps and
// tombstones, quick lists, images, usage and start-up records, notes and settings, in one SQLite file.
#pragma once

#include "Database.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qvserver {

// Knowledge types shared with the client: 1 = public (the company's), 2 = private (one user's).
constexpr int kPublic = 1;
constexpr int kPrivate = 2;

struct Account {
    std::string company;
    std::string user;
    bool admin = false;
};

// The result of a change: code 1 accepted, -1 refused with a message.
struct Outcome {
    int code = 1;
    std::string error;
    std::int64_t serverId = 0;
    std::string updateTime;

    static Outcome Refused(std::string message) { return Outcome{-1, std::move(message), 0, {}}; }
};

struct CategoryItem {
    std::int64_t id = 0;
    std::string name;
    std::int64_t showOrder = 0;
    std::string updateTime;
    bool deleted = false;
};

struct AnswerItem {
    std::int64_t id = 0;
    std::int64_t categoryId = 0;
    std::string question;
    std::string answer;
    std::string img;
    std::string imgMd5;
    std::int64_t showOrder = 0;
    std::string updateTime;
    bool deleted = false;
};

struct KnowledgeList {
    std::vector<CategoryItem> categories;
    std::vector<AnswerItem> answers;
    std::optional<std::vector<std::int64_t>> quickIds;
};

enum class LoginStatus { Ok, UnknownCompany, BadCredentials };

struct UserInfo {
    std::string user;
    bool admin = false;
    std::string lastLogin;
};

struct NoteInfo {
    std::string user;
    std::string text;
    std::string time;
};

// One row of a bulk import: category name, question (may be empty), answer text.
struct ImportRow {
    std::string category;
    std::string question;
    std::string answer;
};

struct ImportSummary {
    int newCategories = 0;
    int answers = 0;
};

struct StartRecord {
    std::string user, company, version, diskId, clientId, remote;
};

class KnowledgeStore {
public:
    // Opens or creates the store in dataDir (which must exist). A non-empty fakeClock
    // ("YYYY-MM-DD HH:MM:SS") makes every change stamp the next second after it, for tests.
    KnowledgeStore(const std::string& dataDir, const std::string& fakeClock = std::string());

    const std::string& DataDir() const { return m_dir; }
    std::string ImageDir() const { return m_dir + "/images"; }

    // Accounts. Texts are UTF-8; a password is hashed as MD5 of its GBK bytes, as the client does.
    bool AddCompany(const std::string& id, const std::string& name, std::string& error);
    bool AddUser(const std::string& company, const std::string& user, const std::string& password, bool admin,
                 std::string& error);
    bool SetPassword(const std::string& company, const std::string& user, const std::string& password,
                     std::string& error);
    bool CompanyExists(const std::string& id);
    std::optional<Account> Authenticate(const std::string& company, const std::string& user,
                                        const std::string& passwordMd5);
    LoginStatus Login(const std::string& company, const std::string& user, const std::string& passwordMd5,
                      Account& account);
    // Newest change of the user's private and of the company's public knowledge; empty when none.
    std::pair<std::string, std::string> ChangeTimes(const Account& account);
    std::vector<UserInfo> Users(const std::string& company);

    // Knowledge changes. Permissions come from the stored rows, never from the request.
    Outcome AddCategory(const Account& a, int type, const std::string& name, std::int64_t showOrder);
    Outcome UpdateCategory(const Account& a, std::int64_t id, int type, const std::string& name,
                           std::int64_t showOrder);
    Outcome SetCategoryOrder(const Account& a, std::int64_t id, std::int64_t showOrder);
    Outcome DeleteCategory(const Account& a, std::int64_t id);
    Outcome AddAnswer(const Account& a, std::int64_t categoryId, std::int64_t showOrder, const std::string& answer,
                      const std::string& question, const std::string& img);
    Outcome UpdateAnswer(const Account& a, std::int64_t id, std::int64_t categoryId, std::int64_t showOrder,
                         const std::string& img, const std::string& imgMd5, const std::string& answer,
                         const std::string& question);
    Outcome SetAnswerOrder(const Account& a, std::int64_t id, std::int64_t showOrder);
    Outcome SetCategoryAnswerOrder(const Account& a, std::int64_t categoryId, const std::vector<std::int64_t>& ids);
    Outcome DeleteAnswer(const Account& a, std::int64_t id);
    Outcome SetQuickList(const Account& a, const std::vector<std::int64_t>& ids);
    Outcome CountUse(const Account& a, std::int64_t answerId);

    // Rows of one type changed at or after `since` (tombstones included), with the quick list on request.
    KnowledgeList List(const Account& a, int type, const std::string& since, bool withQuick);

    // Images: stores the bytes under "<md5>.<ext>" and returns that name.
    std::string StoreImage(const Account& a, const std::string& bytes, const std::string& ext);

    void RecordStart(const StartRecord& record);

    std::string Setting(const std::string& key, const std::string& fallback);
    void SetSetting(const std::string& key, const std::string& value);

    void AddNote(const Account& a, int im, const std::string& customer, const std::string& text);
    std::vector<NoteInfo> Notes(const Account& a, int im, const std::string& customer);

    ImportSummary Import(const Account& a, int type, const std::vector<ImportRow>& rows);

    // Inspection for the administrator: start-up notices received and uses counted per answer.
    int StartRecords();
    std::vector<std::pair<std::int64_t, std::int64_t>> UseCounts();

private:
    std::string Now();
    void CreateSchema();

    std::string m_dir;
    std::mutex m_mutex;
    Database m_db;
    long long m_fakeSeconds = -1;
};

// Whether a company or user id can travel in the client's unescaped query strings: 1 to 32
// characters, each with a GBK form, no blanks, controls or any of @ & = ? # % + / \.
bool IsValidAccountName(const std::string& utf8);
// A password: 1 to 64 characters, each with a GBK form (the client hashes its GBK bytes).
bool IsValidPassword(const std::string& utf8);

// Whether text is a stamp "YYYY-MM-DD HH:MM:SS" (optionally followed by more, such as milliseconds).
bool IsStampText(const std::string& text);

}  // namespace qvserver
