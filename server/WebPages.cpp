// Plain HTML pages in Chinese. Scripts stay within what an old embedded browser runs, and every
// call into the program is guarded so that the same pages also work in an ordinary browser.
#include "WebPages.h"

#include "CsvReader.h"
#include "Markup.h"
#include "RequestFields.h"
#include "TextCodec.h"
#include "text/Md5.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace qvserver {

namespace {

// Each session lasts this long after Sessions::Open. Find stops returning it once this time has
// passed.
constexpr auto kSessionLife = std::chrono::hours(12);
// This limit matches the "最大2MB" message in ImportPost. The row limit below matches the "最多5000行"
// message.
constexpr size_t kMaxImportBytes = 2 * 1024 * 1024;
constexpr size_t kMaxImportRows = 5000;

const char* const kStyle =
    "body{font-family:'Microsoft YaHei',SimSun,sans-serif;font-size:14px;color:#333;margin:16px;}"
    "h1{font-size:20px;color:#1a66a2;margin:0 0 12px 0;}h2{font-size:16px;color:#1a66a2;}"
    "table{border-collapse:collapse;}td,th{border:1px solid #cfd8e0;padding:4px 8px;text-align:left;}"
    "label{display:block;margin:6px 0;}input[type=text],input[type=password],textarea{width:260px;}"
    ".error{color:#c0392b;}.ok{color:#2f9944;}.note{border-bottom:1px solid #e0e6eb;padding:6px 0;}"
    ".muted{color:#888;font-size:12px;}button{padding:4px 16px;margin-right:8px;}";

// Helpers every page carries; each call into the program falls back when there is no program.
const char* const kScript =
    "function qvClose(code){try{window.external.OnClose(code);return;}catch(e){}window.close();}\n"
    "function qvResize(w,h){try{window.external.ResizeDialog(w,h);}catch(e){}}\n"
    "function qvStartLogin(u,p){try{window.external.StartLogin(u,p);return true;}catch(e){return false;}}\n"
    "function qvRefresh(){try{window.external.doRefresh();return;}catch(e){}window.location.reload();}\n";

// Only the title is escaped here. Callers must escape anything user-supplied in body and script
// themselves. `script` is appended after the shared helpers, so it can call qvClose, qvResize,
// qvStartLogin and qvRefresh.
std::string Page(const std::string& title, const std::string& body, const std::string& script = std::string()) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head>"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
           "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
           "<title>" + HtmlEscape(title) + "</title><style>" + kStyle + "</style>"
           "<script type=\"text/javascript\">\n" + kScript + script + "</script></head>\n<body>" + body +
           "</body></html>\n";
}

// The integer goes to qvClose. Pages here pass 1 after a finished import and on the welcome page,
// and 2 everywhere else.
std::string CloseButton(int code, const std::string& caption = "关闭") {
    return "<button type=\"button\" onclick=\"qvClose(" + std::to_string(code) + ")\">" + HtmlEscape(caption) +
           "</button>";
}

std::string Message(const std::string& cls, const std::string& text) {
    // Empty text yields no markup, so callers can pass "" when there is no message.
    return text.empty() ? std::string() : "<p class=\"" + cls + "\">" + HtmlEscape(text) + "</p>";
}

// Splits the Cookie header on ';', trims each pair and returns the value of the first pair whose
// name matches exactly. For "a=1; qv=abc" and name "qv" the result is "abc". It returns an empty
// string when there is no match.
std::string CookieValue(const httplib::Request& req, const std::string& name) {
    std::string header = req.get_header_value("Cookie");
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        std::string pair = Trim(header.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name) {
            return pair.substr(eq + 1);
        }
        if (end == std::string::npos) {
            break;
        }
        pos = end + 1;
    }
    return {};
}

// `extraScript` lets NotePage add a stub changeCustomer to the expiry page.
void SessionExpired(httplib::Response& res, const std::string& extraScript = std::string()) {
    SendHtml(res, Page("请重新登录",
                       "<h1>登录已过期</h1><p>请在程序中重新打开此页面。</p>" + CloseButton(2), extraScript));
}

std::string ParamUtf8(const httplib::Request& req, const std::string& name) {
    std::string value = req.get_param_value(name);
    // A value that is not valid UTF-8 becomes empty, so the emptiness and validity checks that
    // callers run reject it.
    return IsValidUtf8(value) ? value : std::string();
}

// "/url": checks the common request parameters, opens a browser session and forwards to `next`.
void Forward(KnowledgeStore& store, Sessions& sessions, const httplib::Request& req, httplib::Response& res) {
    // Each field is read through RequestFields::Gbk. The first failure stops the chain and its
    // text from fields.Error() is shown.
    RequestFields fields(req);
    std::string user, company, password, next;
    if (!fields.Gbk("userId", user) || !fields.Gbk("companyId", company) ||
        !fields.Gbk("password", password, true, 64) || !fields.Gbk("next", next, true, 2000)) {
        SendHtml(res, Page("无法打开页面", "<h1>无法打开页面</h1>" + Message("error", fields.Error()) +
                                                "<p>请先登录后再打开此页面。</p>" + CloseButton(2)));
        return;
    }
    auto account = store.Authenticate(company, user, password);
    if (!account) {
        SendHtml(res, Page("请先登录", "<h1>请先登录</h1><p>用户名或密码错误，请在程序中重新登录。</p>" + CloseButton(2)));
        return;
    }
    // The target always starts with '/': "users/list" becomes "/users/list", and an empty `next`
    // becomes "/".
    if (next.empty() || next[0] != '/') {
        next = "/" + next;
    }
    // Only a path on this server: no scheme, no "//host", no backslashes or control characters.
    bool local = next.size() < 2 || (next[1] != '/' && next[1] != '\\');
    for (unsigned char c : next) {
        local = local && c >= 0x20 && c != 0x7F && c != '\\';
    }
    if (!local) {
        res.status = 400;
        SendHtml(res, Page("页面地址无效", "<h1>页面地址无效</h1>" + CloseButton(2)));
        return;
    }
    // The session is opened only after the credentials and the target are both accepted. The
    // cookie carries its token to later pages.
    std::string token = sessions.Open(*account);
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly");
    res.set_redirect(next, 302);
}

// Runs a page body for the session's account, or shows the expiry page.
template <typename Body>
void WithSession(Sessions& sessions, const httplib::Request& req, httplib::Response& res, Body body) {
    // A missing cookie gives an empty token, which never equals a 32-character token from Open.
    auto account = sessions.Find(CookieValue(req, kSessionCookie));
    if (!account) {
        SessionExpired(res);
        return;
    }
    body(*account);
}

std::string UsersPage(KnowledgeStore& store, const Account& a, const std::string& error, const std::string& ok) {
    std::string body = "<h1>用户管理 - " + HtmlEscape(a.company) + "</h1>" + Message("error", error) + Message("ok", ok);
    // Non-admins only get a form to change their own password. It posts no userId, so
    // UsersPassword checks the old password.
    if (!a.admin) {
        body += "<h2>修改密码</h2><form method=\"post\" action=\"/users/password\" accept-charset=\"utf-8\">"
                "<label>原密码 <input type=\"password\" name=\"oldpassword\"></label>"
                "<label>新密码 <input type=\"password\" name=\"password\"></label>"
                "<label>确认新密码 <input type=\"password\" name=\"password2\"></label>"
                "<button type=\"submit\">保存</button></form>";
        return Page("修改密码", body);
    }
    body += "<table><tr><th>用户</th><th>登录名</th><th>管理员</th><th>最后登录</th></tr>";
    std::string options;
    // One pass fills both the table rows and the options of the reset-password selector.
    for (const auto& u : store.Users(a.company)) {
        body += "<tr><td>" + HtmlEscape(u.user) + "</td><td>" + HtmlEscape(u.user + "@" + a.company) + "</td><td>" +
                (u.admin ? "是" : "否") + "</td><td>" + HtmlEscape(u.lastLogin) + "</td></tr>";
        options += "<option value=\"" + HtmlEscape(u.user) + "\">" + HtmlEscape(u.user) + "</option>";
    }
    // The reset form posts userId, which sends an admin's request down the branch in UsersPassword
    // that skips the old-password check.
    body += "</table>"
            "<h2>添加用户</h2><form method=\"post\" action=\"/users/add\" accept-charset=\"utf-8\">"
            "<label>用户名 <input type=\"text\" name=\"userId\"></label>"
            "<label>密码 <input type=\"password\" name=\"password\"></label>"
            "<label><input type=\"checkbox\" name=\"admin\" value=\"1\"> 管理员</label>"
            "<button type=\"submit\">添加</button></form>"
            "<h2>重设密码</h2><form method=\"post\" action=\"/users/password\" accept-charset=\"utf-8\">"
            "<label>用户 <select name=\"userId\">" + options + "</select></label>"
            "<label>新密码 <input type=\"password\" name=\"password\"></label>"
            "<label>确认新密码 <input type=\"password\" name=\"password2\"></label>"
            "<button type=\"submit\">重设</button></form>";
    return Page("用户管理", body);
}

void UsersAdd(KnowledgeStore& store, Sessions& sessions, const httplib::Request& req, httplib::Response& res) {
    WithSession(sessions, req, res, [&](const Account& a) {
        // The page is re-rendered with status 403, so the user sees the reason on the same page.
        if (!a.admin) {
            res.status = 403;
            SendHtml(res, UsersPage(store, a, "只有管理员可以添加用户", ""));
            return;
        }
        std::string user = Trim(ParamUtf8(req, "userId"));
        std::string password = ParamUtf8(req, "password");
        std::string error;
        if (!IsValidAccountName(user)) {
            error = "用户名无效：1到32个字符，不能含空格和 @ & = ? # % + / \\";
        } else if (!IsValidPassword(password)) {
            error = "密码无效：1到64个字符";
        } else if (!store.AddUser(a.company, user, password, req.get_param_value("admin") == "1", error)) {
            error = "用户已存在";
        }
        // The success text is shown only when no step set an error.
        SendHtml(res, UsersPage(store, a, error, error.empty() ? "已添加用户 " + user : ""));
    });
}

void UsersPassword(KnowledgeStore& store, Sessions& sessions, const httplib::Request& req, httplib::Response& res) {
    WithSession(sessions, req, res, [&](const Account& a) {
        std::string password = ParamUtf8(req, "password");
        std::string error;
        std::string target = a.user;
        // Admins naming a user through the reset form skip the old-password check. Everyone else
        // must prove their current password.
        if (a.admin && req.has_param("userId")) {
            target = ParamUtf8(req, "userId");
        } else if (!store.Authenticate(a.company, a.user, [&] {
                       // The old password is converted to GBK and MD5-hashed before Authenticate.
                       // If it has no GBK form, "-" is passed, which is not an MD5 hex digest.
                       auto gbk = Utf8ToGbk(ParamUtf8(req, "oldpassword"));
                       return gbk ? Md5Hex(*gbk) : std::string("-");
                   }())) {
            error = "原密码错误";
        }
        // The checks run in order and each runs only while `error` is still empty. A mismatch is
        // therefore reported before an invalid password.
        if (error.empty() && password != req.get_param_value("password2")) {
            error = "两次输入的密码不一致";
        }
        if (error.empty() && !IsValidPassword(password)) {
            error = "密码无效：1到64个字符";
        }
        if (error.empty() && !store.SetPassword(a.company, target, password, error)) {
            error = "用户不存在";
        }
        SendHtml(res, UsersPage(store, a, error, error.empty() ? "密码已修改" : ""));
    });
}

std::string ImportForm(const Account& a, const std::string& error) {
    std::string body = "<h1>知识库导入</h1>" + Message("error", error) +
                       "<p>上传CSV文件，每行依次为：分类,问题,回复（没有问题时可只写两列：分类,回复）。"
                       "文件可用UTF-8或GBK编码，第一行可以是标题行。</p>"
                       "<form method=\"post\" action=\"/import\" enctype=\"multipart/form-data\">";
    // Only admins may choose the public base. Other users get a hidden type of 2, and ImportPost
    // enforces the same rule again.
    if (a.admin) {
        body += "<label><input type=\"radio\" name=\"type\" value=\"1\" checked> 公共知识库（全公司共享）</label>"
                "<label><input type=\"radio\" name=\"type\" value=\"2\"> 个人知识库</label>";
    } else {
        body += "<input type=\"hidden\" name=\"type\" value=\"2\"><p>导入到您的个人知识库。</p>";
    }
    body += "<label>CSV文件 <input type=\"file\" name=\"csv\"></label>"
            "<button type=\"submit\">导入</button>" + CloseButton(2, "取消") + "</form>";
    return Page("知识库导入", body);
}

// Decodes an uploaded CSV file: UTF-8 (with or without a byte-order mark) or GBK.
bool DecodeCsv(std::string bytes, std::string& text) {
    // `bytes` is taken by value, so removing the byte-order mark does not touch the caller's copy.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
    }
    // UTF-8 is tried first, so pure ASCII and UTF-8 files are used as they are. GBK is only the
    // fallback.
    if (IsValidUtf8(bytes)) {
        text = bytes;
        return true;
    }
    auto converted = GbkToUtf8(bytes);
    if (!converted) {
        return false;
    }
    text = *converted;
    return true;
}

void ImportPost(KnowledgeStore& store, Sessions& sessions, const httplib::Request& req, httplib::Response& res) {
    WithSession(sessions, req, res, [&](const Account& a) {
        // The form is multipart, so plain fields such as type arrive through the file API.
        std::string type = req.has_file("type") ? req.get_file_value("type").content : std::string();
        if (type != "1" && type != "2") {
            SendHtml(res, ImportForm(a, "请选择导入到公共还是个人知识库"));
            return;
        }
        if (type == "1" && !a.admin) {
            res.status = 403;
            SendHtml(res, ImportForm(a, "只有管理员才能修改公共知识库。"));
            return;
        }
        if (!req.has_file("csv") || req.get_file_value("csv").content.empty()) {
            SendHtml(res, ImportForm(a, "请选择CSV文件"));
            return;
        }
        std::string bytes = req.get_file_value("csv").content;
        std::string text;
        std::vector<CsvRow> rows;
        if (bytes.size() > kMaxImportBytes) {
            SendHtml(res, ImportForm(a, "文件过大（最大2MB）"));
            return;
        }
        if (!DecodeCsv(bytes, text)) {
            SendHtml(res, ImportForm(a, "文件编码无法识别，请使用UTF-8或GBK"));
            return;
        }
        if (!ParseCsv(text, rows) || rows.size() > kMaxImportRows) {
            SendHtml(res, ImportForm(a, "文件格式错误或行数过多（最多5000行）"));
            return;
        }
        std::vector<ImportRow> entries;
        int skipped = 0;
        // Each row is trimmed and then classified. Blank rows are dropped without counting. Only
        // the first row may be a header.
        for (size_t i = 0; i < rows.size(); ++i) {
            CsvRow& row = rows[i];
            for (auto& cell : row) {
                cell = Trim(cell);
            }
            bool blank = true;
            for (const auto& cell : row) {
                blank = blank && cell.empty();
            }
            // An empty row keeps blank true and continues here, so row[0] is only read when at
            // least one cell exists.
            if (blank || (i == 0 && (row[0] == "分类" || AsciiLower(row[0]) == "category"))) {
                continue;
            }
            ImportRow entry;
            // Cells past the third are ignored. A one-cell row leaves entry default-built with an
            // empty category, so the check below skips and counts it.
            if (row.size() >= 3) {
                entry = ImportRow{row[0], row[1], row[2]};
            } else if (row.size() == 2) {
                entry = ImportRow{row[0], "", row[1]};
            }
            // Lengths are in code points: at most 100 for a category, 500 for a question and 10000
            // for an answer. Entries with an empty category or answer are skipped.
            if (entry.category.empty() || entry.answer.empty() || CodePointCount(entry.category) > 100 ||
                CodePointCount(entry.question) > 500 || CodePointCount(entry.answer) > 10000) {
                ++skipped;
                continue;
            }
            entries.push_back(std::move(entry));
        }
        // Only entries that passed the checks are imported. The skipped count comes from this
        // loop, and the other counts come from the store.
        ImportSummary summary = store.Import(a, type == "1" ? kPublic : kPrivate, entries);
        char line[160];
        // snprintf truncates at 160 bytes rather than overrunning the buffer.
        std::snprintf(line, sizeof line, "导入完成：新建分类 %d 个，导入回复 %d 条，跳过 %d 行。", summary.newCategories,
                      summary.answers, skipped);
        SendHtml(res, Page("知识库导入", "<h1>知识库导入</h1>" + Message("ok", line) +
                                            "<p>关闭本窗口后程序会同步知识库。</p>" + CloseButton(1)));
    });
}

// changeCustomer answers "ok" after starting navigation. location.replace swaps the current
// history entry instead of adding one.
const char* const kNoteScript =
    "// The program passes its arguments last-first (client kind, stored password, customer),\n"
    "// so the customer arrives first. The password string is not needed: the session identifies\n"
    "// the agent.\n"
    "function changeCustomer(customerId, password, im) {\n"
    "  if (!customerId) { return \"error\"; }\n"
    "  window.location.replace(\"/note?im=\" + encodeURIComponent(im) + \"&customerId=\" +\n"
    "                          encodeURIComponent(customerId));\n"
    "  return \"ok\";\n"
    "}\n";

void NotePage(KnowledgeStore& store, Sessions& sessions, const httplib::Request& req, httplib::Response& res) {
    auto account = sessions.Find(CookieValue(req, kSessionCookie));
    if (!account) {
        // Without a session the page cannot switch customers: "error" makes the program reload it.
        SessionExpired(res, "function changeCustomer(customerId, password, im) { return \"error\"; }\n");
        return;
    }
    std::string customer = ParamUtf8(req, "customerId");
    // atoi turns a missing or non-numeric im into 0.
    int im = std::atoi(req.get_param_value("im").c_str());
    // Without a usable customer the page still carries kNoteScript, so the program can switch it
    // to a customer later.
    if (customer.empty() || CodePointCount(customer) > 100) {
        SendHtml(res, Page("客户备注", "<h1>客户备注</h1><p>请先在聊天窗口中选择一位客户。</p>", kNoteScript));
        return;
    }
    std::string body = "<h1>客户备注</h1><p>客户：<b>" + HtmlEscape(customer) + "</b> <span class=\"muted\">（来源 " +
                       std::to_string(im) + "）</span> <a href=\"javascript:qvRefresh()\">刷新</a></p>"
                       "<form method=\"post\" action=\"/note\" accept-charset=\"utf-8\">"
                       "<input type=\"hidden\" name=\"im\" value=\"" + std::to_string(im) + "\">"
                       "<input type=\"hidden\" name=\"customerId\" value=\"" + HtmlEscape(customer) + "\">"
                       "<textarea name=\"text\" rows=\"4\"></textarea><br><button type=\"submit\">添加备注</button></form>";
    auto notes = store.Notes(*account, im, customer);
    if (notes.empty()) {
        body += "<p class=\"muted\">还没有备注。</p>";
    }
    for (const auto& n : notes) {
        std::string text = HtmlEscape(n.text);
        // Newlines are replaced after escaping, so the inserted "<br>" stays markup. The search
        // resumes past the four inserted characters, so "a\nb" becomes "a<br>b".
        for (size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', p + 4)) {
            text.replace(p, 1, "<br>");
        }
        body += "<div class=\"note\"><span class=\"muted\">" + HtmlEscape(n.time) + " " + HtmlEscape(n.user) +
                "</span><br>" + text + "</div>";
    }
    SendHtml(res, Page("客户备注", body, kNoteScript));
}

void NotePost(KnowledgeStore& store, Sessions& sessions, const httplib::Request& req, httplib::Response& res) {
    WithSession(sessions, req, res, [&](const Account& a) {
        std::string customer = ParamUtf8(req, "customerId");
        std::string text = Trim(ParamUtf8(req, "text"));
        int im = std::atoi(req.get_param_value("im").c_str());
        // An invalid note is dropped silently. The redirect below happens either way.
        if (!customer.empty() && CodePointCount(customer) <= 100 && !text.empty() && CodePointCount(text) <= 2000) {
            store.AddNote(a, im, customer, text);
        }
        // A 303 sends the browser back to the note list with a GET, so reloading does not post the
        // note again.
        res.set_redirect("/note?im=" + std::to_string(im) + "&customerId=" + UrlEncode(customer), 303);
    });
}

// After an error the company code and name are filled back in, escaped. Passwords are not
// refilled.
std::string SignUpForm(const std::string& error, const std::string& company, const std::string& name) {
    return Page("用户注册",
                "<h1>注册新公司</h1>" + Message("error", error) +
                    "<form method=\"post\" action=\"/user/createCompany\" accept-charset=\"utf-8\">"
                    "<label>公司代码 <input type=\"text\" name=\"company\" value=\"" + HtmlEscape(company) + "\"></label>"
                    "<label>公司名称 <input type=\"text\" name=\"name\" value=\"" + HtmlEscape(name) + "\"></label>"
                    "<label>管理员密码 <input type=\"password\" name=\"password\"></label>"
                    "<label>确认密码 <input type=\"password\" name=\"password2\"></label>"
                    "<p class=\"muted\">注册后管理员的登录名是 admin@公司代码。</p>"
                    "<button type=\"submit\">注册</button>" + CloseButton(2, "取消") + "</form>",
                "window.onload = function () { qvResize(550, 550); };\n");
}

void CreateCompany(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    std::string company = Trim(ParamUtf8(req, "company"));
    std::string name = Trim(ParamUtf8(req, "name"));
    std::string password = ParamUtf8(req, "password");
    std::string error;
    // The checks run in order and the first failure wins. The company is registered before its
    // admin user is created.
    if (!IsValidAccountName(company)) {
        error = "公司代码无效：1到32个字符，不能含空格和 @ & = ? # % + / \\";
    } else if (name.empty() || CodePointCount(name) > 100) {
        error = "请输入公司名称";
    } else if (!IsValidPassword(password)) {
        error = "密码无效：1到64个字符";
    } else if (password != req.get_param_value("password2")) {
        error = "两次输入的密码不一致";
    } else if (!store.AddCompany(company, name, error)) {
        error = "该公司代码已被注册";
    } else if (!store.AddUser(company, "admin", password, true, error)) {
        error = "无法创建管理员";
    }
    if (!error.empty()) {
        SendHtml(res, SignUpForm(error, company, name));
        return;
    }
    std::string login = "admin@" + company;
    // The credentials go to the program, which logs in with them; a plain browser shows them instead.
    std::string script = "window.onload = function () {\n"
                         "  if (!qvStartLogin(" + JsString(login) + ", " + JsString(password) + ")) {\n"
                         "    document.getElementById('manual').style.display = 'block';\n"
                         "  }\n};\n";
    SendHtml(res, Page("注册成功", "<h1>注册成功</h1><div id=\"manual\" style=\"display:none\"><p>请使用登录名 <b>" +
                                        HtmlEscape(login) + "</b> 和刚才设置的密码登录。</p></div>",
                       script));
}

std::string PasswordForm(const std::string& error, const std::string& ok) {
    return Page("找回密码",
                "<h1>修改密码</h1>" + Message("error", error) + Message("ok", ok) +
                    "<form method=\"post\" action=\"/pwd/\" accept-charset=\"utf-8\">"
                    "<label>登录名 <input type=\"text\" name=\"login\"></label>"
                    "<label>原密码 <input type=\"password\" name=\"oldpassword\"></label>"
                    "<label>新密码 <input type=\"password\" name=\"password\"></label>"
                    "<label>确认新密码 <input type=\"password\" name=\"password2\"></label>"
                    "<button type=\"submit\">修改</button></form>"
                    "<p class=\"muted\">忘记原密码时，请联系本公司的管理员在用户管理中重设密码。</p>");
}

void PasswordPost(KnowledgeStore& store, const httplib::Request& req, httplib::Response& res) {
    std::string login = Trim(ParamUtf8(req, "login"));
    std::string password = ParamUtf8(req, "password");
    size_t at = login.find('@');
    // "alice@acme" splits into user alice and company acme. A login without '@' is taken as the
    // company code with user admin.
    std::string user = at == std::string::npos ? "admin" : login.substr(0, at);
    std::string company = at == std::string::npos ? login : login.substr(at + 1);
    auto oldGbk = Utf8ToGbk(ParamUtf8(req, "oldpassword"));
    std::string error;
    // The old password is hashed as in UsersPassword. Its check runs first, so the later checks
    // only run for correct credentials.
    if (!oldGbk || !store.Authenticate(company, user, Md5Hex(*oldGbk))) {
        error = "登录名或原密码错误";
    } else if (password != req.get_param_value("password2")) {
        error = "两次输入的密码不一致";
    } else if (!IsValidPassword(password)) {
        error = "密码无效：1到64个字符";
    } else if (!store.SetPassword(company, user, password, error)) {
        error = "用户不存在";
    }
    SendHtml(res, PasswordForm(error, error.empty() ? "密码已修改" : ""));
}

struct SearchEntry {
    const char* title;
    const char* text;
};

// The search pages look through these fixed lists only. Their text is compiled in and not read
// from the store.
const SearchEntry kToolEntries[] = {
    {"快捷回复", "在设置中打开快捷回复，选择最常用的回复，在聊天窗口旁一键发送。"},
    {"知识库导入", "管理员可以上传CSV文件，批量导入分类和回复。"},
    {"知识库同步", "登录后知识库在多台电脑之间自动同步。"},
    {"客户备注", "在知识库窗口的备注页记录客户信息，同事之间共享。"},
    {"拼音搜索", "输入回复内容的拼音或拼音首字母即可找到回复。"},
};

const SearchEntry kArticleEntries[] = {
    {"如何写好一条回复", "回复要简洁，先回答客户的问题，再补充细节。"},
    {"售后问题的处理", "先安抚情绪，再确认订单信息，最后给出处理时间。"},
    {"团队知识库的维护", "由管理员统一维护公共分类，个人回复放在个人分类中。"},
    {"常用问候语", "您好，很高兴为您服务！请问有什么可以帮您？"},
};

template <size_t N>
std::string SearchPage(const std::string& title, const std::string& action, const SearchEntry (&entries)[N],
                       const httplib::Request& req) {
    // An empty query lists every entry. Otherwise the query is matched as a plain byte substring
    // of the UTF-8 title or text, which is case-sensitive.
    std::string query = Trim(ParamUtf8(req, "q"));
    std::string body = "<h1>" + HtmlEscape(title) + "</h1><form method=\"get\" action=\"" + action +
                       "\" accept-charset=\"utf-8\"><input type=\"text\" name=\"q\" value=\"" + HtmlEscape(query) +
                       "\"> <button type=\"submit\">搜索</button></form>";
    int shown = 0;
    for (const auto& e : entries) {
        std::string t = e.title, x = e.text;
        if (!query.empty() && t.find(query) == std::string::npos && x.find(query) == std::string::npos) {
            continue;
        }
        body += "<div class=\"note\"><b>" + HtmlEscape(t) + "</b><br>" + HtmlEscape(x) + "</div>";
        ++shown;
    }
    // "没有找到相关内容" is shown when the filter leaves nothing.
    if (shown == 0) {
        body += "<p class=\"muted\">没有找到相关内容。</p>";
    }
    return Page(title, body);
}

const char* const kHelpBody =
    "<h1>使用帮助</h1>"
    "<h2>登录</h2><p>登录名的格式是“用户名@公司代码”；只输入公司代码时以 admin 登录。"
    "新公司可以在登录窗口中注册。</p>"
    "<h2>知识库</h2><p>回复按分类整理。个人分类只属于您自己，公共分类由公司管理员维护，全公司共享。"
    "登录后知识库会在您的各台电脑之间同步。</p>"
    "<h2>发送回复</h2><p>在聊天窗口下方的搜索框中输入关键字、拼音或拼音首字母，按回车即可把回复放入聊天窗口。</p>"
    "<h2>批量导入</h2><p>在知识库窗口中点击导入，上传CSV文件（分类,问题,回复）。</p>";

const char* const kWelcomeBody =
    "<h1>欢迎使用</h1>"
    "<p>这是您的客服助手：把常用回复整理成知识库，在聊天窗口旁快速查找并发送。</p>"
    "<ul><li>在聊天窗口下方的搜索框中输入关键字或拼音即可找到回复；</li>"
    "<li>在知识库窗口中新建分类和回复，或批量导入；</li>"
    "<li>登录后知识库在多台电脑之间同步，公共分类全公司共享。</li></ul>";

const char* const kTopBody =
    "<h1>精品推荐</h1>"
    "<div class=\"note\"><b>常用问候</b><br>您好，很高兴为您服务！请问有什么可以帮您？</div>"
    "<div class=\"note\"><b>催付提醒</b><br>亲，您的订单还未付款，库存有限，请尽快完成付款哦。</div>"
    "<div class=\"note\"><b>售后安抚</b><br>非常抱歉给您带来不便，我们会尽快为您处理。</div>";

}  // namespace

std::string Sessions::Open(const Account& account) {
    static const char kHex[] = "0123456789abcdef";
    std::random_device rd;
    std::string token;
    for (int i = 0; i < 32; ++i) {
        // Each character takes the low 4 bits of one random_device draw, so 32 characters give 128
        // random bits.
        token += kHex[rd() & 15];
    }
    // The token is built before taking the lock. Only the purge and the insert below need the
    // mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto now = std::chrono::steady_clock::now();
    // Expired sessions are removed only here, on each Open. Find leaves them in place and just
    // refuses them.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        it = it->second.expires < now ? m_entries.erase(it) : std::next(it);
    }
    // Assigning by key overwrites any entry that already has the same token.
    m_entries[token] = Entry{account, now + kSessionLife};
    return token;
}

std::optional<Account> Sessions::Find(const std::string& token) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(token);
    // An expired session counts as absent even though it stays stored until the next Open.
    if (it == m_entries.end() || it->second.expires < std::chrono::steady_clock::now()) {
        return std::nullopt;
    }
    return it->second.account;
}

void RegisterPages(HttpRoutes& routes, KnowledgeStore& store, Sessions& sessions) {
    // Every handler captures store and sessions by reference, so both must outlive the routes.
    routes.Get("/url", [&](const httplib::Request& req, httplib::Response& res) { Forward(store, sessions, req, res); });
    routes.Get("/users/list", [&](const httplib::Request& req, httplib::Response& res) {
        WithSession(sessions, req, res, [&](const Account& a) { SendHtml(res, UsersPage(store, a, "", "")); });
    });
    routes.Post("/users/add",
                [&](const httplib::Request& req, httplib::Response& res) { UsersAdd(store, sessions, req, res); });
    routes.Post("/users/password",
                [&](const httplib::Request& req, httplib::Response& res) { UsersPassword(store, sessions, req, res); });
    routes.Get("/import", [&](const httplib::Request& req, httplib::Response& res) {
        WithSession(sessions, req, res, [&](const Account& a) { SendHtml(res, ImportForm(a, "")); });
    });
    routes.Post("/import",
                [&](const httplib::Request& req, httplib::Response& res) { ImportPost(store, sessions, req, res); });
    routes.Get("/note", [&](const httplib::Request& req, httplib::Response& res) { NotePage(store, sessions, req, res); });
    routes.Post("/note", [&](const httplib::Request& req, httplib::Response& res) { NotePost(store, sessions, req, res); });
    // The sign-up, password, welcome, top, help, search and banner pages do not need a session.
    routes.Get("/user/showCreateCompany/", [](const httplib::Request&, httplib::Response& res) {
        SendHtml(res, SignUpForm("", "", ""));
    });
    routes.Post("/user/createCompany",
                [&](const httplib::Request& req, httplib::Response& res) { CreateCompany(store, req, res); });
    routes.Get("/pwd/", [](const httplib::Request&, httplib::Response& res) { SendHtml(res, PasswordForm("", "")); });
    routes.Post("/pwd/", [&](const httplib::Request& req, httplib::Response& res) { PasswordPost(store, req, res); });
    routes.Get("/welcome/", [](const httplib::Request&, httplib::Response& res) {
        SendHtml(res, Page("欢迎您", std::string(kWelcomeBody) + CloseButton(1, "开始使用")));
    });
    routes.Get("/top", [](const httplib::Request&, httplib::Response& res) { SendHtml(res, Page("精品推荐", kTopBody)); });
    routes.Get("/help/index.html",
               [](const httplib::Request&, httplib::Response& res) { SendHtml(res, Page("使用帮助", kHelpBody)); });
    routes.Get("/toolssearch", [](const httplib::Request& req, httplib::Response& res) {
        SendHtml(res, SearchPage("工具搜索", "/toolssearch", kToolEntries, req));
    });
    // "/voraraveruve" serves the article search with the same SearchPage code as "/toolssearch",
    // only with its own list.
    routes.Get("/voraraveruve", [](const httplib::Request& req, httplib::Response& res) {
        SendHtml(res, SearchPage("文章搜索", "/voraraveruve", kArticleEntries, req));
    });
    routes.Get("/banner", [](const httplib::Request&, httplib::Response& res) {
        // The banner is written out in full without Page, so it carries none of the shared styles
        // or script helpers.
        SendHtml(res, "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=utf-8\"><style>body{margin:0;background:#1a66a2;color:#fff;font:13px "
                      "'Microsoft YaHei',sans-serif;}div{padding:8px 12px;}</style></head><body><div>"
                      "知识库多机器同步，团队共享，再也不怕丢失！</div></body></html>\n");
    });
}

}  // namespace qvserver
