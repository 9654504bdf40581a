// Protocol endpoints. Fields arrive as the client composes them (account fields and numbers in GBK,
// texts in UTF-8); every reply is an XML document with the root element `root`, in UTF-8.
#include "ApiRoutes.h"

#include "Markup.h"
#include "RequestFields.h"
#include "TextCodec.h"
#include "text/Md5.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qvserver {

namespace {

// Length limits passed as the maximum to the RequestFields readers: category name 100, question
// 500, answer 10000, image reference 260; kMaxImageBytes is 5 * 1024 * 1024 = 5242880 bytes and
// caps an uploaded picture's content.
constexpr size_t kMaxCategoryName = 100;
constexpr size_t kMaxQuestion = 500;
constexpr size_t kMaxAnswer = 10000;
constexpr size_t kMaxImageRef = 260;
constexpr size_t kMaxImageBytes = 5 * 1024 * 1024;

// Used both when Authenticate rejects the account and when Login reports bad credentials, so both
// paths reply with the same text.
const char* const kBadLogin = "用户名或密码错误";

// Every refusal has the same shape: return -1 and the message in errinfo.
void Refuse(httplib::Response& res, const std::string& message) {
    SendXml(res, XmlReply().Element("return", -1).Element("errinfo", message).Document());
}

// Turns a store Outcome into a reply: code 1 is success, any other code sends outcome.error as a
// refusal. serverid is added only when withServerId is true, which AddCategory and AddAnswer pass
// so the client learns the new record's id.
void Reply(httplib::Response& res, const Outcome& outcome, bool withServerId) {
    if (outcome.code != 1) {
        Refuse(res, outcome.error);
        return;
    }
    XmlReply reply;
    reply.Element("return", 1);
    if (withServerId) {
        reply.Element("serverid", outcome.serverId);
    }
    reply.Element("errinfo", "").Element("updatetime", outcome.updateTime);
    SendXml(res, reply.Document());
}

// The account of the common request parameters, or a refusal text.
std::optional<Account> Authenticate(KnowledgeStore& store, RequestFields& fields, std::string& error) {
    std::string user, company, password;
    // The three fields are read in order and the first one that fails stops the chain; its message
    // comes from fields.Error(). The password is limited to 64 characters.
    if (!fields.Gbk("userId", user) || !fields.Gbk("companyId", company) || !fields.Gbk("password", password, true, 64)) {
        error = fields.Error();
        return std::nullopt;
    }
    // An empty result from the store sets the shared bad-login text; the empty optional is
    // returned either way.
    auto account = store.Authenticate(company, user, password);
    if (!account) {
        error = kBadLogin;
    }
    return account;
}

// Runs a handler that needs a logged-in account; refuses otherwise.
template <typename Body>
void WithAccount(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res, Body body) {
    // The same RequestFields object is handed to the body, so the handler reads its remaining
    // fields from the request already parsed for the login fields.
    RequestFields fields(req);
    std::string error;
    auto account = Authenticate(store, fields, error);
    if (!account) {
        Refuse(res, error);
        return;
    }
    body(fields, *account);
}

// Accepts hex digits of either case up to 64 characters, with no exact-length check; an empty
// string passes, which callers treat as "no digest given".
bool IsHexDigest(const std::string& text) {
    return text.size() <= 64 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Lower-case extension of an uploaded file name when it is a picture type the server serves.
std::string ImageExtension(const std::string& filename) {
    // A name without a dot defaults to "jpg"; "photo.PNG" gives "png", while "a.tiff" gives an
    // empty string, which UploadImage refuses.
    size_t dot = filename.rfind('.');
    std::string ext = dot == std::string::npos ? "jpg" : AsciiLower(filename.substr(dot + 1));
    static const char* const kAllowed[] = {"jpg", "jpeg", "png", "gif", "bmp", "dib"};
    for (const char* allowed : kAllowed) {
        if (ext == allowed) {
            return ext;
        }
    }
    return {};
}

std::string MimeOf(const std::string& name) {
    // With no dot, rfind returns npos and npos + 1 wraps to 0, so the whole name is taken; jpeg is
    // the fallback for jpg, jpeg and anything not matched.
    std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "png") return "image/png";
    if (ext == "gif") return "image/gif";
    if (ext == "bmp" || ext == "dib") return "image/bmp";
    return "image/jpeg";
}

// Loads the whole file into memory; false only when the file cannot be opened.
bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void Login(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    RequestFields fields(req);
    std::string base = BaseUrl(req);
    XmlReply reply;
    // finish writes the same set of elements on every path, so the login reply always has the same
    // shape; settings fall back to the given defaults, with faqlog defaulting to "1".
    auto finish = [&](int login, const std::string& error, const std::string& url, const Account* account) {
        reply.Element("login", login).Element("errinfo", error).Element("url", url);
        reply.Element("tip", store.Setting("tip", "")).Element("tipurl", store.Setting("tipurl", ""));
        reply.Element("hotname", store.Setting("hotname", "")).Element("hoturl", store.Setting("hoturl", ""));
        reply.Element("faqlog", store.Setting("faqlog", "1"));
        std::pair<std::string, std::string> times;
        // Change times are looked up only for a logged-in account; otherwise both elements are
        // sent empty.
        if (account) {
            times = store.ChangeTimes(*account);
        }
        reply.Element("privatechangetime", times.first).Element("publicchangetime", times.second);
        // "1" only when an account is present and it is flagged admin.
        reply.Element("admin", account && account->admin ? "1" : "0");
        SendXml(res, reply.Document());
    };
    std::string user, company, password;
    if (!fields.Gbk("userId", user) || !fields.Gbk("companyId", company) ||
        !fields.Gbk("password", password, true, 64)) {
        finish(0, fields.Error(), "", nullptr);
        return;
    }
    Account account;
    // Each case replies and returns. An unknown company gets a url built from the request's base
    // URL that points at the company registration page.
    switch (store.Login(company, user, password, account)) {
    case LoginStatus::UnknownCompany:
        finish(0, "公司 " + company + " 尚未注册，是否现在注册？", base + "/user/showCreateCompany/", nullptr);
        return;
    case LoginStatus::BadCredentials:
        finish(0, kBadLogin, "", nullptr);
        return;
    case LoginStatus::Ok:
        finish(1, "", "", &account);
        return;
    }
}

// Needs no login: the five fields are read into a start record along with the caller's remote
// address, and any field error refuses the whole notice.
void StartNotice(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    RequestFields fields(req);
    StartRecord record;
    record.remote = req.remote_addr;
    if (!fields.Gbk("userId", record.user, false) || !fields.Gbk("companyId", record.company, false) ||
        !fields.Gbk("ver", record.version, false) || !fields.Gbk("diskid", record.diskId, false) ||
        !fields.Gbk("clientid", record.clientId, false)) {
        Refuse(res, fields.Error());
        return;
    }
    store.RecordStart(record);
    SendXml(res, XmlReply().Element("return", 1).Document());
}

void List(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        int type = 0;
        std::string since, quick;
        if (!fields.Type(type) || !fields.Gbk("lastChangeDate", since, true, 64) ||
            !fields.Gbk("quickAnswer", quick, false, 8)) {
            Refuse(res, fields.Error());
            return;
        }
        // The client may send its own stamps with milliseconds, or nothing when it has no date.
        if (!since.empty() && !IsStampText(since)) {
            Refuse(res, "参数 lastChangeDate 无效");
            return;
        }
        // Keeps at most the first 19 characters, dropping anything after them such as
        // milliseconds; an empty value stays empty.
        since = since.substr(0, 19);
        // quickAnswer "1" asks the store for the quick-answer ids as well.
        KnowledgeList list = store.List(account, type, since, quick == "1");
        XmlReply reply;
        reply.Element("return", 1);
        std::string cates;
        // Each category becomes a cate element with its name as content. Deleted ones are still
        // listed, with delflag 1, so the client can remove them locally.
        for (const auto& c : list.categories) {
            cates += XmlNode("cate")
                         .Attr("id", c.id)
                         .Attr("updatetime", c.updateTime)
                         .Attr("showorder", c.showOrder)
                         .Attr("delflag", c.deleted ? 1 : 0)
                         .Markup(c.name);
        }
        reply.Raw("<cates>" + cates + "</cates>");
        std::string faqs;
        // Answers follow the same pattern: metadata and the question go in attributes, and the
        // answer text is the element content.
        for (const auto& f : list.answers) {
            faqs += XmlNode("faq")
                        .Attr("id", f.id)
                        .Attr("categoryId", f.categoryId)
                        .Attr("updatetime", f.updateTime)
                        .Attr("question", f.question)
                        .Attr("showorder", f.showOrder)
                        .Attr("delflag", f.deleted ? 1 : 0)
                        .Attr("img", f.img)
                        .Attr("imgmd5", f.imgMd5)
                        .Markup(f.answer);
        }
        reply.Raw("<faqs>" + faqs + "</faqs>");
        // The quick ids element is written only when the store returned a list; ids are
        // comma-joined, e.g. 3, 7 and 12 become "3,7,12".
        if (list.quickIds) {
            std::string ids;
            for (auto id : *list.quickIds) {
                ids += (ids.empty() ? "" : ",") + std::to_string(id);
            }
            reply.Raw(XmlNode("quickAnswerIds").Attr("ids", ids).Markup());
        }
        SendXml(res, reply.Document());
    });
}

// False either when the field itself fails (fields.Error() is set) or when the name is only
// whitespace (Error stays empty); callers use that difference to choose the refusal text.
bool CategoryName(RequestFields& fields, std::string& name) {
    if (!fields.Utf8("categoryName", name, true, kMaxCategoryName)) {
        return false;
    }
    return !Trim(name).empty();
}

void AddCategory(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t order = 0;
        int type = 0;
        std::string name;
        // showorder and type are validated before the name, so their errors are reported first.
        if (!fields.Number("showorder", order) || !fields.Type(type)) {
            Refuse(res, fields.Error());
            return;
        }
        if (!CategoryName(fields, name)) {
            Refuse(res, fields.Error().empty() ? "请输入分类名称" : fields.Error());
            return;
        }
        Reply(res, store.AddCategory(account, type, name, order), true);
    });
}

void UpdateCategory(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t order = 0, id = 0;
        int type = 0;
        std::string name;
        if (!fields.Number("showorder", order) || !fields.Type(type) || !fields.Id("categoryId", id)) {
            Refuse(res, fields.Error());
            return;
        }
        if (!CategoryName(fields, name)) {
            Refuse(res, fields.Error().empty() ? "请输入分类名称" : fields.Error());
            return;
        }
        Reply(res, store.UpdateCategory(account, id, type, name, order), false);
    });
}

// Reads the answer text and question shared by add and update.
bool AnswerTexts(RequestFields& fields, std::string& answer, std::string& question, std::string& error) {
    // A whitespace-only answer passes the field read and is then refused with its own message.
    if (!fields.Utf8("answer", answer, true, kMaxAnswer) || !fields.Utf8("question", question, false, kMaxQuestion)) {
        error = fields.Error();
        return false;
    }
    if (Trim(answer).empty()) {
        error = "请输入回复内容";
        return false;
    }
    return true;
}

void AddAnswer(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t categoryId = 0, order = 0;
        int type = 0;
        std::string answer, question, img, error;
        // Fields are checked in order and the first failure decides the refusal.
        if (!fields.Id("categoryId", categoryId) || !fields.Number("showorder", order) || !fields.Type(type) ||
            !fields.Utf8("img", img, false, kMaxImageRef)) {
            Refuse(res, fields.Error());
            return;
        }
        if (!AnswerTexts(fields, answer, question, error)) {
            Refuse(res, error);
            return;
        }
        Reply(res, store.AddAnswer(account, categoryId, order, answer, question, img), true);
    });
}

void UpdateAnswer(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t id = 0, categoryId = 0, order = 0;
        int type = 0;
        std::string img, imgMd5, answer, question, error;
        if (!fields.Id("answerId", id) || !fields.Id("categoryId", categoryId) || !fields.Number("showorder", order) ||
            !fields.Type(type) || !fields.Gbk("img", img, false, kMaxImageRef) ||
            !fields.Gbk("imgmd5", imgMd5, false, 64)) {
            Refuse(res, fields.Error());
            return;
        }
        // An empty imgmd5 passes here; a non-empty one must be hex, and it is stored lower-cased.
        if (!IsHexDigest(imgMd5)) {
            Refuse(res, "参数 imgmd5 无效");
            return;
        }
        if (!AnswerTexts(fields, answer, question, error)) {
            Refuse(res, error);
            return;
        }
        Reply(res, store.UpdateAnswer(account, id, categoryId, order, img, AsciiLower(imgMd5), answer, question),
              false);
    });
}

void CategoryOrder(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t order = 0, id = 0;
        int type = 0;
        if (!fields.Number("showorder", order) || !fields.Type(type) || !fields.Id("categoryId", id)) {
            Refuse(res, fields.Error());
            return;
        }
        Reply(res, store.SetCategoryOrder(account, id, order), false);
    });
}

void AnswerOrder(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t order = 0, id = 0;
        int type = 0;
        if (!fields.Number("showorder", order) || !fields.Type(type) || !fields.Id("answerId", id)) {
            Refuse(res, fields.Error());
            return;
        }
        Reply(res, store.SetAnswerOrder(account, id, order), false);
    });
}

void CategoryAnswerOrder(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t id = 0;
        int type = 0;
        std::vector<std::int64_t> ids;
        // The category's answers are reordered from the answerIds list.
        if (!fields.Type(type) || !fields.Id("categoryId", id) || !fields.IdList("answerIds", ids)) {
            Refuse(res, fields.Error());
            return;
        }
        Reply(res, store.SetCategoryAnswerOrder(account, id, ids), false);
    });
}

void DeleteCategory(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t id = 0;
        int type = 0;
        if (!fields.Id("categoryId", id) || !fields.Type(type)) {
            Refuse(res, fields.Error());
            return;
        }
        Reply(res, store.DeleteCategory(account, id), false);
    });
}

void DeleteAnswer(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t id = 0;
        int type = 0;
        if (!fields.Id("answerId", id) || !fields.Type(type)) {
            Refuse(res, fields.Error());
            return;
        }
        Reply(res, store.DeleteAnswer(account, id), false);
    });
}

void QuickList(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::vector<std::int64_t> ids;
        if (!fields.IdList("answerIds", ids)) {
            Refuse(res, fields.Error());
            return;
        }
        Reply(res, store.SetQuickList(account, ids), false);
    });
}

void UploadImage(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        // Checks run in order: file present with a name, allowed extension, size within
        // 1..kMaxImageBytes, digest format, then the digest match.
        if (!req.has_file("image") || req.get_file_value("image").filename.empty()) {
            Refuse(res, "缺少图片");
            return;
        }
        const auto part = req.get_file_value("image");
        std::string ext = ImageExtension(part.filename);
        std::string md5;
        if (ext.empty()) {
            Refuse(res, "不支持的图片格式");
            return;
        }
        if (part.content.empty() || part.content.size() > kMaxImageBytes) {
            Refuse(res, "图片为空或过大");
            return;
        }
        // A field error keeps its own message; a read that succeeds but is not hex gets the imgmd5
        // message.
        if (!fields.Gbk("imgmd5", md5, false, 64) || !IsHexDigest(md5)) {
            Refuse(res, fields.Error().empty() ? "参数 imgmd5 无效" : fields.Error());
            return;
        }
        // An empty digest skips the check. Otherwise the client's digest is lower-cased and
        // compared with Md5Hex of the received bytes.
        if (!md5.empty() && AsciiLower(md5) != Md5Hex(part.content)) {
            Refuse(res, "图片校验失败");  // the bytes are not the file the client hashed
            return;
        }
        // The name returned by StoreImage is sent back in the image element.
        std::string name = store.StoreImage(account, part.content, ext);
        SendXml(res, XmlReply().Element("return", 1).Element("image", name).Document());
    });
}

void ServeImage(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    // matches[1] is the capture of the route pattern in RegisterApi: 32 lowercase hex digits, a
    // dot and a 3 or 4 letter lowercase extension, so name is a bare file name inside the image
    // directory.
    std::string name = req.matches[1];
    std::string bytes;
    if (!ReadFile(store.ImageDir() + "/" + name, bytes)) {
        res.status = 404;
        return;
    }
    res.set_content(bytes, MimeOf(name).c_str());
}

void CountUse(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    WithAccount(store, req, res, [&](RequestFields& fields, const Account& account) {
        std::int64_t id = 0;
        if (!fields.Id("answerId", id)) {
            Refuse(res, fields.Error());
            return;
        }
        Reply(res, store.CountUse(account, id), false);
    });
}

// Needs no login.
void UpdateCheck(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    RequestFields fields(req);
    std::string version;
    if (!fields.Gbk("version", version, true, 64)) {
        Refuse(res, fields.Error());
        return;
    }
    std::string base = BaseUrl(req);
    std::string offered = store.Setting("update.version", "");
    // An update is offered only when a version is configured, it compares newer than the client's,
    // and the installer file exists. Example: offered "2.1" and client "2.0.9" compare 2 = 2, then
    // 1 > 0, so need is 1.
    bool need = !offered.empty() && CompareVersions(offered, version) > 0 &&
                std::filesystem::exists(store.DataDir() + "/update/setup.exe");
    XmlReply reply;
    // Banner url and height come from settings, defaulting to the server's /banner and 60.
    reply.Element("topweburl", store.Setting("bannerurl", base + "/banner"));
    reply.Element("topwebheight", store.Setting("bannerheight", "60"));
    reply.Element("need", need ? "1" : "0");
    // md5 and url are left empty when no update is needed.
    reply.Element("md5", need ? store.Setting("update.md5", "") : "");
    reply.Element("url", need ? base + kInstallerPath : "");
    SendXml(res, reply.Document());
}

void ServeInstaller(KnowledgeStore& store, const httplib::Request&, httplib::Response& res) {
    std::string bytes;
    // Reads the same file whose existence UpdateCheck tests; 404 when it cannot be opened.
    if (!ReadFile(store.DataDir() + "/update/setup.exe", bytes)) {
        res.status = 404;
        return;
    }
    res.set_content(bytes, "application/octet-stream");
}

}  // namespace

// Example: "1.2" vs "1.10" compares 2 with 10 and returns -1; "1.0" vs "1" returns 0 because the
// missing part counts 0.
int CompareVersions(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string pa, pb;
    while (true) {
        bool moreA = static_cast<bool>(std::getline(sa, pa, '.'));
        bool moreB = static_cast<bool>(std::getline(sb, pb, '.'));
        // The loop ends only when both texts run out of parts together, or when a part differs.
        if (!moreA && !moreB) {
            return 0;
        }
        // atol turns a non-numeric part into 0.
        long na = moreA ? std::atol(pa.c_str()) : 0;
        long nb = moreB ? std::atol(pb.c_str()) : 0;
        if (na != nb) {
            return na < nb ? -1 : 1;
        }
    }
}

void RegisterApi(HttpRoutes& routes, KnowledgeStore& store) {
    // bind adapts each free handler to the routes' callback form by capturing the store by
    // reference, so the store must outlive the registered routes.
    auto bind = [&store](void (*fn)(KnowledgeStore&, const httplib::Request&, httplib::Response&)) {
        return [&store, fn](const httplib::Request& req, httplib::Response& res) { fn(store, req, res); };
    };
    routes.Get("/login", bind(Login));
    routes.Get("/log", bind(StartNotice));
    routes.Post("/answer/list", bind(List));
    routes.Post("/category/add", bind(AddCategory));
    routes.Post("/category/update", bind(UpdateCategory));
    routes.Post("/category/showorder", bind(CategoryOrder));
    routes.Post("/category/delete", bind(DeleteCategory));
    routes.Post("/answer/add", bind(AddAnswer));
    routes.Post("/answer/update", bind(UpdateAnswer));
    routes.Post("/answer/showorder", bind(AnswerOrder));
    routes.Post("/answer/updateorder", bind(CategoryAnswerOrder));
    routes.Post("/answer/delete", bind(DeleteAnswer));
    routes.Post("/answer/quickUpdate", bind(QuickList));
    routes.Post("/img", bind(UploadImage));
    routes.Get("/app/click", bind(CountUse));
    routes.Get(kUpdateCheckPath, bind(UpdateCheck));
    routes.Get(kInstallerPath, bind(ServeInstaller));
    routes.Get(R"(/([0-9a-f]{32}\.[a-z]{3,4}))", bind(ServeImage));
}

}  // namespace qvserver
