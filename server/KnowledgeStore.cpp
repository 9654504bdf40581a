// Storage and rules of the server's knowledge base.
#include "KnowledgeStore.h"

#include "TextCodec.h"
#include "text/Md5.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

namespace qvserver {

namespace {

// Kind numbers stored in the departures table. List's queries use the same values as literals (2
// for categories, 1 for answers), so both places must change together.
constexpr int kCategoryKind = 2;
constexpr int kAnswerKind = 1;

// Every statement uses IF NOT EXISTS, so running it at each start leaves existing data untouched.
// Deleting a category or answer only sets delflag, and updatetime stamps drive incremental
// listing.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS companies(id TEXT PRIMARY KEY, name TEXT NOT NULL, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  company TEXT NOT NULL, userid TEXT NOT NULL, pwdmd5 TEXT NOT NULL, admin INTEGER NOT NULL DEFAULT 0,
  quicktime TEXT NOT NULL DEFAULT '', lastlogin TEXT NOT NULL DEFAULT '', created TEXT NOT NULL,
  PRIMARY KEY(company, userid));
CREATE TABLE IF NOT EXISTS categories(
  id INTEGER PRIMARY KEY AUTOINCREMENT, company TEXT NOT NULL, type INTEGER NOT NULL, owner TEXT NOT NULL,
  name TEXT NOT NULL, showorder INTEGER NOT NULL, updatetime TEXT NOT NULL, delflag INTEGER NOT NULL DEFAULT 0,
  createdby TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS categories_scope ON categories(company, type, owner, updatetime);
CREATE TABLE IF NOT EXISTS answers(
  id INTEGER PRIMARY KEY AUTOINCREMENT, company TEXT NOT NULL, type INTEGER NOT NULL, owner TEXT NOT NULL,
  categoryid INTEGER NOT NULL, question TEXT NOT NULL, answer TEXT NOT NULL, img TEXT NOT NULL,
  imgmd5 TEXT NOT NULL, showorder INTEGER NOT NULL, updatetime TEXT NOT NULL, delflag INTEGER NOT NULL DEFAULT 0,
  usecount INTEGER NOT NULL DEFAULT 0, createdby TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS answers_scope ON answers(company, type, owner, updatetime);
CREATE INDEX IF NOT EXISTS answers_category ON answers(categoryid);
CREATE TABLE IF NOT EXISTS departures(
  kind INTEGER NOT NULL, id INTEGER NOT NULL, company TEXT NOT NULL, time TEXT NOT NULL, PRIMARY KEY(kind, id));
CREATE TABLE IF NOT EXISTS quick(
  company TEXT NOT NULL, userid TEXT NOT NULL, pos INTEGER NOT NULL, answerid INTEGER NOT NULL,
  PRIMARY KEY(company, userid, pos));
CREATE TABLE IF NOT EXISTS images(
  name TEXT PRIMARY KEY, company TEXT NOT NULL, userid TEXT NOT NULL, size INTEGER NOT NULL, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS clicks(
  id INTEGER PRIMARY KEY, time TEXT NOT NULL, company TEXT NOT NULL, userid TEXT NOT NULL, answerid INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS startlog(
  id INTEGER PRIMARY KEY, time TEXT NOT NULL, userid TEXT NOT NULL, company TEXT NOT NULL, ver TEXT NOT NULL,
  diskid TEXT NOT NULL, clientid TEXT NOT NULL, remote TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS notes(
  id INTEGER PRIMARY KEY, company TEXT NOT NULL, im INTEGER NOT NULL, customer TEXT NOT NULL,
  userid TEXT NOT NULL, text TEXT NOT NULL, time TEXT NOT NULL);
)sql";

// Refusal texts sent to clients. The first two are used when a row is missing or not visible to
// the account, the third when a non-administrator changes a public row.
const char* const kNoCategory = "分类不存在";
const char* const kNoAnswer = "回复不存在";
const char* const kAdminOnly = "只有管理员才能修改公共知识库。";

// A stored row's scope, enough to decide visibility and permission.
struct Scope {
    std::string company;
    int type = 0;
    std::string owner;
};

// A row is visible when it is in the same company and is either public or private and owned by the
// account's user. A row of any other type is never visible.
bool CanSee(const Account& a, const Scope& s) {
    return s.company == a.company && (s.type == kPublic || (s.type == kPrivate && s.owner == a.user));
}

// Only the owner changes a private row, only an administrator a public one.
std::string ChangeRefusal(const Account& a, const Scope& s, const char* missing) {
    // A row the account cannot see is reported as missing rather than forbidden, so other users'
    // private rows look the same as absent ones.
    if (!CanSee(a, s)) {
        return missing;
    }
    // A private row that gets this far belongs to the account, so only public rows need the
    // administrator check. An empty result means the change is allowed.
    if (s.type == kPublic && !a.admin) {
        return kAdminOnly;
    }
    return {};
}

// The same for a row looked up by id, which may be missing.
template <typename Stored>
std::string ChangeRefusal(const Account& a, const std::optional<Stored>& row, const char* missing) {
    // Lets callers pass a lookup result directly; an absent row yields the missing text.
    return row ? ChangeRefusal(a, row->scope, missing) : std::string(missing);
}

struct StoredCategory {
    Scope scope;
    std::int64_t id = 0;
    std::int64_t showOrder = 0;
};

struct StoredAnswer {
    Scope scope;
    std::int64_t id = 0;
    std::int64_t categoryId = 0;
    std::int64_t showOrder = 0;
};

std::optional<StoredCategory> FindCategory(Database& db, std::int64_t id) {
    // Rows marked deleted count as absent, so every change that goes through these lookups refuses
    // them.
    auto st = db.Prepare("SELECT company, type, owner, showorder FROM categories WHERE id = ? AND delflag = 0");
    st.Bind(1, id);
    if (!st.Step()) {
        return std::nullopt;
    }
    return StoredCategory{{st.Text(0), static_cast<int>(st.Int(1)), st.Text(2)}, id, st.Int(3)};
}

std::optional<StoredAnswer> FindAnswer(Database& db, std::int64_t id) {
    auto st = db.Prepare(
        "SELECT company, type, owner, categoryid, showorder FROM answers WHERE id = ? AND delflag = 0");
    st.Bind(1, id);
    if (!st.Step()) {
        return std::nullopt;
    }
    return StoredAnswer{{st.Text(0), static_cast<int>(st.Int(1)), st.Text(2)}, id, st.Int(3), st.Int(4)};
}

// Public rows carry an empty owner and private ones the user. Queries match on owner, so inserts
// and lookups must both use this.
std::string OwnerFor(const Account& a, int type) { return type == kPrivate ? a.user : std::string(); }

// Adds a category to the account's list of `type`.
void InsertCategory(Database& db, const Account& a, int type, const std::string& name, std::int64_t showOrder,
                    const std::string& now) {
    db.Prepare("INSERT INTO categories(company, type, owner, name, showorder, updatetime, createdby)"
               " VALUES(?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, a.company)
        .Bind(2, type)
        .Bind(3, OwnerFor(a, type))
        .Bind(4, name)
        .Bind(5, showOrder)
        .Bind(6, now)
        .Bind(7, a.user)
        .Run();
}

// Adds an answer to a category whose scope it takes; a new answer has no image digest yet.
void InsertAnswer(Database& db, const Account& a, const Scope& scope, std::int64_t categoryId,
                  const std::string& question, const std::string& answer, const std::string& img,
                  std::int64_t showOrder, const std::string& now) {
    // Company comes from the account, but type and owner come from the passed scope, so the answer
    // lands in the same list as its category.
    db.Prepare("INSERT INTO answers(company, type, owner, categoryid, question, answer, img, imgmd5, showorder,"
               " updatetime, createdby) VALUES(?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?)")
        .Bind(1, a.company)
        .Bind(2, scope.type)
        .Bind(3, scope.owner)
        .Bind(4, categoryId)
        .Bind(5, question)
        .Bind(6, answer)
        .Bind(7, img)
        .Bind(8, showOrder)
        .Bind(9, now)
        .Bind(10, a.user)
        .Run();
}

// Gives one row of `table` (categories or answers) a new place in its list.
void StoreOrder(Database& db, const std::string& table, std::int64_t id, std::int64_t showOrder,
                const std::string& now) {
    // The table name is joined into the SQL text, so only the two fixed names the callers pass
    // belong here. updatetime is refreshed so that the move reaches incremental lists.
    db.Prepare("UPDATE " + table + " SET showorder = ?, updatetime = ? WHERE id = ?")
        .Bind(1, showOrder)
        .Bind(2, now)
        .Bind(3, id)
        .Run();
}

void RecordDeparture(Database& db, int kind, std::int64_t id, const std::string& company, const std::string& now) {
    // There is one row per kind and id, so a row that leaves the public list again replaces its
    // earlier record and time.
    db.Prepare("INSERT OR REPLACE INTO departures(kind, id, company, time) VALUES(?, ?, ?, ?)")
        .Bind(1, kind)
        .Bind(2, id)
        .Bind(3, company)
        .Bind(4, now)
        .Run();
}

// Digests the GBK bytes of the password. An empty result, with error set, means the password has
// no GBK form. Authenticate compares a client's lowercased digest against the stored one.
std::string PasswordDigest(const std::string& password, std::string& error) {
    auto gbk = Utf8ToGbk(password);
    if (!gbk) {
        error = "password has no GBK form";
        return {};
    }
    return Md5Hex(*gbk);
}

// Reads a stamp as seconds since the epoch, taking it as UTC.
bool StampSeconds(const std::string& text, long long& seconds) {
    // The fixed layout is checked first, then sscanf reads the six fields.
    if (!IsStampText(text)) {
        return false;
    }
    std::tm tm{};
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) != 6) {
        return false;
    }
    // std::tm counts years from 1900 and months from 0. timegm reads the fields as UTC, which
    // matches gmtime_r in Now, so fake stamps convert back and forth without shifting.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    seconds = static_cast<long long>(timegm(&tm));
    return true;
}

// Every stamp has the same 19-character zero-padded form, so comparing stamps as text orders them
// by time. The SQL max() and >= on stamps rely on this.
std::string FormatStamp(const std::tm& tm) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// The wall clock as a stamp in local time.
std::string LocalNow() {
    // The real clock in local time. It is used when there is no fake clock, and always for the
    // last login time.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return FormatStamp(tm);
}

}  // namespace

bool IsValidAccountName(const std::string& utf8) {
    // Length is counted in code points, 1 to 32, and the name must have a GBK form.
    if (!IsValidUtf8(utf8) || CodePointCount(utf8) < 1 || CodePointCount(utf8) > 32 || !Utf8ToGbk(utf8)) {
        return false;
    }
    for (unsigned char c : utf8) {
        // Every byte of a multi-byte UTF-8 character is at least 0x80, so this test only ever
        // rejects ASCII: control bytes, blank, DEL and the listed punctuation.
        if (c <= 0x20 || c == 0x7F || std::string_view("@&=?#%+/\\").find(static_cast<char>(c)) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool IsValidPassword(const std::string& utf8) {
    // Same encoding and GBK rules as names, with 1 to 64 code points and no restriction on
    // characters.
    return IsValidUtf8(utf8) && CodePointCount(utf8) >= 1 && CodePointCount(utf8) <= 64 && Utf8ToGbk(utf8);
}

bool IsStampText(const std::string& text) {
    // 'd' stands for any digit, and other characters must match exactly. Only the first 19
    // characters are checked, so longer text with a valid prefix passes.
    static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() < sizeof kPattern - 1) {
        return false;
    }
    for (size_t i = 0; i + 1 < sizeof kPattern; ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) {
            return false;
        }
    }
    return true;
}

// A negative m_fakeSeconds means the real clock. A non-empty fakeClock switches to a clock that
// only moves when Now is called.
KnowledgeStore::KnowledgeStore(const std::string& dataDir, const std::string& fakeClock)
    : m_dir(dataDir), m_db(dataDir + "/server.db") {
    if (!fakeClock.empty()) {
        // A fake clock that does not parse as a stamp stops the store from starting.
        if (!StampSeconds(fakeClock, m_fakeSeconds)) {
            throw DatabaseError("the clock must look like 2026-01-31 08:00:00");
        }
    }
    m_db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    CreateSchema();
    if (m_fakeSeconds >= 0) {
        // After a restart the fake clock continues from the newest stamp, so stamps keep rising.
        auto newest = m_db.Prepare(
            "SELECT max(t) FROM (SELECT max(updatetime) AS t FROM categories UNION ALL"
            " SELECT max(updatetime) FROM answers UNION ALL SELECT max(time) FROM departures UNION ALL"
            " SELECT max(quicktime) FROM users)");
        long long newestSeconds = 0;
        // The newer of the given clock and the newest stored stamp wins. Given an older clock, the
        // next Now is one second past the newest existing stamp.
        if (newest.Step() && StampSeconds(newest.Text(0), newestSeconds)) {
            m_fakeSeconds = std::max(m_fakeSeconds, newestSeconds);
        }
    }
    // create_directories does nothing when the directory already exists.
    std::filesystem::create_directories(ImageDir());
}

void KnowledgeStore::CreateSchema() { m_db.Exec(kSchema); }

// With a fake clock each call moves one second forward, so every stamp differs and is later than
// the last: holding 100, the next call returns the stamp for 101. Each method shown calls it with
// m_mutex held, which serializes the increment.
std::string KnowledgeStore::Now() {
    if (m_fakeSeconds < 0) {
        return LocalNow();
    }
    std::time_t t = static_cast<std::time_t>(++m_fakeSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return FormatStamp(tm);
}

bool KnowledgeStore::AddCompany(const std::string& id, const std::string& name, std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto st = m_db.Prepare("INSERT OR IGNORE INTO companies(id, name, created) VALUES(?, ?, ?)");
    // INSERT OR IGNORE together with Changes() reports a duplicate id as an error instead of
    // throwing.
    st.Bind(1, id).Bind(2, name).Bind(3, Now()).Run();
    if (m_db.Changes() == 0) {
        error = "company " + id + " already exists";
        return false;
    }
    return true;
}

bool KnowledgeStore::AddUser(const std::string& company, const std::string& user, const std::string& password,
                             bool admin, std::string& error) {
    // The digest is made before the lock is taken. An empty digest means error already holds the
    // reason.
    std::string digest = PasswordDigest(password, error);
    if (digest.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto exists = m_db.Prepare("SELECT 1 FROM companies WHERE id = ?");
    // A user needs an existing company. The check and the insert run under one hold of the lock.
    if (!exists.Bind(1, company).Step()) {
        error = "no company " + company;
        return false;
    }
    auto st = m_db.Prepare("INSERT OR IGNORE INTO users(company, userid, pwdmd5, admin, created) VALUES(?, ?, ?, ?, ?)");
    st.Bind(1, company).Bind(2, user).Bind(3, digest).Bind(4, admin ? 1 : 0).Bind(5, Now()).Run();
    if (m_db.Changes() == 0) {
        error = "user " + user + "@" + company + " already exists";
        return false;
    }
    return true;
}

bool KnowledgeStore::SetPassword(const std::string& company, const std::string& user, const std::string& password,
                                 std::string& error) {
    std::string digest = PasswordDigest(password, error);
    if (digest.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_db.Prepare("UPDATE users SET pwdmd5 = ? WHERE company = ? AND userid = ?")
        .Bind(1, digest)
        .Bind(2, company)
        .Bind(3, user)
        .Run();
    // No changed row means no user matched that company and name.
    if (m_db.Changes() == 0) {
        error = "no such user";
        return false;
    }
    return true;
}

bool KnowledgeStore::CompanyExists(const std::string& id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto st = m_db.Prepare("SELECT 1 FROM companies WHERE id = ?");
    return st.Bind(1, id).Step();
}

std::optional<Account> KnowledgeStore::Authenticate(const std::string& company, const std::string& user,
                                                    const std::string& passwordMd5) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto st = m_db.Prepare("SELECT pwdmd5, admin FROM users WHERE company = ? AND userid = ?");
    // An unknown user and a wrong digest both give nullopt, so callers cannot tell them apart. The
    // sent digest is lowercased before the comparison.
    if (!st.Bind(1, company).Bind(2, user).Step() || st.Text(0) != AsciiLower(passwordMd5)) {
        return std::nullopt;
    }
    return Account{company, user, st.Int(1) != 0};
}

LoginStatus KnowledgeStore::Login(const std::string& company, const std::string& user,
                                  const std::string& passwordMd5, Account& account) {
    // CompanyExists and Authenticate each take the lock themselves, and std::mutex is not
    // recursive. So Login takes it only afterwards, for the update.
    if (!CompanyExists(company)) {
        return LoginStatus::UnknownCompany;
    }
    auto found = Authenticate(company, user, passwordMd5);
    if (!found) {
        return LoginStatus::BadCredentials;
    }
    account = *found;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Uses the real local clock instead of Now, so a login neither follows nor advances a fake
    // clock.
    m_db.Prepare("UPDATE users SET lastlogin = ? WHERE company = ? AND userid = ?")
        .Bind(1, LocalNow())
        .Bind(2, company)
        .Bind(3, user)
        .Run();
    return LoginStatus::Ok;
}

std::pair<std::string, std::string> KnowledgeStore::ChangeTimes(const Account& a) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first result is the newest stamp touching the user's own rows or quick list. The second
    // is the newest in the company's shared rows or its departures. Both rely on stamps comparing
    // correctly as text, and nullif keeps the empty quicktime default from counting as a time.
    auto priv = m_db.Prepare(
        "SELECT max(t) FROM ("
        " SELECT max(updatetime) AS t FROM categories WHERE company = ?1 AND type = 2 AND owner = ?2"
        " UNION ALL SELECT max(updatetime) FROM answers WHERE company = ?1 AND type = 2 AND owner = ?2"
        " UNION ALL SELECT nullif(quicktime, '') FROM users WHERE company = ?1 AND userid = ?2)");
    priv.Bind(1, a.company).Bind(2, a.user);
    std::string privateTime = priv.Step() ? priv.Text(0) : std::string();
    auto pub = m_db.Prepare(
        "SELECT max(t) FROM ("
        " SELECT max(updatetime) AS t FROM categories WHERE company = ?1 AND type = 1"
        " UNION ALL SELECT max(updatetime) FROM answers WHERE company = ?1 AND type = 1"
        " UNION ALL SELECT max(time) FROM departures WHERE company = ?1)");
    pub.Bind(1, a.company);
    std::string publicTime = pub.Step() ? pub.Text(0) : std::string();
    return {privateTime, publicTime};
}

std::vector<UserInfo> KnowledgeStore::Users(const std::string& company) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto st = m_db.Prepare("SELECT userid, admin, lastlogin FROM users WHERE company = ? ORDER BY userid");
    st.Bind(1, company);
    std::vector<UserInfo> users;
    while (st.Step()) {
        users.push_back(UserInfo{st.Text(0), st.Int(1) != 0, st.Text(2)});
    }
    return users;
}

Outcome KnowledgeStore::AddCategory(const Account& a, int type, const std::string& name, std::int64_t showOrder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A new row is checked against the scope it will have, so a non-administrator adding to the
    // public list is refused.
    std::string refusal = ChangeRefusal(a, Scope{a.company, type, OwnerFor(a, type)}, kNoCategory);
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    std::string now = Now();
    InsertCategory(m_db, a, type, name, showOrder, now);
    // Returns the new row's id and the stamp it was given.
    return Outcome{1, {}, m_db.LastInsertId(), now};
}

Outcome KnowledgeStore::UpdateCategory(const Account& a, std::int64_t id, int type, const std::string& name,
                                       std::int64_t showOrder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto cat = FindCategory(m_db, id);
    std::string refusal = ChangeRefusal(a, cat, kNoCategory);
    // When refusal is empty cat is set, since a missing row yields the missing text. When the type
    // changes, the account must also be allowed to write the target list: a non-administrator
    // moving an own private category to the public list gets the administrator refusal.
    if (refusal.empty() && type != cat->scope.type) {
        refusal = ChangeRefusal(a, Scope{a.company, type, OwnerFor(a, type)}, kNoCategory);
    }
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    std::string now = Now();
    std::string owner = OwnerFor(a, type);
    if (showOrder < 0) {
        showOrder = cat->showOrder;  // the client's "no order" value keeps the stored order
    }
    // The category update, the departures and the answers' move are grouped in one transaction and
    // committed together.
    Transaction tx(m_db);
    m_db.Prepare("UPDATE categories SET name = ?, showorder = ?, type = ?, owner = ?, updatetime = ? WHERE id = ?")
        .Bind(1, name)
        .Bind(2, showOrder)
        .Bind(3, type)
        .Bind(4, owner)
        .Bind(5, now)
        .Bind(6, id)
        .Run();
    if (type != cat->scope.type) {
        // The answers follow their category into the other list; rows leaving the public list
        // are remembered so that the company's other agents receive them as deletions.
        if (cat->scope.type == kPublic) {
            // The category and each of its live answers get a departure with the same stamp as the
            // update.
            RecordDeparture(m_db, kCategoryKind, id, a.company, now);
            auto answers = m_db.Prepare("SELECT id FROM answers WHERE categoryid = ? AND delflag = 0");
            answers.Bind(1, id);
            while (answers.Step()) {
                RecordDeparture(m_db, kAnswerKind, answers.Int(0), a.company, now);
            }
        }
        // Answers already marked deleted keep their old type and owner.
        m_db.Prepare("UPDATE answers SET type = ?, owner = ?, updatetime = ? WHERE categoryid = ? AND delflag = 0")
            .Bind(1, type)
            .Bind(2, owner)
            .Bind(3, now)
            .Bind(4, id)
            .Run();
    }
    tx.Commit();
    return Outcome{1, {}, 0, now};
}

Outcome KnowledgeStore::SetCategoryOrder(const Account& a, std::int64_t id, std::int64_t showOrder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string refusal = ChangeRefusal(a, FindCategory(m_db, id), kNoCategory);
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    std::string now = Now();
    // Only the order and stamp change; the order value is stored as given.
    StoreOrder(m_db, "categories", id, showOrder, now);
    return Outcome{1, {}, 0, now};
}

Outcome KnowledgeStore::DeleteCategory(const Account& a, std::int64_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string refusal = ChangeRefusal(a, FindCategory(m_db, id), kNoCategory);
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    std::string now = Now();
    Transaction tx(m_db);
    // Live answers of a deleted category are marked with the same stamp, so a client listing since
    // an earlier stamp receives both. Answers deleted before keep their own stamps.
    m_db.Prepare("UPDATE categories SET delflag = 1, updatetime = ? WHERE id = ?").Bind(1, now).Bind(2, id).Run();
    m_db.Prepare("UPDATE answers SET delflag = 1, updatetime = ? WHERE categoryid = ? AND delflag = 0")
        .Bind(1, now)
        .Bind(2, id)
        .Run();
    tx.Commit();
    return Outcome{1, {}, 0, now};
}

Outcome KnowledgeStore::AddAnswer(const Account& a, std::int64_t categoryId, std::int64_t showOrder,
                                  const std::string& answer, const std::string& question, const std::string& img) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto cat = FindCategory(m_db, categoryId);
    // Permission comes from the category, and the answer takes its scope. So a visible public
    // category still needs an administrator.
    std::string refusal = ChangeRefusal(a, cat, kNoCategory);
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    std::string now = Now();
    InsertAnswer(m_db, a, cat->scope, categoryId, question, answer, img, showOrder, now);
    return Outcome{1, {}, m_db.LastInsertId(), now};
}

Outcome KnowledgeStore::UpdateAnswer(const Account& a, std::int64_t id, std::int64_t categoryId,
                                     std::int64_t showOrder, const std::string& img, const std::string& imgMd5,
                                     const std::string& answer, const std::string& question) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto row = FindAnswer(m_db, id);
    // Both the answer's current place and its target category must allow a change by this account,
    // so a move between lists needs rights on both.
    std::string refusal = ChangeRefusal(a, row, kNoAnswer);
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    auto cat = FindCategory(m_db, categoryId);
    refusal = ChangeRefusal(a, cat, kNoCategory);
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    std::string now = Now();
    if (showOrder < 0) {
        showOrder = row->showOrder;  // the client's "no order" value keeps the stored order
    }
    Transaction tx(m_db);
    // Only a move out of the public list is recorded. A move into it needs no record, since the
    // row's fresh stamp brings it into the company's public list.
    if (row->scope.type == kPublic && cat->scope.type != kPublic) {
        RecordDeparture(m_db, kAnswerKind, id, a.company, now);
    }
    m_db.Prepare("UPDATE answers SET categoryid = ?, type = ?, owner = ?, showorder = ?, img = ?, imgmd5 = ?,"
                 " answer = ?, question = ?, updatetime = ? WHERE id = ?")
        .Bind(1, categoryId)
        .Bind(2, cat->scope.type)
        .Bind(3, cat->scope.owner)
        .Bind(4, showOrder)
        .Bind(5, img)
        .Bind(6, imgMd5)
        .Bind(7, answer)
        .Bind(8, question)
        .Bind(9, now)
        .Bind(10, id)
        .Run();
    tx.Commit();
    return Outcome{1, {}, 0, now};
}

Outcome KnowledgeStore::SetAnswerOrder(const Account& a, std::int64_t id, std::int64_t showOrder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string refusal = ChangeRefusal(a, FindAnswer(m_db, id), kNoAnswer);
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    std::string now = Now();
    StoreOrder(m_db, "answers", id, showOrder, now);
    return Outcome{1, {}, 0, now};
}

Outcome KnowledgeStore::SetCategoryAnswerOrder(const Account& a, std::int64_t categoryId,
                                               const std::vector<std::int64_t>& ids) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string refusal = ChangeRefusal(a, FindCategory(m_db, categoryId), kNoCategory);
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    // Positions count every entry, so that they match the client's numbering even where it lists
    // answers it never uploaded (ids of 0 or less), which are skipped.
    std::set<std::int64_t> seen;
    // Orders found for each position; a 0 is left at positions whose entry is skipped.
    std::vector<std::int64_t> current(ids.size(), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] <= 0) {
            continue;
        }
        auto row = FindAnswer(m_db, ids[i]);
        // Each listed answer must exist, belong to this category and appear only once. Any failure
        // refuses the whole list before anything is written.
        if (!row || row->categoryId != categoryId || !seen.insert(ids[i]).second) {
            return Outcome::Refused(kNoAnswer);
        }
        current[i] = row->showOrder;
    }
    std::string now = Now();
    Transaction tx(m_db);
    auto update = m_db.Prepare("UPDATE answers SET showorder = ?, updatetime = ? WHERE id = ?");
    for (size_t i = 0; i < ids.size(); ++i) {
        // Positions start at 1: for ids 7, 0, 5, answer 7 gets 1 and answer 5 gets 3. Answers
        // already at their position keep their stamp, so they are not listed again.
        auto order = static_cast<std::int64_t>(i + 1);
        if (ids[i] > 0 && current[i] != order) {
            update.Bind(1, order).Bind(2, now).Bind(3, ids[i]).Run();
        }
    }
    tx.Commit();
    return Outcome{1, {}, 0, now};
}

Outcome KnowledgeStore::DeleteAnswer(const Account& a, std::int64_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string refusal = ChangeRefusal(a, FindAnswer(m_db, id), kNoAnswer);
    if (!refusal.empty()) {
        return Outcome::Refused(refusal);
    }
    std::string now = Now();
    // Only the answer is marked. Quick list entries that point to it stay, but List's quick query
    // leaves deleted answers out.
    m_db.Prepare("UPDATE answers SET delflag = 1, updatetime = ? WHERE id = ?").Bind(1, now).Bind(2, id).Run();
    return Outcome{1, {}, 0, now};
}

Outcome KnowledgeStore::SetQuickList(const Account& a, const std::vector<std::int64_t>& ids) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::int64_t> list;
    for (auto id : ids) {
        if (id <= 0) {
            continue;  // an answer the client never uploaded
        }
        auto row = FindAnswer(m_db, id);
        // Every entry must be visible to the user, or the whole list is refused and nothing is
        // stored.
        if (!row || !CanSee(a, row->scope)) {
            return Outcome::Refused(kNoAnswer);
        }
        // Duplicates keep their first place: ids 4, 0, 4, 9 store 4 at position 0 and 9 at
        // position 1.
        if (std::find(list.begin(), list.end(), id) == list.end()) {
            list.push_back(id);
        }
    }
    std::string now = Now();
    Transaction tx(m_db);
    // The old list is replaced as a whole. quicktime is set to the same stamp, which raises the
    // private time reported by ChangeTimes.
    m_db.Prepare("DELETE FROM quick WHERE company = ? AND userid = ?").Bind(1, a.company).Bind(2, a.user).Run();
    auto insert = m_db.Prepare("INSERT INTO quick(company, userid, pos, answerid) VALUES(?, ?, ?, ?)");
    for (size_t i = 0; i < list.size(); ++i) {
        insert.Bind(1, a.company).Bind(2, a.user).Bind(3, static_cast<std::int64_t>(i)).Bind(4, list[i]).Run();
    }
    m_db.Prepare("UPDATE users SET quicktime = ? WHERE company = ? AND userid = ?")
        .Bind(1, now)
        .Bind(2, a.company)
        .Bind(3, a.user)
        .Run();
    tx.Commit();
    return Outcome{1, {}, 0, now};
}

Outcome KnowledgeStore::CountUse(const Account& a, std::int64_t answerId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto row = FindAnswer(m_db, answerId);
    // Counting a use only needs visibility, not write permission, so any agent can count uses of
    // public answers.
    if (!row || !CanSee(a, row->scope)) {
        return Outcome::Refused(kNoAnswer);
    }
    std::string now = Now();
    Transaction tx(m_db);
    // usecount leaves updatetime alone, so counting a use never makes an answer be listed again.
    m_db.Prepare("UPDATE answers SET usecount = usecount + 1 WHERE id = ?").Bind(1, answerId).Run();
    m_db.Prepare("INSERT INTO clicks(time, company, userid, answerid) VALUES(?, ?, ?, ?)")
        .Bind(1, now)
        .Bind(2, a.company)
        .Bind(3, a.user)
        .Bind(4, answerId)
        .Run();
    tx.Commit();
    return Outcome{1, {}, 0, now};
}

KnowledgeList KnowledgeStore::List(const Account& a, int type, const std::string& since, bool withQuick) {
    std::lock_guard<std::mutex> lock(m_mutex);
    KnowledgeList list;
    // Public lists match the empty owner and private ones the user, the same way rows were stored.
    std::string owner = OwnerFor(a, type);
    // The parent of every listed answer is listed too, so that an answer never arrives without
    // its category.
    auto cats = m_db.Prepare(
        "SELECT id, name, showorder, updatetime, delflag FROM categories"
        " WHERE company = ?1 AND type = ?2 AND owner = ?3 AND (updatetime >= ?4 OR id IN"
        " (SELECT categoryid FROM answers WHERE company = ?1 AND type = ?2 AND owner = ?3 AND updatetime >= ?4))"
        " ORDER BY showorder, id");
    // The numbered parameters let the subquery reuse the same four values.
    cats.Bind(1, a.company).Bind(2, type).Bind(3, owner).Bind(4, since);
    while (cats.Step()) {
        list.categories.push_back(CategoryItem{cats.Int(0), cats.Text(1), cats.Int(2), cats.Text(3), cats.Int(4) != 0});
    }
    auto answers = m_db.Prepare(
        "SELECT id, categoryid, question, answer, img, imgmd5, showorder, updatetime, delflag FROM answers"
        " WHERE company = ? AND type = ? AND owner = ? AND updatetime >= ? ORDER BY categoryid, showorder, id");
    // Rows marked deleted are included when their stamp is recent enough, so clients learn of
    // deletions.
    answers.Bind(1, a.company).Bind(2, type).Bind(3, owner).Bind(4, since);
    while (answers.Step()) {
        list.answers.push_back(AnswerItem{answers.Int(0), answers.Int(1), answers.Text(2), answers.Text(3),
                                          answers.Text(4), answers.Text(5), answers.Int(6), answers.Text(7),
                                          answers.Int(8) != 0});
    }
    if (type == kPublic) {
        // Rows that left the public list reach the company's other agents as deletions; the new
        // owner receives them in the private list instead.
        auto goneCats = m_db.Prepare(
            "SELECT c.id, c.name, c.showorder, d.time FROM departures d JOIN categories c ON c.id = d.id"
            " WHERE d.kind = 2 AND d.company = ? AND d.time >= ? AND c.type <> 1 AND c.owner <> ?");
        // Only rows whose current type is no longer 1 and whose current owner is not the requester
        // are reported, always with the deleted flag set.
        goneCats.Bind(1, a.company).Bind(2, since).Bind(3, a.user);
        while (goneCats.Step()) {
            list.categories.push_back(
                CategoryItem{goneCats.Int(0), goneCats.Text(1), goneCats.Int(2), goneCats.Text(3), true});
        }
        auto goneAnswers = m_db.Prepare(
            "SELECT x.id, x.categoryid, x.question, x.answer, x.img, x.imgmd5, x.showorder, d.time"
            " FROM departures d JOIN answers x ON x.id = d.id"
            " WHERE d.kind = 1 AND d.company = ? AND d.time >= ? AND x.type <> 1 AND x.owner <> ?");
        goneAnswers.Bind(1, a.company).Bind(2, since).Bind(3, a.user);
        while (goneAnswers.Step()) {
            list.answers.push_back(AnswerItem{goneAnswers.Int(0), goneAnswers.Int(1), goneAnswers.Text(2),
                                              goneAnswers.Text(3), goneAnswers.Text(4), goneAnswers.Text(5),
                                              goneAnswers.Int(6), goneAnswers.Text(7), true});
        }
    }
    if (withQuick) {
        // Leaves out answers that are deleted, belong to another company or are private to another
        // user, and keeps the stored positions in order.
        auto quick = m_db.Prepare(
            "SELECT q.answerid FROM quick q JOIN answers x ON x.id = q.answerid"
            " WHERE q.company = ?1 AND q.userid = ?2 AND x.delflag = 0 AND x.company = ?1"
            " AND (x.type = 1 OR x.owner = ?2) ORDER BY q.pos");
        quick.Bind(1, a.company).Bind(2, a.user);
        // Emplacing makes quickIds present even when it is empty, so an empty quick list can be
        // told apart from one that was not requested.
        list.quickIds.emplace();
        while (quick.Step()) {
            list.quickIds->push_back(quick.Int(0));
        }
    }
    return list;
}

std::string KnowledgeStore::StoreImage(const Account& a, const std::string& bytes, const std::string& ext) {
    // The file name is the content digest plus the extension, so identical bytes share one file
    // however often they are uploaded. The digest is computed before the lock is taken.
    std::string name = Md5Hex(bytes) + "." + ext;
    std::string path = ImageDir() + "/" + name;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!std::filesystem::exists(path)) {
        // Written under a temporary name and then renamed, so the final name never points to a
        // partly written file. A failed write throws before the rename.
        std::string temp = path + ".part";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                throw DatabaseError("cannot write " + temp);
            }
        }
        std::filesystem::rename(temp, path);
    }
    // OR IGNORE keeps the record of the first upload for a name.
    m_db.Prepare("INSERT OR IGNORE INTO images(name, company, userid, size, created) VALUES(?, ?, ?, ?, ?)")
        .Bind(1, name)
        .Bind(2, a.company)
        .Bind(3, a.user)
        .Bind(4, static_cast<std::int64_t>(bytes.size()))
        .Bind(5, Now())
        .Run();
    return name;
}

void KnowledgeStore::RecordStart(const StartRecord& r) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_db.Prepare("INSERT INTO startlog(time, userid, company, ver, diskid, clientid, remote)"
                 " VALUES(?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, Now())
        .Bind(2, r.user)
        .Bind(3, r.company)
        .Bind(4, r.version)
        .Bind(5, r.diskId)
        .Bind(6, r.clientId)
        .Bind(7, r.remote)
        .Run();
}

std::string KnowledgeStore::Setting(const std::string& key, const std::string& fallback) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto st = m_db.Prepare("SELECT value FROM settings WHERE key = ?");
    // The fallback is returned when no row exists for the key.
    return st.Bind(1, key).Step() ? st.Text(0) : fallback;
}

void KnowledgeStore::SetSetting(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_db.Prepare("INSERT OR REPLACE INTO settings(key, value) VALUES(?, ?)").Bind(1, key).Bind(2, value).Run();
}

void KnowledgeStore::AddNote(const Account& a, int im, const std::string& customer, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_db.Prepare("INSERT INTO notes(company, im, customer, userid, text, time) VALUES(?, ?, ?, ?, ?, ?)")
        .Bind(1, a.company)
        .Bind(2, im)
        .Bind(3, customer)
        .Bind(4, a.user)
        .Bind(5, text)
        .Bind(6, Now())
        .Run();
}

std::vector<NoteInfo> KnowledgeStore::Notes(const Account& a, int im, const std::string& customer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto st = m_db.Prepare(
        "SELECT userid, text, time FROM notes WHERE company = ? AND im = ? AND customer = ? ORDER BY id DESC");
    st.Bind(1, a.company).Bind(2, im).Bind(3, customer);
    std::vector<NoteInfo> notes;
    while (st.Step()) {
        notes.push_back(NoteInfo{st.Text(0), st.Text(1), st.Text(2)});
    }
    return notes;
}

// All rows share one stamp and one transaction.
ImportSummary KnowledgeStore::Import(const Account& a, int type, const std::vector<ImportRow>& rows) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ImportSummary summary;
    std::string owner = OwnerFor(a, type);
    std::string now = Now();
    Transaction tx(m_db);
    // Categories are matched by name ignoring case, taking the oldest live one if there are
    // several.
    auto findCat = m_db.Prepare(
        "SELECT id FROM categories WHERE company = ? AND type = ? AND owner = ? AND delflag = 0"
        " AND lower(name) = lower(?) ORDER BY id LIMIT 1");
    // coalesce makes an empty list start at order 1. New categories and answers go after the last
    // live entry.
    auto nextCatOrder = m_db.Prepare(
        "SELECT coalesce(max(showorder), 0) + 1 FROM categories WHERE company = ? AND type = ? AND owner = ?"
        " AND delflag = 0");
    auto nextAnswerOrder =
        m_db.Prepare("SELECT coalesce(max(showorder), 0) + 1 FROM answers WHERE categoryid = ? AND delflag = 0");
    for (const auto& row : rows) {
        findCat.Bind(1, a.company).Bind(2, type).Bind(3, owner).Bind(4, row.category);
        std::int64_t categoryId = findCat.Step() ? findCat.Int(0) : 0;
        // Each statement is reset after its Step so it can be bound again for the next row.
        findCat.Reset();
        if (categoryId == 0) {
            nextCatOrder.Bind(1, a.company).Bind(2, type).Bind(3, owner);
            nextCatOrder.Step();
            std::int64_t order = nextCatOrder.Int(0);
            nextCatOrder.Reset();
            InsertCategory(m_db, a, type, row.category, order, now);
            // A category created here is found by findCat for later rows with the same name,
            // because it shares the connection and the open transaction.
            categoryId = m_db.LastInsertId();
            ++summary.newCategories;
        }
        nextAnswerOrder.Bind(1, categoryId);
        nextAnswerOrder.Step();
        std::int64_t order = nextAnswerOrder.Int(0);
        nextAnswerOrder.Reset();
        // Imported answers have no image and go to the end of their category.
        InsertAnswer(m_db, a, Scope{a.company, type, owner}, categoryId, row.question, row.answer, std::string(),
                     order, now);
        ++summary.answers;
    }
    tx.Commit();
    return summary;
}

std::vector<std::pair<std::int64_t, std::int64_t>> KnowledgeStore::UseCounts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts cover every company and include answers marked deleted.
    auto st = m_db.Prepare("SELECT id, usecount FROM answers WHERE usecount > 0 ORDER BY id");
    std::vector<std::pair<std::int64_t, std::int64_t>> counts;
    while (st.Step()) {
        counts.emplace_back(st.Int(0), st.Int(1));
    }
    return counts;
}

int KnowledgeStore::StartRecords() {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto st = m_db.Prepare("SELECT count(*) FROM startlog");
    return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

}  // namespace qvserver
