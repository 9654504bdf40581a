// Client identity: the machine id chosen from the adapter list, client.dat and the version text.
#include "app/ClientIdentity.h"

#include "app/AppContext.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Copies the given bytes to the front of the address array and records their count in
// addressLength, which a test can overwrite afterwards.
platform::NetworkAdapter Adapter(std::uint32_t index, std::initializer_list<std::uint8_t> address) {
    platform::NetworkAdapter adapter;
    adapter.index = index;
    std::copy(address.begin(), address.end(), adapter.address.begin());
    adapter.addressLength = static_cast<std::uint32_t>(address.size());
    return adapter;
}

// The cases trace a left-to-right scan in which an adapter replaces the current pick when its
// index is lower, or when the pick's index is 0. For a(7), zero(0), c(9): zero replaces a because
// 0 is lower, then c replaces zero. An empty list gives an empty id.
TEST(ClientIdentityTest, MachineIdComesFromTheChosenAdapter) {
    const auto a = Adapter(7, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    const auto b = Adapter(3, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
    const auto zero = Adapter(0, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    const auto c = Adapter(9, {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01});
    const struct {
        const char* name;
        std::vector<platform::NetworkAdapter> adapters;
        const wchar_t* id;
    } cases[] = {
        {"lower index later", {a, b}, L"AABBCCDDEEFF"},
        {"lower index first", {b, a}, L"AABBCCDDEEFF"},
        {"only one", {a}, L"001122334455"},
        {"index 0 first gives way", {zero, c}, L"DEADBEEF0001"},
        {"index 0 later is taken, then gives way", {a, zero, c}, L"DEADBEEF0001"},
        {"index 0 last is taken", {a, zero}, L"010203040506"},
        {"no adapters", {}, L""},
    };
    for (const auto& cs : cases)
        EXPECT_EQ(MachineId(cs.adapters), cs.id) << cs.name;
}

// The id is six bytes as twelve uppercase hex digits: two bytes are padded with "00" pairs, and
// eight are cut to the first six.
TEST(ClientIdentityTest, MachineIdAlwaysHasTwelveDigits) {
    auto shortAddress = Adapter(1, {0xAB, 0x01});
    EXPECT_EQ(MachineId({shortAddress}), L"AB0100000000");
    auto longAddress = Adapter(1, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(MachineId({longAddress}), L"010203040506");
    platform::NetworkAdapter lengthLies = Adapter(1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // With the length forced to 0 the id still shows all six bytes, so the digits do not depend on
    // addressLength.
    lengthLies.addressLength = 0;
    EXPECT_EQ(MachineId({lengthLies}), L"FFFFFFFFFFFF");
}

// Only the client key of a [CLIENT] section counts. A pair before the header makes the whole file
// unreadable, and ANSI bytes come out as wide text.
TEST(ClientIdentityTest, ReadClientFileTakesTheClientKey) {
    const struct {
        const char* name;
        const char* content;  // null: no file
        const wchar_t* id;
    } cases[] = {
        {"identifier", "[CLIENT]\r\nclient=QV-0001\r\n", L"QV-0001"},
        {"ANSI text", "[CLIENT]\nclient=\xB9\xAB\xCB\xBE-7\n", L"公司-7"},
        {"only the header", "[CLIENT]\n", L""},
        {"other section", "[OTHER]\nclient=QV-0001\n", L""},
        {"malformed", "client=QV-0001\n[CLIENT]\n", L""},
        {"no file", nullptr, L""},
    };
    for (const auto& c : cases) {
        qvtest::TempDir dir;
        if (c.content)
            dir.Write("client.dat", c.content);
        CAppContext app;
        app.m_programDir = FromUtf8(dir.Path());
        // The stale value shows that every failing case clears the id rather than keeping it.
        app.m_clientId = L"stale";
        // Unreadable or missing files print a parse message on stderr, and capturing it keeps the
        // test output quiet.
        testing::internal::CaptureStderr();
        ReadClientFile(app);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.m_clientId, c.id) << c.name;
    }
}

TEST(ClientIdentityTest, ProgramVersionIsFourNumbers) {
    const std::string version = ToUtf8(ProgramVersion());
    // The pattern is four dot-separated decimal numbers with nothing before or after, since
    // regex_match must cover the whole text.
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version;
}

}  // namespace
