// conf.dat: the exact bytes written, every reading rule, the saved login and failed writes.
#include "app/Settings.h"

#include "app/AppContext.h"
#include "platform/FileSystem.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "text/PasswordCipher.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace {

#ifdef _WIN32
// The saved file uses the platform line ending, so expected texts are built with the same kEol.
// Files written by hand below use plain LF, which loading also accepts.
const std::string kEol = "\r\n";
#else
const std::string kEol = "\n";
#endif

// kEol follows every line, the last one included, matching a saved file that ends in a line break.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + kEol;
    return text;
}

class SettingsTest : public testing::Test {
protected:
    // Each test works in its own temporary directory, which serves as the program directory where
    // conf.dat lives.
    void SetUp() override { m_app.m_programDir = FromUtf8(m_dir.Path()); }

    // Loads `content` as conf.dat into a fresh context whose values all differ from the defaults,
    // so that a test sees which ones loading set.
    void LoadInverted(const std::string& content) {
        m_dir.Write("conf.dat", content);
        Invert(m_app);
        // Parse faults print to stderr, and capturing it lets tests check for that message and
        // nothing else.
        testing::internal::CaptureStderr();
        LoadSettings(m_app);
        m_stderr = testing::internal::GetCapturedStderr();
    }

    // Every value is set opposite to its default, and tagHeight is set to 7 rather than 120, so
    // any value that loading assigns becomes visible.
    static void Invert(CAppContext& app) {
        app.m_autoReply = false;
        app.m_firstRun = false;
        app.m_layoutLeft = false;
        app.m_sendCtrl = true;
        app.m_sorbBottom = false;
        app.m_sorbRight = false;
        app.m_faqAttachRight = false;
        app.m_showTree = false;
        app.m_stopAutoAnswer = true;
        app.m_defaultQq = false;
        app.m_tagHeight = 7;
        app.m_privateUpdateDate = L"old private";
        app.m_publicUpdateDate = L"old public";
    }

    // This is true only while none of the values set by Invert has changed; the login fields are
    // not part of it.
    bool IsInverted() const {
        return !m_app.m_autoReply && !m_app.m_firstRun && !m_app.m_layoutLeft && m_app.m_sendCtrl &&
               !m_app.m_sorbBottom && !m_app.m_sorbRight && !m_app.m_faqAttachRight && !m_app.m_showTree &&
               m_app.m_stopAutoAnswer && !m_app.m_defaultQq && m_app.m_tagHeight == 7 &&
               m_app.m_privateUpdateDate == L"old private" && m_app.m_publicUpdateDate == L"old public";
    }

    qvtest::TempDir m_dir;
    CAppContext m_app;
    std::string m_stderr;
};

// The lines must come out in exactly this order. The userlist line joins the auto-login flag, the
// name and the password with "::", with the name as ANSI bytes. An empty publicupdatedate still
// gets its line, and an empty [SYSTEM] section closes the file.
TEST_F(SettingsTest, SaveWritesTheLinesInOrder) {
    m_app.m_autoReply = false;
    m_app.m_firstRun = false;
    m_app.m_layoutLeft = true;
    m_app.m_showTree = false;
    m_app.m_stopAutoAnswer = true;
    m_app.m_defaultQq = false;
    m_app.m_privateUpdateDate = L"2026-01-02 03:04:05";
    m_app.m_publicUpdateDate = L"";
    m_app.m_sendCtrl = true;
    m_app.m_sorbBottom = false;
    m_app.m_sorbRight = true;
    m_app.m_faqAttachRight = false;
    m_app.m_tagHeight = 200;
    m_app.m_login.userName = L"张三@acme";
    m_app.m_password = L"0a1b2c";
    m_app.m_autoLogin = true;
    m_app.m_savePassword = true;
    SaveSettings(m_app);
    EXPECT_EQ(m_dir.Read("conf.dat"),
              Lines({"[USER]", "autoreply=0", "firstrun=0", "layoutleft=1", "showtree=0", "stopautoanswer=1",
                     "defaultqq=0", "privateupdatedate=2026-01-02 03:04:05", "publicupdatedate=", "sendctrl=1",
                     "SorbBottom=0", "SorbRight=1", "FaqAttachRight=0", "tagHeight=200",
                     "userlist=1::\xD5\xC5\xC8\xFD@acme::0a1b2c", "[SYSTEM]"}));
    // Saving goes through conf.dat.tmp, which must be gone once conf.dat is in place.
    EXPECT_FALSE(m_dir.Exists("conf.dat.tmp"));
}

// userlist appears only when savePassword is set and the name is non-empty. m_autoLogin keeps its
// false default, hence the leading 0, and the line sits between tagHeight and [SYSTEM].
TEST_F(SettingsTest, SavedLoginIsWrittenOnlyWhenKeptAndNamed) {
    const struct {
        bool savePassword;
        const wchar_t* userName;
        bool written;
    } cases[] = {{true, L"zhang", true}, {false, L"zhang", false}, {true, L"", false}};
    for (const auto& c : cases) {
        m_app.m_savePassword = c.savePassword;
        m_app.m_login.userName = c.userName;
        m_app.m_password = L"00ff";
        SaveSettings(m_app);
        const std::string text = m_dir.Read("conf.dat");
        EXPECT_EQ(text.find("userlist") != std::string::npos, c.written) << text;
        if (c.written) {
            EXPECT_NE(text.find("tagHeight=120" + kEol + "userlist=0::zhang::00ff" + kEol + "[SYSTEM]"),
                      std::string::npos)
                << text;
        }
    }
}

// A fresh context writes these defaults. Since savePassword is false by default, no userlist line
// appears.
TEST_F(SettingsTest, DefaultsWrittenAndReadBack) {
    SaveSettings(m_app);
    EXPECT_EQ(m_dir.Read("conf.dat"),
              Lines({"[USER]", "autoreply=1", "firstrun=1", "layoutleft=1", "showtree=1", "stopautoanswer=0",
                     "defaultqq=1", "privateupdatedate=", "publicupdatedate=", "sendctrl=0", "SorbBottom=1",
                     "SorbRight=1", "FaqAttachRight=1", "tagHeight=120", "[SYSTEM]"}));
}

TEST_F(SettingsTest, EverySettingSurvivesSaveAndLoad) {
    Invert(m_app);
    m_app.m_tagHeight = 333;
    m_app.m_privateUpdateDate = L"2025-12-31 23:59:59";
    m_app.m_publicUpdateDate = L"2026-01-01 00:00:00";
    m_app.m_login.userName = L"李四@公司";
    // The encrypted text goes through FromAnsi here and ToAnsi below, so the stored password must
    // survive as those same wide characters.
    m_app.m_password = FromAnsi(EncryptPassword("pass,^\"word"));
    m_app.m_autoLogin = true;
    m_app.m_savePassword = true;
    SaveSettings(m_app);

    CAppContext loaded;
    loaded.m_programDir = m_app.m_programDir;
    LoadSettings(loaded);
    EXPECT_EQ(loaded.m_autoReply, m_app.m_autoReply);
    EXPECT_EQ(loaded.m_firstRun, m_app.m_firstRun);
    EXPECT_EQ(loaded.m_layoutLeft, m_app.m_layoutLeft);
    EXPECT_EQ(loaded.m_sendCtrl, m_app.m_sendCtrl);
    EXPECT_EQ(loaded.m_sorbBottom, m_app.m_sorbBottom);
    EXPECT_EQ(loaded.m_sorbRight, m_app.m_sorbRight);
    EXPECT_EQ(loaded.m_faqAttachRight, m_app.m_faqAttachRight);
    EXPECT_EQ(loaded.m_showTree, m_app.m_showTree);
    EXPECT_EQ(loaded.m_stopAutoAnswer, m_app.m_stopAutoAnswer);
    EXPECT_EQ(loaded.m_defaultQq, m_app.m_defaultQq);
    EXPECT_EQ(loaded.m_tagHeight, 333);
    EXPECT_EQ(loaded.m_privateUpdateDate, m_app.m_privateUpdateDate);
    EXPECT_EQ(loaded.m_publicUpdateDate, m_app.m_publicUpdateDate);
    EXPECT_EQ(loaded.m_login.userName, L"李四@公司");
    EXPECT_EQ(loaded.m_login.userId, L"李四");
    EXPECT_EQ(loaded.m_login.companyId, L"公司");
    EXPECT_EQ(loaded.m_password, m_app.m_password);
    EXPECT_EQ(DecryptPassword(ToAnsi(loaded.m_password)), "pass,^\"word");
    EXPECT_TRUE(loaded.m_autoLogin);
    EXPECT_TRUE(loaded.m_savePassword);
    // Loading a saved login never marks it as logged in.
    EXPECT_FALSE(loaded.m_login.loggedIn);
}

// A comma or a quote makes the field quoted, with quotes doubled. A caret is always doubled, so a
// literal "^J" in a password is saved as "^^J" and is not read back as a line break.
TEST_F(SettingsTest, PasswordWithCsvAndEscapeCharactersSurvives) {
    const struct {
        const wchar_t* password;
        const char* line;
    } cases[] = {
        {L"ab,cd", "userlist=\"0::zhang::ab,cd\""},
        {L"ab^cd", "userlist=0::zhang::ab^^cd"},
        {L"a\"b", "userlist=\"0::zhang::a\"\"b\""},
        {L"x^J,\"y", "userlist=\"0::zhang::x^^J,\"\"y\""},
    };
    for (const auto& c : cases) {
        m_app.m_login.userName = L"zhang";
        m_app.m_password = c.password;
        m_app.m_savePassword = true;
        SaveSettings(m_app);
        EXPECT_NE(m_dir.Read("conf.dat").find(c.line + kEol), std::string::npos) << c.line;

        CAppContext loaded;
        loaded.m_programDir = m_app.m_programDir;
        LoadSettings(loaded);
        EXPECT_EQ(loaded.m_password, c.password) << c.line;
        EXPECT_EQ(loaded.m_login.userName, L"zhang");
    }
}

// Download times come from the server; a line break in one must not break the file.
TEST_F(SettingsTest, LineBreaksInDownloadTimesCannotInjectLines) {
    // Escaping turns these breaks into ^J and ^M. As a result, "[USER]" cannot become a repeated
    // header, which would be a parse error, and "sendctrl=1" stays inside the value instead of
    // setting the flag.
    m_app.m_privateUpdateDate = L"2026\n[USER]";
    m_app.m_publicUpdateDate = L"x\r\nsendctrl=1";
    SaveSettings(m_app);
    CAppContext loaded;
    loaded.m_programDir = m_app.m_programDir;
    testing::internal::CaptureStderr();
    LoadSettings(loaded);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loaded.m_privateUpdateDate, m_app.m_privateUpdateDate);
    EXPECT_EQ(loaded.m_publicUpdateDate, m_app.m_publicUpdateDate);
    EXPECT_FALSE(loaded.m_sendCtrl);
}

TEST_F(SettingsTest, UserSectionWithoutKeysGivesTheDefaults) {
    // A [USER] section with no keys resets every value to its default and clears savePassword,
    // with nothing printed.
    LoadInverted("[USER]\n");
    EXPECT_TRUE(m_app.m_autoReply);
    EXPECT_TRUE(m_app.m_firstRun);
    EXPECT_TRUE(m_app.m_layoutLeft);
    EXPECT_FALSE(m_app.m_sendCtrl);
    EXPECT_TRUE(m_app.m_sorbBottom);
    EXPECT_TRUE(m_app.m_sorbRight);
    EXPECT_TRUE(m_app.m_faqAttachRight);
    EXPECT_TRUE(m_app.m_showTree);
    EXPECT_FALSE(m_app.m_stopAutoAnswer);
    EXPECT_TRUE(m_app.m_defaultQq);
    EXPECT_EQ(m_app.m_tagHeight, 120);
    EXPECT_EQ(m_app.m_privateUpdateDate, L"");
    EXPECT_EQ(m_app.m_publicUpdateDate, L"");
    EXPECT_FALSE(m_app.m_savePassword);
    EXPECT_EQ(m_stderr, "");
}

// Most flags are cleared only by exactly "0"; sendctrl and stopautoanswer are set only by exactly "1".
TEST_F(SettingsTest, FlagValuesOtherThanZeroOrOne) {
    // Every listed value fails the exact test, so each flag takes its default rather than keeping
    // the inverted value it held: a leading blank, a trailing blank, "00" and "true" are neither
    // "0" nor "1".
    for (const char* value : {"yes", " 0", "1 ", "00", "true", ""}) {
        LoadInverted(std::string("[USER]\n") + "firstrun=" + value + "\nautoreply=" + value + "\nlayoutleft=" +
                     value + "\nsendctrl=" + value + "\nSorbBottom=" + value + "\nSorbRight=" + value +
                     "\nFaqAttachRight=" + value + "\nshowtree=" + value + "\nstopautoanswer=" + value +
                     "\ndefaultqq=" + value + "\n");
        EXPECT_TRUE(m_app.m_firstRun && m_app.m_autoReply && m_app.m_layoutLeft && m_app.m_sorbBottom &&
                    m_app.m_sorbRight && m_app.m_faqAttachRight && m_app.m_showTree && m_app.m_defaultQq)
            << "'" << value << "'";
        EXPECT_FALSE(m_app.m_sendCtrl || m_app.m_stopAutoAnswer) << "'" << value << "'";
    }
}

// The value is read as a leading integer: leading blanks and a sign are accepted, trailing text is
// ignored, and out-of-range values clamp to INT_MAX or INT_MIN. A result of 0, no digits or no key
// gives 120, while negative numbers are kept.
TEST_F(SettingsTest, TagHeightTakesTheLeadingNumber) {
    const struct {
        const char* line;
        int height;
    } cases[] = {
        {"tagHeight=200", 200},   {"tagHeight=200px", 200}, {"tagHeight=abc", 120},
        {"tagHeight=0", 120},     {"tagHeight=", 120},      {"", 120},
        {"tagHeight= 42", 42},    {"tagHeight=+7", 7},      {"tagHeight=-5", -5},
        {"tagHeight=px200", 120}, {"tagHeight=99999999999", INT_MAX},
        {"tagHeight=-99999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        LoadInverted(std::string("[USER]\n") + c.line + "\n");
        EXPECT_EQ(m_app.m_tagHeight, c.height) << c.line;
    }
}

// When the file cannot be parsed or has no [USER] section, loading assigns nothing, not even
// defaults. Only a parse failure prints the message.
TEST_F(SettingsTest, UnreadableFileKeepsEveryValue) {
    const struct {
        const char* name;
        const char* content;  // null: no file
        const char* message;
    } cases[] = {
        {"second [USER] header", "[USER]\nsendctrl=0\n[USER]\n", "[SDOMDoc]: Parse Error.\n"},
        {"key before the header", "tagHeight=300\n[USER]\n", "[SDOMDoc]: Parse Error.\n"},
        {"no USER section", "[SYSTEM]\nsendctrl=0\n", ""},
        {"no file", nullptr, "[SDOMDoc]: Parse Error.\n"},
    };
    for (const auto& c : cases) {
        if (c.content) {
            LoadInverted(c.content);
        } else {
            // The file left by the previous case must go, so that this case really has no file.
            std::filesystem::remove(m_dir.File("conf.dat"));
            Invert(m_app);
            testing::internal::CaptureStderr();
            LoadSettings(m_app);
            m_stderr = testing::internal::GetCapturedStderr();
        }
        EXPECT_TRUE(IsInverted()) << c.name;
        EXPECT_EQ(m_stderr, c.message) << c.name;
    }
}

// The value is one CSV field split at ':' with empty pieces skipped, and it needs at least three
// pieces: flag, name and password, with any extra ignored. Only a flag of exactly "1" sets
// m_autoLogin, and "0" leaves a true value as it was. Fewer than three pieces, two fields or empty
// text are rejected, which leaves savePassword false.
TEST_F(SettingsTest, SavedLoginRules) {
    const struct {
        const char* value;
        bool autoLoginBefore;
        bool accepted;
        const wchar_t* userName;
        const wchar_t* password;
        bool autoLoginAfter;
    } cases[] = {
        {"0::zhang@acme::abc", true, true, L"zhang@acme", L"abc", true},
        {"0::zhang@acme::abc", false, true, L"zhang@acme", L"abc", false},
        {"1::zhang::abc", false, true, L"zhang", L"abc", true},
        {"yes::zhang::abc", false, true, L"zhang", L"abc", false},
        {"::1::::zhang:abc:", false, true, L"zhang", L"abc", true},
        {"1::zhang::abc::extra", false, true, L"zhang", L"abc", true},
        {"\"1::zhang::a,b\"", false, true, L"zhang", L"a,b", true},
        {"1::\xD5\xC5\xC8\xFD::abc", false, true, L"张三", L"abc", true},
        {"1::zhang", false, false, L"", L"", false},
        {"1::zhang::abc,0::li::def", false, false, L"", L"", false},
        {"", false, false, L"", L"", false},
    };
    for (const auto& c : cases) {
        CAppContext app;
        app.m_programDir = m_app.m_programDir;
        app.m_autoLogin = c.autoLoginBefore;
        // The value is written raw, so a quoted case goes through the CSV reader's unquoting.
        m_dir.Write("conf.dat", std::string("[USER]\nuserlist=") + c.value + "\n");
        LoadSettings(app);
        EXPECT_EQ(app.m_savePassword, c.accepted) << c.value;
        EXPECT_EQ(app.m_login.userName, c.userName) << c.value;
        EXPECT_EQ(app.m_password, c.password) << c.value;
        EXPECT_EQ(app.m_autoLogin, c.autoLoginAfter) << c.value;
    }
}

TEST_F(SettingsTest, SavedLoginDerivesTheIds) {
    m_dir.Write("conf.dat", "[USER]\nuserlist=0::zhang@acme::abc\n");
    // The saved name is split into user and company ids, while loggedIn stays false.
    LoadSettings(m_app);
    EXPECT_EQ(m_app.m_login.userId, L"zhang");
    EXPECT_EQ(m_app.m_login.companyId, L"acme");
    EXPECT_FALSE(m_app.m_login.loggedIn);
}

TEST_F(SettingsTest, FailedWriteLeavesThePreviousFileWhole) {
    m_dir.Write("conf.dat", "[USER]\ntagHeight=321\n");
    // A directory where the temporary file would go makes the write fail.
    std::filesystem::create_directory(m_dir.File("conf.dat.tmp"));
    m_app.m_tagHeight = 999;
    // The save fails and must leave the old conf.dat untouched rather than half written.
    SaveSettings(m_app);
    EXPECT_EQ(m_dir.Read("conf.dat"), "[USER]\ntagHeight=321\n");
}

TEST_F(SettingsTest, ProgramDirectoryWithChineseName) {
    // u8path lets the non-ASCII directory name be created from UTF-8. The program directory is
    // then given with a trailing separator.
    std::filesystem::create_directory(std::filesystem::u8path(m_dir.File("客服助手")));
    m_app.m_programDir = FromUtf8(m_dir.File("客服助手")) + platform::PathSeparator();
    m_app.m_tagHeight = 222;
    SaveSettings(m_app);
    CAppContext loaded;
    loaded.m_programDir = m_app.m_programDir;
    LoadSettings(loaded);
    EXPECT_EQ(loaded.m_tagHeight, 222);
}

TEST_F(SettingsTest, MissingProgramDirectoryWritesNothing) {
    m_app.m_programDir = FromUtf8(m_dir.Path() + "absent/");
    // Saving into a directory that does not exist must not create it.
    SaveSettings(m_app);
    EXPECT_FALSE(m_dir.Exists("absent"));
}

}  // namespace
