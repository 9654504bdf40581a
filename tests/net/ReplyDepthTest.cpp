// Replies nested far deeper than the protocol ever needs are refused before they are parsed, on a
// thread whose stack is as small as a Windows thread's; honest replies with many '<' in their texts
// still parse.
#include "net/KnowledgeSync.h"
#include "net/LoginProtocol.h"
#include "net/ServerEdits.h"
#include "net/XmlReply.h"
#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
#include "support/FaqDbFixture.h"
#include "support/SmallStack.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    text.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// `levels` elements inside `root`, each holding the next; about 100 KB at 8,000 levels.
std::string Nested(const std::string& head, int levels, const std::string& tail = "") {
    // The tail lands after the nesting, so it sits directly under root: Nested("", 2,
    // "<login>1</login>") gives "<root><a><a></a></a><login>1</login></root>".
    return "<root>" + head + Repeat("<a>", levels) + Repeat("</a>", levels) + tail + "</root>";
}

TEST(ReplyDepthTest, DeeplyNestedRepliesAreRefusedOnAWindowsSizedStack) {
    qvtest::TempDir dir;
    sqlw::SQLiteDatabase db(qvtest::MakeFaqDb(dir));
    LoginState login;
    FaqRepository repository(login);
    repository.SetDatabase(&db);
    repository.LoadKnowledgeBase();

    // The three texts are deep in different ways: plain nested elements, a list whose first part
    // looks well formed before `faqs` nests, and elements with attributes that never close, so
    // refusal cannot depend on the document ending or on its elements being empty.
    const std::string deep = Nested("", 8000);
    const std::string deepList = "<root><cates><cate id=\"1\">x</cate></cates>" + Repeat("<faqs>", 8000) +
                                 Repeat("</faqs>", 8000) + "</root>";
    const std::string unclosed = "<root>" + Repeat("<a x='1'>", 20000);
    bool ran = false;
    // Everything runs on a thread with a Windows default-sized stack, so a parser that recursed
    // once per level of 8,000 or 20,000 would exhaust it rather than return.
    ASSERT_TRUE(qvtest::RunOnStack(qvtest::kWindowsDefaultStack, [&] {
        for (const std::string* text : {&deep, &deepList, &unclosed}) {
            EXPECT_EQ(net::XmlReply(*text).Root(), nullptr);
            // Each parser reports refusal in its own way: -1 for login and change replies, an
            // empty string for uploads, -1 for a merge.
            EXPECT_EQ(net::ParseLoginReply(*text, L"http://127.0.0.1:1").login, -1);
            EXPECT_EQ(net::ParseChangeReply(*text).result, -1);
            EXPECT_EQ(net::ParseUploadReply(*text), "");
            EXPECT_EQ(net::MergeList(repository, nullptr, kPrivateType, *text), -1);
        }
        // This is set only if the lambda ran to its end, which the check after the run relies on.
        ran = true;
    }));
    EXPECT_TRUE(ran);
    // Nothing of the refused list was merged.
    EXPECT_TRUE(repository.Categories().empty());
}

TEST(ReplyDepthTest, HonestRepliesParseWhateverTheirTextsHold) {
    // Read as markup, 5,000 copies of "<a>" would nest far past the limit, so any case below that
    // still parses proves that '<' inside CDATA, comments, attribute values or instructions is not
    // counted as depth.
    const std::string lessThans = Repeat("<a>", 5000);
    const struct {
        const char* what;
        std::string reply;
        bool parses;
    } cases[] = {
        {"nesting at the limit", Nested("", net::kMaxReplyDepth - 1, "<login>1</login>"), true},
        {"one level beyond it", Nested("", net::kMaxReplyDepth, "<login>1</login>"), false},
        {"'<' in CDATA", "<root><tip><![CDATA[" + lessThans + "]]></tip><login>1</login></root>", true},
        {"'<' in a comment", "<root><!--" + lessThans + "--><login>1</login></root>", true},
        {"'<' in attribute values", "<root><faqs><faq question=\"" + lessThans + "\" x='" + lessThans +
                                        "'/></faqs><login>1</login></root>", true},
        {"declaration and instruction", "<?xml version=\"1.0\"?><!DOCTYPE root><root><?pi " + lessThans +
                                            "?><login>1</login></root>", true},
        {"many siblings", "<root>" + Repeat("<faq/><faq></faq>", 50000) + "<login>1</login></root>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const net::XmlReply reply(c.reply);
        EXPECT_EQ(reply.Root() != nullptr, c.parses);
        // A refused reply has no root, and ChildInt then gives 0; a parsed one gives the 1 of its
        // login element.
        EXPECT_EQ(reply.ChildInt("login"), c.parses ? 1 : 0);
    }
}

}  // namespace
