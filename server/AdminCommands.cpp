// add-company, add-user, set-password, load-sample, add-answer, set, set-update and stats.
#include "AdminCommands.h"

#include "text/Md5.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

namespace qvserver {

namespace {

// The only keys the set command accepts; the usage text in Set repeats them by hand, so a key
// added here must be added there too.
const char* const kSettingKeys[] = {"tip", "tipurl", "hotname", "hoturl", "faqlog", "bannerurl", "bannerheight"};

// Writes the message to stderr and returns 1, so each command can end with return Fail(...); the
// nonzero result also stops a batch file at the failing line.
int Fail(const std::string& message) {
    std::cerr << "quorvin-server: " << message << std::endl;
    return 1;
}

// Takes one or two words; without a name the id doubles as the name, so "add-company shop" makes a
// company named "shop".
int AddCompany(KnowledgeStore& store, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) {
        return Fail("usage: add-company ID [NAME]");
    }
    if (!IsValidAccountName(args[0])) {
        return Fail("invalid company id: " + args[0]);
    }
    std::string error;
    if (!store.AddCompany(args[0], args.size() > 1 ? args[1] : args[0], error)) {
        return Fail(error);
    }
    return 0;
}

int AddUser(KnowledgeStore& store, const std::vector<std::string>& args) {
    // Admin only with exactly three words and "--admin" last; any other third word falls through
    // to the usage message below.
    bool admin = args.size() == 3 && args[2] == "--admin";
    std::string user, company, error;
    // Short-circuiting keeps args[0] from being read when args is empty, since the size test fails
    // first.
    if ((args.size() != 2 && !admin) || !SplitLogin(args[0], user, company)) {
        return Fail("usage: add-user USER@COMPANY PASSWORD [--admin]");
    }
    if (!IsValidAccountName(user)) {
        return Fail("invalid user id: " + user);
    }
    if (!IsValidPassword(args[1])) {
        return Fail("invalid password: 1 to 64 characters, each with a GBK form");
    }
    if (!store.AddUser(company, user, args[1], admin, error)) {
        return Fail(error);
    }
    return 0;
}

// The account is named as USER@COMPANY; the store reports a missing user through error.
int SetPassword(KnowledgeStore& store, const std::vector<std::string>& args) {
    std::string user, company, error;
    if (args.size() != 2 || !SplitLogin(args[0], user, company)) {
        return Fail("usage: set-password USER@COMPANY PASSWORD");
    }
    if (!IsValidPassword(args[1])) {
        return Fail("invalid password: 1 to 64 characters, each with a GBK form");
    }
    if (!store.SetPassword(company, user, args[1], error)) {
        return Fail(error);
    }
    return 0;
}

// A small knowledge base: three public categories for the company, one private category and a
// quick list for the given user.
int LoadSample(KnowledgeStore& store, const std::vector<std::string>& args) {
    std::string user, company;
    if (args.size() != 1 || !SplitLogin(args[0], user, company)) {
        return Fail("usage: load-sample USER@COMPANY");
    }
    // Scans the company's users for an exact match, because the sample is written under this
    // user's account.
    bool known = false;
    for (const auto& u : store.Users(company)) {
        known = known || u.user == user;
    }
    if (!known) {
        return Fail("no user " + args[0]);
    }
    struct Entry {
        int type;
        const char* category;
        std::vector<std::pair<const char*, const char*>> answers;  // question, answer
    };
    const std::vector<Entry> sample = {
        {kPublic, "常用问候",
         {{"问候", "您好，很高兴为您服务！请问有什么可以帮您？"}, {"稍等", "感谢您的耐心等待，马上为您查询。"}}},
        {kPublic, "物流查询",
         {{"发货了吗", "您的订单已发货，请在订单详情中查看物流单号。"},
          {"多久到", "一般3到5天送达，偏远地区会稍慢一些。"}}},
        {kPublic, "售后服务",
         {{"商品有问题", "收到的商品有问题请拍照发给我们，我们会尽快为您处理。"},
          {"能退货吗", "支持七天无理由退换货，请保持商品完好。"}}},
        {kPrivate, "我的回复", {{"备注", "好的，我这边帮您备注一下。"}}},
    };
    // The third field is the admin flag (AddAnswer fills it from the user's record), so the sample
    // is written as an admin whatever the user's real rights.
    Account account{company, user, true};
    std::vector<std::int64_t> quick;
    // Categories get orders 1 to 4 in listed order, while each category's answers restart at order
    // 1.
    std::int64_t categoryOrder = 0;
    for (const auto& entry : sample) {
        Outcome cat = store.AddCategory(account, entry.type, entry.category, ++categoryOrder);
        std::int64_t answerOrder = 0;
        for (const auto& [question, text] : entry.answers) {
            Outcome added = store.AddAnswer(account, cat.serverId, ++answerOrder, text, question, "");
            // The quick list takes the ids of the first two answers added, which are both answers
            // of the first category.
            if (quick.size() < 2) {
                quick.push_back(added.serverId);
            }
        }
    }
    store.SetQuickList(account, quick);
    return 0;
}

// One answer, optionally with a picture, in a category found by name (made when missing). The
// answer is added as USER, so the permission rules of the protocol apply.
int AddAnswer(KnowledgeStore& store, const std::vector<std::string>& args) {
    const char* const usage = "usage: add-answer USER@COMPANY public|private CATEGORY QUESTION ANSWER [PICTURE]";
    std::string user, company;
    if (args.size() < 5 || args.size() > 6 || !SplitLogin(args[0], user, company) ||
        (args[1] != "public" && args[1] != "private") || args[2].empty() || args[4].empty()) {
        return Fail(usage);
    }
    std::optional<Account> account;
    // The admin flag comes from the user's stored record, so a non-admin adding a public answer
    // meets the store's permission checks.
    for (const auto& u : store.Users(company)) {
        if (u.user == user) account = Account{company, user, u.admin};
    }
    if (!account) {
        return Fail("no user " + args[0]);
    }
    const int type = args[1] == "public" ? kPublic : kPrivate;
    std::string img, imgMd5;
    if (args.size() == 6) {
        std::ifstream in(args[5], std::ios::binary);
        if (!in) {
            return Fail("cannot read " + args[5]);
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The extension must hold at least a dot and one character; substr(1) drops the dot, so
        // "photo.png" is stored with "png".
        const std::string ext = std::filesystem::path(args[5]).extension().string();
        if (bytes.empty() || ext.size() < 2) {
            return Fail("not a picture file: " + args[5]);
        }
        img = store.StoreImage(*account, bytes, ext.substr(1));
        // The checksum is of the picture's bytes, kept for the update below.
        imgMd5 = Md5Hex(bytes);
    }
    std::int64_t categoryId = 0;
    // Only categories of the chosen type are searched; with several undeleted categories of the
    // same name, the last one listed wins.
    const KnowledgeList known = store.List(*account, type, std::string(), false);
    for (const CategoryItem& category : known.categories) {
        if (!category.deleted && category.name == args[2]) categoryId = category.id;
    }
    if (categoryId == 0) {
        // The new category's order is one past the number of categories listed, deleted ones
        // included: with 3 listed it gets order 4.
        const Outcome made = store.AddCategory(*account, type, args[2], static_cast<std::int64_t>(known.categories.size()) + 1);
        if (made.code != 1) {
            return Fail(made.error);
        }
        categoryId = made.serverId;
    }
    // The answer's order is one past the count of every answer in the list of this type, not only
    // those in the target category.
    const Outcome added = store.AddAnswer(*account, categoryId, static_cast<std::int64_t>(known.answers.size()) + 1,
                                          args[4], args[3], img);
    if (added.code != 1) {
        return Fail(added.error);
    }
    // The protocol's add carries no checksum; the list gives one so that clients can check the download.
    if (!img.empty()) {
        const Outcome checked = store.UpdateAnswer(*account, added.serverId, categoryId, -1, img, imgMd5, args[4], args[3]);
        if (checked.code != 1) {
            return Fail(checked.error);
        }
    }
    // The new id goes to stdout so scripts can pick it up.
    std::cout << "answer " << added.serverId << "\n";
    return 0;
}

int Set(KnowledgeStore& store, const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Fail("usage: set KEY VALUE");
    }
    for (const char* key : kSettingKeys) {
        if (args[0] == key) {
            store.SetSetting(args[0], args[1]);
            return 0;
        }
    }
    return Fail("unknown setting " + args[0] + " (tip, tipurl, hotname, hoturl, faqlog, bannerurl, bannerheight)");
}

int SetUpdate(KnowledgeStore& store, const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Fail("usage: set-update VERSION INSTALLER");
    }
    // An empty digest doubles as the check that the installer can be read.
    std::string digest = FileMd5Hex(args[1]);
    if (digest.empty()) {
        return Fail("cannot read " + args[1]);
    }
    std::string dir = store.DataDir() + "/update";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The installer always lands as update/setup.exe in the data directory, replacing any earlier
    // one.
    std::filesystem::copy_file(args[1], dir + "/setup.exe", std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        return Fail("cannot copy the installer: " + ec.message());
    }
    // The version and checksum are written only after the copy succeeded, so a failed copy leaves
    // the previous update settings in place.
    store.SetSetting("update.version", args[0]);
    store.SetSetting("update.md5", digest);
    return 0;
}

int Stats(KnowledgeStore& store, const std::vector<std::string>& args) {
    if (!args.empty()) {
        return Fail("usage: stats");
    }
    std::cout << "starts " << store.StartRecords() << "\n";
    // One "uses ID COUNT" line per entry of the store's use counts.
    for (const auto& [id, count] : store.UseCounts()) {
        std::cout << "uses " << id << " " << count << "\n";
    }
    return 0;
}

// Declared ahead so the command table can list Batch before its definition.
int Batch(KnowledgeStore& store, const std::vector<std::string>& args);

struct Command {
    const char* name;
    int (*run)(KnowledgeStore&, const std::vector<std::string>&);
};

// The one table behind both IsAdminCommand and RunAdminCommand; a command added here is runnable
// from the command line and from batch files alike.
const Command kCommands[] = {
    {"add-company", AddCompany}, {"add-user", AddUser},       {"set-password", SetPassword},
    {"load-sample", LoadSample}, {"add-answer", AddAnswer},   {"set", Set},
    {"set-update", SetUpdate},   {"stats", Stats},            {"batch", Batch},
};

// Runs the commands of a file, one per line with tab-separated words, in one process: seeding many
// accounts this way costs one open of the store instead of one per account.
int Batch(KnowledgeStore& store, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail("usage: batch FILE");
    }
    std::ifstream in(args[0]);
    if (!in) {
        return Fail("cannot read " + args[0]);
    }
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> words;
        size_t start = 0;
        // Splits on every tab, so two tabs in a row give an empty word and a trailing tab gives an
        // empty last word: "set\ttip\t" yields "set", "tip", "".
        while (start <= line.size()) {
            size_t tab = line.find('\t', start);
            words.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        // An empty line still produced one empty word above and is skipped here, so words[0] below
        // always exists.
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> rest(words.begin() + 1, words.end());
        // Checked before running anything from this line, so one batch file cannot start another.
        if (words[0] == "batch") {
            return Fail("batch files cannot nest");
        }
        // The first failing command ends the file with its code; commands already run stay
        // applied.
        if (int rc = RunAdminCommand(store, words[0], rest); rc != 0) {
            return rc;
        }
    }
    return 0;
}

}  // namespace

// Splits at the first '@': "a@b@c" gives user "a" and company "b@c". No '@', a leading '@' or a
// trailing '@' fails and leaves user and company untouched.
bool SplitLogin(const std::string& login, std::string& user, std::string& company) {
    size_t at = login.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == login.size()) {
        return false;
    }
    user = login.substr(0, at);
    company = login.substr(at + 1);
    return true;
}

bool IsAdminCommand(const std::string& command) {
    for (const auto& c : kCommands) {
        if (command == c.name) {
            return true;
        }
    }
    return false;
}

// The first table entry whose name matches runs; an unknown name prints an error and returns 1.
int RunAdminCommand(KnowledgeStore& store, const std::string& command, const std::vector<std::string>& args) {
    for (const auto& c : kCommands) {
        if (command == c.name) {
            return c.run(store, args);
        }
    }
    return Fail("unknown command " + command);
}

}  // namespace qvserver
