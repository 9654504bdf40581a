// add-company, add-user, set-password, load-sample, load-answers, add-answer, set, set-update and stats.
#include "AdminCommands.h"

#include "text/Md5.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>

namespace qvserver {

namespace {

const char* const kSettingKeys[] = {"tip", "tipurl", "hotname", "hoturl", "faqlog", "bannerurl", "bannerheight"};

int Fail(const std::string& message) {
    std::cerr << "quorvin-server: " << message << std::endl;
    return 1;
}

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
    bool admin = args.size() == 3 && args[2] == "--admin";
    std::string user, company, error;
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
    Account account{company, user, true};
    std::vector<std::int64_t> quick;
    std::int64_t categoryOrder = 0;
    for (const auto& entry : sample) {
        Outcome cat = store.AddCategory(account, entry.type, entry.category, ++categoryOrder);
        std::int64_t answerOrder = 0;
        for (const auto& [question, text] : entry.answers) {
            Outcome added = store.AddAnswer(account, cat.serverId, ++answerOrder, text, question, "");
            if (quick.size() < 2) {
                quick.push_back(added.serverId);
            }
        }
    }
    store.SetQuickList(account, quick);
    return 0;
}

// The tab-separated fields of one line; a backslash and n in a field stand for a line break, two backslashes for one.
std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '\t') {
            fields.emplace_back();
        } else if (ch == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == '\\')) {
            fields.back() += line[++i] == 'n' ? '\n' : '\\';
        } else if (ch != '\r') {
            fields.back() += ch;
        }
    }
    return fields;
}

// The lower-case extension of an image file the server accepts, or empty.
std::string ImageExtensionOf(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* known : {"jpg", "jpeg", "png", "gif", "bmp", "dib"}) {
        if (ext == known) return ext;
    }
    return {};
}

// Public knowledge from a file of lines "CATEGORY<TAB>QUESTION<TAB>ANSWER[<TAB>IMAGE]" (UTF-8; IMAGE a
// picture file relative to the file's folder; lines starting with '#' and empty lines are skipped).
// Categories are made in order of first appearance, answers in file order. Every line is checked
// before anything is stored, so a bad file leaves the knowledge base as it was.
int LoadAnswers(KnowledgeStore& store, const std::vector<std::string>& args) {
    std::string user, company;
    if (args.size() != 2 || !SplitLogin(args[0], user, company)) {
        return Fail("usage: load-answers USER@COMPANY FILE");
    }
    bool known = false;
    for (const auto& u : store.Users(company)) {
        known = known || (u.user == user && u.admin);
    }
    if (!known) {
        return Fail("no administrator " + args[0]);
    }
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        return Fail("cannot read " + args[1]);
    }
    const std::filesystem::path folder = std::filesystem::path(args[1]).parent_path();
    struct Row {
        std::string category, question, answer, image;
    };
    std::vector<Row> rows;
    std::map<std::string, std::string> images;  // file -> its bytes
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (line.empty() || line[0] == '#' || line == "\r") continue;
        std::vector<std::string> f = TabFields(line);
        const std::string where = args[1] + ":" + std::to_string(number) + ": ";
        if (f.size() < 3 || f.size() > 4 || f[0].empty() || f[2].empty()) {
            return Fail(where + "expected CATEGORY, QUESTION, ANSWER and an optional IMAGE, separated by tabs");
        }
        Row row{f[0], f[1], f[2], f.size() == 4 ? f[3] : std::string()};
        if (!row.image.empty() && !images.count(row.image)) {
            const std::filesystem::path file = folder / row.image;
            if (ImageExtensionOf(file).empty()) return Fail(where + "not a picture the server takes: " + row.image);
            std::ifstream picture(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
            if (bytes.empty()) return Fail(where + "cannot read " + file.string());
            images[row.image] = std::move(bytes);
        }
        rows.push_back(std::move(row));
    }
    const Account account{company, user, true};
    std::map<std::string, std::int64_t> categories;
    std::map<std::int64_t, std::int64_t> answerCounts;
    std::int64_t categoryOrder = 0;
    for (const Row& row : rows) {
        auto found = categories.find(row.category);
        if (found == categories.end()) {
            const Outcome added = store.AddCategory(account, kPublic, row.category, ++categoryOrder);
            if (added.code != 1) return Fail(row.category + ": " + added.error);
            found = categories.emplace(row.category, added.serverId).first;
        }
        std::string image;
        if (!row.image.empty()) {
            image = store.StoreImage(account, images[row.image], ImageExtensionOf(row.image));
        }
        const Outcome added =
            store.AddAnswer(account, found->second, ++answerCounts[found->second], row.answer, row.question, image);
        if (added.code != 1) return Fail(row.answer + ": " + added.error);
        // The list carries the picture's checksum so that clients can check their download.
        if (!image.empty()) {
            const Outcome checked = store.UpdateAnswer(account, added.serverId, found->second, -1, image,
                                                       Md5Hex(images[row.image]), row.answer, row.question);
            if (checked.code != 1) return Fail(row.answer + ": " + checked.error);
        }
    }
    std::cout << "loaded " << rows.size() << " answers in " << categories.size() << " categories\n";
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
        const std::string ext = std::filesystem::path(args[5]).extension().string();
        if (bytes.empty() || ext.size() < 2) {
            return Fail("not a picture file: " + args[5]);
        }
        img = store.StoreImage(*account, bytes, ext.substr(1));
        imgMd5 = Md5Hex(bytes);
    }
    std::int64_t categoryId = 0;
    const KnowledgeList known = store.List(*account, type, std::string(), false);
    for (const CategoryItem& category : known.categories) {
        if (!category.deleted && category.name == args[2]) categoryId = category.id;
    }
    if (categoryId == 0) {
        const Outcome made = store.AddCategory(*account, type, args[2], static_cast<std::int64_t>(known.categories.size()) + 1);
        if (made.code != 1) {
            return Fail(made.error);
        }
        categoryId = made.serverId;
    }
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
    std::string digest = FileMd5Hex(args[1]);
    if (digest.empty()) {
        return Fail("cannot read " + args[1]);
    }
    std::string dir = store.DataDir() + "/update";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::copy_file(args[1], dir + "/setup.exe", std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        return Fail("cannot copy the installer: " + ec.message());
    }
    store.SetSetting("update.version", args[0]);
    store.SetSetting("update.md5", digest);
    return 0;
}

int Stats(KnowledgeStore& store, const std::vector<std::string>& args) {
    if (!args.empty()) {
        return Fail("usage: stats");
    }
    std::cout << "starts " << store.StartRecords() << "\n";
    for (const auto& [id, count] : store.UseCounts()) {
        std::cout << "uses " << id << " " << count << "\n";
    }
    return 0;
}

int Batch(KnowledgeStore& store, const std::vector<std::string>& args);

struct Command {
    const char* name;
    int (*run)(KnowledgeStore&, const std::vector<std::string>&);
};

const Command kCommands[] = {
    {"add-company", AddCompany}, {"add-user", AddUser},       {"set-password", SetPassword},
    {"load-sample", LoadSample}, {"load-answers", LoadAnswers}, {"add-answer", AddAnswer},
    {"set", Set},                {"set-update", SetUpdate},     {"stats", Stats},
    {"batch", Batch},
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
        while (start <= line.size()) {
            size_t tab = line.find('\t', start);
            words.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> rest(words.begin() + 1, words.end());
        if (words[0] == "batch") {
            return Fail("batch files cannot nest");
        }
        if (int rc = RunAdminCommand(store, words[0], rest); rc != 0) {
            return rc;
        }
    }
    return 0;
}

}  // namespace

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

int RunAdminCommand(KnowledgeStore& store, const std::string& command, const std::vector<std::string>& args) {
    for (const auto& c : kCommands) {
        if (command == c.name) {
            return c.run(store, args);
        }
    }
    return Fail("unknown command " + command);
}

}  // namespace qvserver
