// Generated knowledge bases for the benchmarks, made once and cached beside the programs.
#include "support/KnowledgeBases.h"

#include "platform/FileSystem.h"
#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
#include "store/Schema.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvbench {

namespace {

namespace fs = std::filesystem;

// Bump when the generator changes, so that cached files are made again.
constexpr int kGeneratorVersion = 1;

// Pieces of customer-service replies; a reply strings several together.
const wchar_t* const kPhrases[] = {
    L"亲，您好！",
    L"欢迎光临本店，",
    L"请问有什么可以帮您的吗？",
    L"您拍下后我们会在48小时内发货，",
    L"默认发中通快递，",
    L"偏远地区请联系客服补运费。",
    L"非常抱歉给您带来不便，",
    L"我们已经为您申请退款，",
    L"款项会在1-3个工作日内原路退回。",
    L"这款产品支持7天无理由退换货，",
    L"请保持商品包装完好，",
    L"并在退货单上注明订单号。",
    L"尺码建议参考详情页的尺码表，",
    L"身高170cm体重60kg一般选L码就可以了。",
    L"您的订单已经发出，",
    L"可以在物流信息里查看最新进度。",
    L"感谢您的耐心等待，",
    L"问题已经反馈给技术部门，",
    L"处理结果我们会第一时间通知您。",
    L"会员积分可以在下单时抵扣现金，",
    L"100积分抵1元。",
    L"如需发票请在备注里写明抬头和税号，",
    L"谢谢！",
    L"好的，已为您修改收货地址，",
    L"请核对是否正确。",
    L"活动期间全场满199减30，",
    L"优惠券在结算页面自动使用。",
    L"这款颜色是实拍，",
    L"可能因显示器不同略有色差。",
    L"质量问题我们承担来回运费，",
    L"人工客服在线时间是早九点到晚十点。",
    L"售后电话已发到您的手机上，",
    L"请您留意短信。",
    L"商品库存充足，",
    L"今天下单明天就能到。",
};

// What customers ask; a question lists two to four of these, separated as agents type them.
const wchar_t* const kTopics[] = {
    L"发货",   L"快递",   L"退款",   L"退货",   L"换货",   L"尺码",   L"发票",   L"优惠券",
    L"积分",   L"地址",   L"色差",   L"质量",   L"运费",   L"库存",   L"客服",   L"售后",
    L"多久到", L"怎么退", L"在吗",   L"价格",   L"包邮",   L"会员",   L"活动",   L"保修",
};
const wchar_t* const kSeparators[] = {L" ", L"，", L";", L","};

std::wstring MakeReply(std::mt19937& random) {
    const size_t phraseCount = sizeof kPhrases / sizeof kPhrases[0];
    std::uniform_int_distribution<size_t> pick(0, phraseCount - 1);
    std::uniform_int_distribution<size_t> length(20, 120);
    const size_t wanted = length(random);
    std::wstring reply;
    while (reply.size() < wanted) {
        reply += kPhrases[pick(random)];
    }
    reply.resize(wanted);
    return reply;
}

std::wstring MakeQuestion(std::mt19937& random) {
    std::uniform_int_distribution<size_t> topic(0, sizeof kTopics / sizeof kTopics[0] - 1);
    std::uniform_int_distribution<size_t> separator(0, sizeof kSeparators / sizeof kSeparators[0] - 1);
    std::uniform_int_distribution<int> parts(2, 4);
    std::wstring question;
    for (int i = parts(random); i > 0; --i) {
        if (!question.empty()) {
            question += kSeparators[separator(random)];
        }
        question += kTopics[topic(random)];
    }
    return question;
}

fs::path CacheDir() {
    // Beside the benchmark program, that is inside the build directory.
    return fs::path(platform::ProgramDirectory()) / "bench-data";
}

// Builds a knowledge base of `answers` answers through the repository, so that the pinyin columns
// are what the program writes.
void Generate(const std::string& path, int answers) {
    std::string error;
    if (!CreateKnowledgeBaseFile(path, error)) {
        throw std::runtime_error(error);
    }
    sqlw::SQLiteDatabase db(path);
    LoginState login;
    login.loggedIn = true;
    login.userId = L"agent";
    login.companyId = L"shop";
    FaqRepository repository(login);
    repository.SetDatabase(&db);
    repository.LoadKnowledgeBase();

    std::mt19937 random(20240601u + static_cast<unsigned>(answers));
    std::uniform_int_distribution<int> percent(0, 99);
    FaqRepository::WriteBatch batch(repository);
    const int categories = std::max(1, answers / 50);
    std::vector<int> categoryIds;
    for (int i = 0; i < categories; ++i) {
        CategoryValues category;
        category.type = i % 4 == 0 ? kPublicType : kPrivateType;
        category.serverId = i + 1;
        category.name = L"分类" + std::to_wstring(i + 1);
        category.updateDate = L"2024-05-01 12:00:00";
        categoryIds.push_back(repository.AddCategory(category)->id);
    }
    for (int i = 0; i < answers; ++i) {
        AnswerValues answer;
        answer.parentId = categoryIds[static_cast<size_t>(i % categories)];
        answer.type = repository.FindCategory(answer.parentId)->type;
        answer.serverId = i + 1;
        answer.showOrder = i / categories + 1;
        answer.important = percent(random) == 0 ? kImportant : 0;
        answer.name = MakeReply(random);
        // Most answers say which question they reply to.
        if (percent(random) < 80) {
            answer.question = MakeQuestion(random);
        }
        answer.updateDate = L"2024-05-01 12:00:00";
        repository.AddAnswer(answer);
    }
    // A skewed use count: most answers rarely sent, a few very often, many ties.
    repository.ExecuteCounting(
        "update T_Faq_Info set sendcount = ((FaqId * 7919) % 100) * ((FaqId * 104729) % 100) / 50");
}

}  // namespace

std::string KnowledgeBase(int answers) {
    const fs::path dir = CacheDir();
    fs::create_directories(dir);
    const fs::path path = dir / ("faq-" + std::to_string(answers) + "-v" + std::to_string(kGeneratorVersion) + ".db");
    if (fs::exists(path)) {
        return path.string();
    }
    // Made under another name first, so that an interrupted run leaves no half-made cache.
    const fs::path partial = path.string() + ".partial." + std::to_string(std::random_device{}());
    Generate(partial.string(), answers);
    fs::rename(partial, path);
    return path.string();
}

std::string ScratchCopy(int answers) {
    const fs::path scratch = CacheDir() / ("scratch-" + std::to_string(answers) + ".db");
    // Removed first: the 32-bit C++ library does not copy over an existing file.
    fs::remove(scratch);
    fs::copy_file(KnowledgeBase(answers), scratch);
    return scratch.string();
}

}  // namespace qvbench
