// Files and directories on the real file system, and the program's own location.
#include "platform/FileSystem.h"

#include "platform/CodePage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// TempDir paths are UTF-8, while the platform calls take wide strings.
std::wstring Wide(const std::string& utf8) { return platform::NarrowToWide(platform::kCodePageUtf8, utf8); }

// A directory named with a trailing separator: the Windows search finds nothing for it.
#ifdef _WIN32
constexpr bool kTrailingSeparatorFound = false;
#else
// Elsewhere, FileExists also reports a directory named with a trailing separator.
constexpr bool kTrailingSeparatorFound = true;
#endif

TEST(FileSystem, ExistenceOfFilesAndDirectories) {
    qvtest::TempDir dir;
    dir.Write("faq.db", "x");
    // The TempDir path ends in a separator, which is why names are appended directly.
    const std::wstring root = Wide(dir.Path());
    struct Case {
        std::wstring path;
        bool file, directory;
    };
    // FileExists also counts directories. A path through a regular file is neither a file nor a
    // directory, and an empty path is neither.
    const Case cases[] = {
        {root + L"faq.db", true, false},
        {root, kTrailingSeparatorFound, true},
        {root.substr(0, root.size() - 1), true, true},
        {root + L"missing", false, false},
        {root + L"faq.db/inner", false, false},
        {L"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FileExists(c.path), c.file) << ::testing::PrintToString(c.path);
        EXPECT_EQ(platform::DirectoryExists(c.path), c.directory) << ::testing::PrintToString(c.path);
    }
}

TEST(FileSystem, CreateDirectoryPathMakesEveryMissingParent) {
    qvtest::TempDir dir;
    const std::wstring root = Wide(dir.Path());
    const std::wstring deep = root + L"faqdata/images/缩略图";
    ASSERT_FALSE(platform::DirectoryExists(root + L"faqdata"));
    // Every missing parent is created, including one with a Chinese name.
    EXPECT_TRUE(platform::CreateDirectoryPath(deep));
    EXPECT_TRUE(platform::DirectoryExists(deep));
    // Under the Chinese name, as the file system's own view shows it.
    EXPECT_TRUE(std::filesystem::is_directory(
        std::filesystem::u8path(dir.Path() + "faqdata/images/\xE7\xBC\xA9\xE7\x95\xA5\xE5\x9B\xBE")));
    // Existing directories, with or without a trailing separator, count as success.
    EXPECT_TRUE(platform::CreateDirectoryPath(deep));
    // A path that already exists, even with a trailing separator, returns true. A new path with a
    // trailing separator is created without its empty last part.
    EXPECT_TRUE(platform::CreateDirectoryPath(root + L"faqdata/"));
    EXPECT_TRUE(platform::CreateDirectoryPath(root + L"a/b/c/"));
    EXPECT_TRUE(platform::DirectoryExists(root + L"a/b/c"));
}

TEST(FileSystem, CreateDirectoryPathFailsWhereAFileIsInTheWay) {
    qvtest::TempDir dir;
    dir.Write("faq.db", "x");
    const std::wstring root = Wide(dir.Path());
    // A regular file in the way, a path through that file, and an empty path all fail.
    EXPECT_FALSE(platform::CreateDirectoryPath(root + L"faq.db"));
    EXPECT_FALSE(platform::CreateDirectoryPath(root + L"faq.db/images"));
    EXPECT_FALSE(platform::CreateDirectoryPath(L""));
}

TEST(FileSystem, ProgramDirectoryHoldsTheRunningProgram) {
    const std::wstring file = platform::ModuleFileName();
    const std::wstring directory = platform::ProgramDirectory();
    ASSERT_FALSE(directory.empty());
    // ProgramDirectory ends in the separator and is a prefix of the module file name. No '/'
    // follows that prefix.
    EXPECT_EQ(directory.back(), platform::PathSeparator());
    EXPECT_EQ(file.compare(0, directory.size(), directory), 0);
    EXPECT_EQ(file.find(L'/', directory.size()), std::wstring::npos);
    EXPECT_TRUE(platform::FileExists(file));
    EXPECT_TRUE(platform::DirectoryExists(directory));
}

}  // namespace
