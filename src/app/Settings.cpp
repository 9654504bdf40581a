// conf.dat: the [USER] section with the settings and the saved login, and an empty [SYSTEM].
#include "app/Settings.h"

#include "app/AppContext.h"
#include "app/Csv.h"
#include "app/SDOMDoc.h"
#include "text/Encoding.h"
#include "text/Strings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Used when tagHeight is missing, zero, or has no leading number.
constexpr int kDefaultTagHeight = 120;

#ifdef _WIN32
// Parse strips a trailing CR, so files with either line ending read back alike.
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

std::filesystem::path ConfPath(const CAppContext& app) {
    return app.ProgramFile(L"conf.dat");
}

// A missing key reads as empty text, which is not "0", so these flags default to true;
// TrueOnlyIfOne flags default to false.
bool TrueUnlessZero(const SDOMSection& section, const char* key) {
    return section.Value(key) != "0";
}

bool TrueOnlyIfOne(const SDOMSection& section, const char* key) {
    return section.Value(key) == "1";
}

// The leading decimal number as atoi reads it (blanks, a sign, digits), saturated at the int range
// instead of overflowing.
int LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min(value, static_cast<long long>(INT_MAX)));
}

void LoadSavedLogin(CAppContext& app, const std::string& userList) {
    const auto fields = ReadCsvFields(userList);
    // Anything other than exactly one CSV field leaves the saved login as it was.
    if (fields.size() != 1)
        return;
    const auto parts = SplitAny(fields[0], std::string("::"));
    // Needs at least the three parts SettingsText writes (flag, user name, password); fewer
    // changes nothing.
    if (parts.size() <= 2)
        return;
    // Only "1" sets auto-login; any other flag leaves the context's current value rather than
    // clearing it.
    if (parts[0] == "1")
        app.m_autoLogin = true;
    app.m_login.userName = FromAnsi(parts[1]);
    app.m_password = FromAnsi(parts[2]);
    // A login found in the file implies that password saving was on, so the next save writes it
    // back.
    app.m_savePassword = true;
    app.SplitLoginName();
}

const char* Flag(bool value) {
    return value ? "1" : "0";
}

std::string SettingsText(const CAppContext& app) {
    std::string text;
    auto line = [&text](const std::string& content) {
        text += content;
        text += kLineEnd;
    };
    // Writes the same keys LoadSettings reads, each as a flag "0"/"1" except the two times and
    // tagHeight; [SYSTEM] stays empty.
    line("[USER]");
    line(std::string("autoreply=") + Flag(app.m_autoReply));
    line(std::string("firstrun=") + Flag(app.m_firstRun));
    line(std::string("layoutleft=") + Flag(app.m_layoutLeft));
    line(std::string("showtree=") + Flag(app.m_showTree));
    line(std::string("stopautoanswer=") + Flag(app.m_stopAutoAnswer));
    line(std::string("defaultqq=") + Flag(app.m_defaultQq));
    // Server-supplied times are escaped like any value so that a line break in them cannot
    // inject lines; ordinary times are written unchanged.
    line("privateupdatedate=" + SDOMDoc::Escape(ToAnsi(app.m_privateUpdateDate)));
    line("publicupdatedate=" + SDOMDoc::Escape(ToAnsi(app.m_publicUpdateDate)));
    line(std::string("sendctrl=") + Flag(app.m_sendCtrl));
    line(std::string("SorbBottom=") + Flag(app.m_sorbBottom));
    line(std::string("SorbRight=") + Flag(app.m_sorbRight));
    line(std::string("FaqAttachRight=") + Flag(app.m_faqAttachRight));
    // A stored 0 would load back as kDefaultTagHeight.
    line("tagHeight=" + std::to_string(app.m_tagHeight));
    // Without password saving or a user name, no userlist line is written, so the next save drops
    // any previously saved login. The line has the layout "flag::user::password", wrapped as one
    // CSV field.
    if (app.m_savePassword && !app.m_login.userName.empty()) {
        const std::string login = std::string(app.m_autoLogin ? "1" : "0") + "::" +
                                  ToAnsi(app.m_login.userName) + "::" + ToAnsi(app.m_password);
        line("userlist=" + WriteCsvField(login));
    }
    line("[SYSTEM]");
    return text;
}

}  // namespace

void LoadSettings(CAppContext& app) {
    SDOMDoc doc;
    // Both a missing file and a parse failure return before anything in the context is touched.
    if (!doc.LoadFile(ConfPath(app)))
        return;
    const SDOMSection* user = doc.Section("USER");
    if (!user)
        return;

    // A userlist that does not parse leaves the saved-login fields unchanged, while the settings
    // below are still loaded.
    LoadSavedLogin(app, user->Value("userlist"));
    app.m_privateUpdateDate = FromAnsi(user->Value("privateupdatedate"));
    app.m_publicUpdateDate = FromAnsi(user->Value("publicupdatedate"));
    app.m_firstRun = TrueUnlessZero(*user, "firstrun");
    app.m_autoReply = TrueUnlessZero(*user, "autoreply");
    app.m_layoutLeft = TrueUnlessZero(*user, "layoutleft");
    app.m_sendCtrl = TrueOnlyIfOne(*user, "sendctrl");
    app.m_sorbBottom = TrueUnlessZero(*user, "SorbBottom");
    app.m_sorbRight = TrueUnlessZero(*user, "SorbRight");
    app.m_faqAttachRight = TrueUnlessZero(*user, "FaqAttachRight");
    app.m_showTree = TrueUnlessZero(*user, "showtree");
    app.m_stopAutoAnswer = TrueOnlyIfOne(*user, "stopautoanswer");
    app.m_defaultQq = TrueUnlessZero(*user, "defaultqq");
    const int height = LeadingNumber(user->Value("tagHeight"));
    // Only zero maps to the default; a negative number is kept as it is.
    app.m_tagHeight = height == 0 ? kDefaultTagHeight : height;
}

void SaveSettings(const CAppContext& app) {
    const std::filesystem::path target = ConfPath(app);
    std::filesystem::path temporary = target;
    // The temporary file sits beside conf.dat, so the rename below stays on one volume.
    temporary += ".tmp";

    const std::string text = SettingsText(app);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing before the check makes errors from the final flush show up in fail().
        out.close();
        if (out.fail()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return;
        }
    }
    std::error_code error;
    // std::filesystem::rename replaces an existing conf.dat. On error the temporary file is
    // removed and the old conf.dat is left untouched.
    std::filesystem::rename(temporary, target, error);
    if (error)
        std::filesystem::remove(temporary, error);
}
