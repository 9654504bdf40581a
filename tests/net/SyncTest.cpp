// Whole stories between client machines and the reference server: first upload, download on
// another machine, public changes, deletes, edits, orders and the quick-answer list.
#include "NetFixture.h"

#include <algorithm>
#include <atomic>
#include <sstream>
#include <vector>

namespace nettest {
namespace {

using qvtest::ReferenceServer;

// Answers are taken in tree order, so comparing two of these vectors checks both the texts and
// their order.
std::vector<std::wstring> AnswerTexts(const FaqInfo& category) {
    std::vector<std::wstring> texts;
    for (const auto& answer : category.children) {
        texts.push_back(answer->name);
    }
    return texts;
}

class SyncTest : public NetTest {
protected:
    // Every change moves the server's clock on by a second, so changes made in quick succession
    // still get distinct change times.
    ReferenceServer m_server{ReferenceServer::Options{{}, "2026-01-01 08:00:00", false}};
};

TEST_F(SyncTest, FirstUploadThenASecondMachineOfTheSameAgentDownloadsIt) {
    ClientMachine first(m_server.BaseUrl());
    // The rows are written inside WriteAsEarlierSession for the admin; the login that follows then
    // decides FirstUpload.
    first.WriteAsEarlierSession(ReferenceServer::kAdmin, [&] {
        // "&" and "=" in the name must survive form encoding, since the second machine finds the
        // category by the same name.
        FaqInfo* category = first.AddLocalCategory(L"退货 & 换货 = 售后");
        first.AddLocalAnswer(*category, L"亲，七天无理由退货。", L"退货，怎么退; 运费");
        first.AddLocalAnswer(*category, L"second & third=4");
    });
    ASSERT_EQ(first.Login(ReferenceServer::kAdmin).decision, net::LoginDecision::FirstUpload);
    const net::SyncResult uploaded = first.Sync();
    // One category and its two answers make 3 uploads.
    EXPECT_EQ(uploaded.uploaded, 3);
    EXPECT_EQ(uploaded.uploadFailures, 0);
    const FaqInfo* stored = first.repository.FindCategoryByName(L"退货 & 换货 = 售后", kPrivateType);
    ASSERT_NE(stored, nullptr);
    EXPECT_GT(stored->serverId, 0);
    for (const auto& answer : stored->children) {
        EXPECT_GT(answer->serverId, 0);
    }

    // A different disk id, so the server sees a second machine of the same agent.
    ClientMachine second(m_server.BaseUrl(), L"FFEEDDCCBBAA");
    // This machine holds nothing local, and its login decides Sync rather than FirstUpload.
    ASSERT_EQ(second.Login(ReferenceServer::kAdmin).decision, net::LoginDecision::Sync);
    const net::SyncResult downloaded = second.Sync();
    EXPECT_TRUE(downloaded.privateUpToDate);
    EXPECT_TRUE(downloaded.publicUpToDate);
    const FaqInfo* copy = second.repository.FindCategoryByName(L"退货 & 换货 = 售后", kPrivateType);
    ASSERT_NE(copy, nullptr);
    // The downloaded copy carries the same server id, so both machines refer to one server row.
    EXPECT_EQ(copy->serverId, stored->serverId);
    EXPECT_EQ(AnswerTexts(*copy), AnswerTexts(*stored));
    ASSERT_EQ(copy->children.size(), 2u);
    // The question text, with its Chinese punctuation and ';', arrives unchanged.
    EXPECT_EQ(copy->children[0]->question, L"退货，怎么退; 运费");
    // The time stored is the server's, so the next login needs nothing.
    EXPECT_EQ(second.saved.lastPrivateSync, second.login.privateChangeTime);
    // The saved time matches the server's change time, so the login finds nothing to fetch.
    EXPECT_EQ(second.Login(ReferenceServer::kAdmin).decision, net::LoginDecision::None);
}

TEST_F(SyncTest, PublicChangesDeletesAndEditsReachAnotherAgent) {
    ClientMachine admin(m_server.BaseUrl());
    ASSERT_EQ(admin.Login(ReferenceServer::kAdmin).reply.login, 1);
    FaqInfo* category = admin.AddLocalCategory(L"公共", kPublicType);
    // While logged in, AddCategory sends the category to the server at once, and result 1 reports
    // success.
    ASSERT_EQ(admin.edits.AddCategory(*category).result, 1);
    FaqInfo* kept = admin.AddLocalAnswer(*category, L"kept");
    FaqInfo* doomed = admin.AddLocalAnswer(*category, L"doomed");
    ASSERT_EQ(admin.edits.AddAnswer(*kept).result, 1);
    ASSERT_EQ(admin.edits.AddAnswer(*doomed).result, 1);

    ClientMachine alice(m_server.BaseUrl());
    // Alice is another agent; she still receives the administrator's public category.
    ASSERT_EQ(alice.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
    alice.Sync();
    const FaqInfo* seen = alice.repository.FindCategoryByServerId(category->serverId);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->type, kPublicType);
    EXPECT_EQ(AnswerTexts(*seen), (std::vector<std::wstring>{L"kept", L"doomed"}));

    // The administrator renames (with "&" and "="), edits one answer and deletes the other.
    category->name = L"公共 & 新=名";
    ASSERT_EQ(admin.edits.UpdateCategory(*category).result, 1);
    AnswerValues values;
    values.parentId = category->id;
    values.type = kPublicType;
    values.showOrder = -1;
    values.name = L"kept, edited";
    // UpdateAnswer changes the stored row; the server edit then sends that row as the repository
    // now holds it, found again by local id.
    ASSERT_TRUE(admin.repository.UpdateAnswer(kept->id, values));
    ASSERT_EQ(admin.edits.UpdateAnswer(*admin.repository.FindAnswer(kept->id)).result, 1);
    // The server id is read before the delete, as the row goes away with it.
    const int doomedServerId = doomed->serverId;
    ASSERT_TRUE(admin.repository.DeleteAnswer(doomed->id));
    // A delete is not sent at once: it waits in the queue until DrainQueue sends it.
    ASSERT_EQ(admin.queue.Size(), 1u);
    admin.DrainQueue();

    ASSERT_EQ(alice.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
    alice.Sync();
    seen = alice.repository.FindCategoryByServerId(category->serverId);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->name, L"公共 & 新=名");
    EXPECT_EQ(AnswerTexts(*seen), (std::vector<std::wstring>{L"kept, edited"}));
    EXPECT_EQ(alice.repository.FindAnswerByServerId(doomedServerId), nullptr);
    // Alice may not change public knowledge: her sync uploads nothing.
    EXPECT_EQ(CountLines(m_server.Trace(), "POST /category/add"), 1);
}

TEST_F(SyncTest, OrdersAndQuickListAreQueuedAndStampRows) {
    ClientMachine alice(m_server.BaseUrl());
    // Local ids are kept and the rows looked up again after the sync, rather than holding the
    // pointers across it.
    int ids[4] = {};
    alice.WriteAsEarlierSession(ReferenceServer::kAlice, [&] {
        FaqInfo* category = alice.AddLocalCategory(L"常用");
        ids[0] = category->id;
        ids[1] = alice.AddLocalAnswer(*category, L"one")->id;
        ids[2] = alice.AddLocalAnswer(*category, L"two")->id;
        ids[3] = alice.AddLocalAnswer(*category, L"three")->id;
    });
    ASSERT_EQ(alice.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
    alice.Sync();
    FaqInfo* category = alice.repository.FindCategory(ids[0]);
    FaqInfo* one = alice.repository.FindAnswer(ids[1]);
    FaqInfo* two = alice.repository.FindAnswer(ids[2]);
    FaqInfo* three = alice.repository.FindAnswer(ids[3]);
    ASSERT_TRUE(category && one && two && three);

    // Reverse the order in a category, move the category, and pick two shortcut replies.
    alice.repository.SetAnswerOrder(three->id, 1);
    alice.repository.SetAnswerOrder(two->id, 2);
    alice.repository.SetAnswerOrder(one->id, 3);
    alice.repository.SortAnswers(category->id);
    ASSERT_TRUE(alice.edits.QueueCategoryAnswerOrder(*category));
    // Both the stored order and the object are set to 7, since QueueCategoryOrder reads the object
    // it is given.
    alice.repository.SetCategoryOrder(category->id, 7);
    category->showOrder = 7;
    ASSERT_TRUE(alice.edits.QueueCategoryOrder(*category));
    // The quick list goes by server ids, in the order given: three, then one.
    ASSERT_TRUE(alice.edits.QueueQuickList({three->serverId, one->serverId}));
    // Stamps need the rows to have lost their owner first.
    alice.repository.ExecuteCounting("update T_Faq_Info set CreateUser='', remark2=''");
    alice.repository.ExecuteCounting("update T_Cate_Info set CreateUser='', remark2=''");
    alice.DrainQueue();
    sqlw::SQLiteStatement owners(&alice.db);
    owners.Prepare("select count(*) as n from T_Faq_Info where CreateUser='acme' and remark2='alice'");
    owners.FetchRow();
    EXPECT_EQ(owners.ColumnInteger("n"), 3);
    owners.Finalize();
    owners.Prepare("select count(*) as n from T_Cate_Info where CreateUser='acme' and remark2='alice'");
    owners.FetchRow();
    EXPECT_EQ(owners.ColumnInteger("n"), 1);
    owners.Finalize();
    // %2C is the form-encoded comma joining the answer server ids in their new order.
    EXPECT_NE(m_server.Trace().find("answerIds=" + std::to_string(three->serverId) + "%2C" +
                                    std::to_string(two->serverId) + "%2C" + std::to_string(one->serverId)),
              std::string::npos);

    // A second machine receives the order and the quick-answer list, in the list's order.
    ClientMachine other(m_server.BaseUrl());
    other.Login(ReferenceServer::kAlice);
    other.Sync();
    const FaqInfo* copy = other.repository.FindCategoryByServerId(category->serverId);
    ASSERT_NE(copy, nullptr);
    // The order arrives on the second machine, and the quick list keeps its order there.
    EXPECT_EQ(AnswerTexts(*copy), (std::vector<std::wstring>{L"three", L"two", L"one"}));
    ASSERT_EQ(other.repository.FrequentlyUsed().size(), 2u);
    EXPECT_EQ(other.repository.FrequentlyUsed()[0]->name, L"three");
    EXPECT_EQ(other.repository.FrequentlyUsed()[1]->name, L"one");
}

TEST_F(SyncTest, ForcedSyncRequestsBothListsAndQuickIdsOnlyOnce) {
    ClientMachine alice(m_server.BaseUrl());
    alice.Login(ReferenceServer::kAlice);
    // With the second flag set, the sync is forced.
    alice.Sync({false, true});
    const std::string trace = m_server.Trace();
    // A forced sync requests both lists, the private and the public.
    ASSERT_EQ(CountLines(trace, "POST /answer/list"), 2);
    EXPECT_NE(trace.find("lastChangeDate=1970-01-01%2001%3A01%3A01&password="), std::string::npos);
    // Counts the /answer/list lines lacking quickAnswer=1: with two list requests the count must
    // be 1, so exactly one request asks for the quick ids.
    EXPECT_EQ(CountLines(trace, "POST /answer/list") - 1, [&] {
        std::istringstream lines(trace);
        std::string line;
        int withoutQuick = 0;
        while (std::getline(lines, line)) {
            // rfind with position 0 tests whether the line starts with the request.
            withoutQuick += line.rfind("POST /answer/list", 0) == 0 && line.find("quickAnswer=1") == std::string::npos;
        }
        return withoutQuick;
    }());
}

TEST_F(SyncTest, WorkerThreadCountsItsStepsAndPostsCompletion) {
    ClientMachine alice(m_server.BaseUrl());
    alice.WriteAsEarlierSession(ReferenceServer::kAlice, [&] {
        FaqInfo* category = alice.AddLocalCategory(L"c");
        alice.AddLocalAnswer(*category, L"a");
        alice.AddLocalCategory(L"public, not hers to upload", kPublicType);
    });
    ASSERT_EQ(alice.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
    // The window gets the completion message the worker posts.
    const platform::NativeWnd window = HeadlessDesktop::AddForeignWindow(L"SyncFaqInfoWnd", L"", {0, 0, 10, 10});
    std::atomic<int> maximum{-1};
    std::atomic<int> steps{0};
    net::SyncJob job{alice.Session(), alice.repository, alice.edits, &alice.images, {}, {}};
    job.progress.setMaximum = [&](int value) { maximum = value; };
    job.progress.step = [&] { ++steps; };
    net::SyncResult result;
    platform::UiMailbox uiTasks;
    // The job and result are passed by reference, so result is read only after join.
    std::thread worker(net::SyncWorker, std::cref(job), std::ref(result), window, std::ref(uiTasks));
    // WaitForPosted returns the message it received; here the worker's done message.
    EXPECT_EQ(WaitForPosted(window, net::kWmSyncDone, net::kWmSyncDone), net::kWmSyncDone);
    worker.join();
    // Nothing to download; a private category and its answer to upload; the public one is not counted.
    EXPECT_EQ(maximum, 2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(result.uploaded, 2);
}

TEST_F(SyncTest, ClearLocalDropsRowsNeverUploaded) {
    ClientMachine alice(m_server.BaseUrl());
    alice.Login(ReferenceServer::kAlice);
    alice.AddLocalCategory(L"never sent");
    // With the first flag set, the sync drops local rows never uploaded instead of sending them,
    // so no category add reaches the server.
    alice.Sync({true, true});
    EXPECT_EQ(alice.repository.FindCategoryByName(L"never sent", kPrivateType), nullptr);
    EXPECT_EQ(CountLines(m_server.Trace(), "POST /category/add"), 0);
}

TEST(MergeListTest, BranchesOnAScratchDatabase) {
    // The address is never contacted: MergeList only reads the reply text given to it.
    ClientMachine machine("http://127.0.0.1:1");
    // The login state is set by hand, as no server login takes place here.
    machine.login.loggedIn = true;
    machine.login.userId = L"alice";
    machine.login.companyId = L"acme";
    // The reply is converted with ToAnsi, since MergeList takes a narrow string.
    const std::string first = ToAnsi(
        L"<root><cates>"
        L"<cate id=\"10\" updatetime=\"2024-01-01 00:00:00\" showorder=\"2\" delflag=\"0\">分类</cate>"
        L"<cate id=\"11\" delflag=\"1\">gone before it came</cate>"
        L"<cate id=\"12\"><![CDATA[a<b]]></cate>"
        L"</cates><faqs>"
        L"<faq id=\"100\" categoryId=\"10\" question=\"q\" showorder=\"1\" img=\"\" imgmd5=\"\">答案</faq>"
        L"<faq id=\"101\" categoryId=\"99\">orphan</faq>"
        L"<faq id=\"102\" categoryId=\"12\">x &amp; y</faq>"
        L"</faqs><quickAnswerIds ids=\"102,100,55\"/></root>");
    // Category 11 arrives already deleted and is never added; 12's CDATA name keeps its '<';
    // answer 101 names unknown category 99 and is dropped; 102's entity is decoded; of the quick
    // ids 102, 100, 55, only the two known ones are marked, 102 first.
    ASSERT_EQ(net::MergeList(machine.repository, nullptr, kPrivateType, first), 1);
    const FaqInfo* category = machine.repository.FindCategoryByServerId(10);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->name, L"分类");
    EXPECT_EQ(machine.repository.FindCategoryByServerId(11), nullptr);
    EXPECT_EQ(machine.repository.FindCategoryByServerId(12)->name, L"a<b");
    EXPECT_EQ(machine.repository.FindAnswerByServerId(101), nullptr);
    EXPECT_EQ(machine.repository.FindAnswerByServerId(102)->name, L"x & y");
    ASSERT_EQ(machine.repository.FrequentlyUsed().size(), 2u);
    EXPECT_EQ(machine.repository.FrequentlyUsed()[0]->serverId, 102);

    // Answer 100 moves to category 12 and changes; a hostile id list is ignored; then category 10
    // goes without taking the moved answer along.
    const std::string second =
        "<root><faqs><faq id=\"100\" categoryId=\"12\" question=\"q2\">changed</faq></faqs>"
        "<quickAnswerIds ids=\"1) or (1=1\"/></root>";
    // The id list that is not numbers is ignored and leaves the two marks in place.
    ASSERT_EQ(net::MergeList(machine.repository, nullptr, kPrivateType, second), 1);
    // Deleting category 10 after answer 100 has moved to 12 leaves that answer in place.
    ASSERT_EQ(net::MergeList(machine.repository, nullptr, kPrivateType,
                             "<root><cates><cate id=\"10\" delflag=\"1\"/></cates></root>"),
              1);
    const FaqInfo* moved = machine.repository.FindAnswerByServerId(100);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->name, L"changed");
    EXPECT_EQ(moved->parentId, machine.repository.FindCategoryByServerId(12)->id);
    EXPECT_EQ(machine.repository.FindCategoryByServerId(10), nullptr);
    EXPECT_EQ(machine.repository.FrequentlyUsed().size(), 2u);

    // An empty id list clears the marks; a reply without `root` changes nothing.
    ASSERT_EQ(net::MergeList(machine.repository, nullptr, kPrivateType, "<root><quickAnswerIds ids=\"\"/></root>"), 1);
    EXPECT_TRUE(machine.repository.FrequentlyUsed().empty());
    // A reply with no root element, or empty text, is refused with -1.
    EXPECT_EQ(net::MergeList(machine.repository, nullptr, kPrivateType, "<cates/>"), -1);
    EXPECT_EQ(net::MergeList(machine.repository, nullptr, kPrivateType, ""), -1);
    // Reloading from the file shows the merged rows were written there and not only into the tree.
    machine.repository.LoadKnowledgeBase();
    EXPECT_NE(machine.repository.FindAnswerByServerId(102), nullptr);
}

// A category of a list as the server sends it: an add or change, or with `deleted` a tombstone.
struct ListedCategory {
    // A showOrder of 0 is what the list sends when an entry names none; added categories ignore
    // it.
    int serverId;
    std::string name;
    int showOrder = 0;
    bool deleted = false;
};

// One stored category row; equality lets whole vectors of rows be compared.
struct CategoryRow {
    std::string name;
    int serverId;
    int showOrder;
    bool operator==(const CategoryRow& other) const {
        return name == other.name && serverId == other.serverId && showOrder == other.showOrder;
    }
};

// What a merge of `list` must leave, rule by rule: a tombstone deletes, a known server id is
// changed in place, a name the type already has is not added, and an added category takes the
// show order after the largest of its type.
std::vector<CategoryRow> ExpectedRows(std::vector<CategoryRow> rows, const std::vector<ListedCategory>& list) {
    // Entries are applied in list order, so each sees the effect of those before it.
    for (const ListedCategory& entry : list) {
        const auto known = std::find_if(rows.begin(), rows.end(),
                                        [&](const CategoryRow& row) { return row.serverId == entry.serverId; });
        if (entry.deleted) {
            if (known != rows.end()) {
                rows.erase(known);
            }
        } else if (known != rows.end()) {
            known->name = entry.name;
            known->showOrder = entry.showOrder;
        } else if (std::none_of(rows.begin(), rows.end(), [&](const CategoryRow& row) { return row.name == entry.name; })) {
            // Starting at 0 gives the first category added to an empty type order 1.
            int largest = 0;
            for (const CategoryRow& row : rows) {
                largest = std::max(largest, row.showOrder);
            }
            // The listed show order is not used for an added category: it always takes largest +
            // 1.
            rows.push_back({entry.name, entry.serverId, largest + 1});
        }
    }
    return rows;
}

std::vector<CategoryRow> StoredCategoryRows(sqlw::SQLiteDatabase& db) {
    std::vector<CategoryRow> rows;
    sqlw::SQLiteStatement statement(&db);
    // Ordered by CateId, which gives the rows in the order they were added.
    statement.Prepare("select Name, ServerId, ShowOrder from T_Cate_Info order by CateId");
    while (statement.FetchRow()) {
        rows.push_back({statement.ColumnText("Name"), statement.ColumnInteger("ServerId"),
                        statement.ColumnInteger("ShowOrder")});
    }
    return rows;
}

TEST(MergeListTest, ManyCategoriesFollowTheMergeRulesInEitherMode) {
    constexpr int kCount = 1200;
    std::vector<ListedCategory> list;
    for (int i = 1; i <= kCount; ++i) {
        // Every tenth name repeats an earlier one; the third is the name of the local category.
        list.push_back({1000 + i, i == 3 ? "local" : "c" + std::to_string(i % 10 == 0 ? i - 5 : i)});
        if (i == 400) {
            // Renamed and moved to the end: its old name is free again, its new one taken twice.
            list.push_back({1001, "c7", 5000});
            list.push_back({5001, "c1"});
            list.push_back({5002, "c7"});
        }
        if (i == 700) {
            // The last category goes: the next one added takes its order again.
            list.push_back({5001, "", 0, true});
            list.push_back({5003, "after delete"});
        }
    }
    std::string reply = "<root><cates>";
    for (const ListedCategory& entry : list) {
        reply += "<cate id=\"" + std::to_string(entry.serverId) + "\" showorder=\"" + std::to_string(entry.showOrder) +
                 "\" delflag=\"" + (entry.deleted ? "1" : "0") + "\">" + entry.name + "</cate>";
    }
    reply += "</cates></root>";

    // Both merge modes must leave the same rows.
    for (const net::MergeMode mode : {net::MergeMode::OneTransaction, net::MergeMode::RowByRow}) {
        SCOPED_TRACE(mode == net::MergeMode::OneTransaction ? "one transaction" : "row by row");
        ClientMachine machine("http://127.0.0.1:1");
        machine.login.loggedIn = true;
        machine.login.userId = L"alice";
        machine.login.companyId = L"acme";
        // A commit per row need not wait for the disk here.
        sqlw::SQLiteStatement pragma(&machine.db);
        // With synchronous off, SQLite does not wait for the disk at each commit.
        pragma.Prepare("PRAGMA synchronous = OFF");
        pragma.Run();
        pragma.Finalize();
        ASSERT_NE(machine.AddLocalCategory(L"local"), nullptr);
        // The expected rows start from what the file holds before the merge, here the "local"
        // category.
        const std::vector<CategoryRow> expected = ExpectedRows(StoredCategoryRows(machine.db), list);

        ASSERT_EQ(net::MergeList(machine.repository, nullptr, kPrivateType, reply, mode), 1);
        EXPECT_EQ(StoredCategoryRows(machine.db), expected);
        // The tree finds each name as a fresh load of the file does: the first category of that name.
        const auto firstOfEachName = [&] {
            std::vector<int> ids;
            for (const CategoryRow& row : expected) {
                const FaqInfo* found = machine.repository.FindCategoryByName(FromUtf8(row.name), kPrivateType);
                ids.push_back(found ? found->id : 0);
            }
            return ids;
        };
        const std::vector<int> merged = firstOfEachName();
        machine.repository.LoadKnowledgeBase();
        EXPECT_EQ(merged, firstOfEachName());
        // Two rows are named "c7", and the one with server id 1001 was added first, so it is the
        // one found.
        EXPECT_EQ(machine.repository.FindCategoryByName(L"c7", kPrivateType)->serverId, 1001);
        // "c1" is gone: 1001 was renamed and 5001 deleted.
        EXPECT_EQ(machine.repository.FindCategoryByName(L"c1", kPrivateType), nullptr);
    }
}

}  // namespace
}  // namespace nettest
