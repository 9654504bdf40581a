// links: qv_text
// Throughput of the pinyin conversion on customer-service replies in GBK.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "text/Pinyin.h"

namespace {

// The replies are UTF-8 literals mixing hanzi with digits and Latin letters; GbkReplies converts
// each before any timing starts.
const char* const kReplies[] = {
    "亲，您好！欢迎光临本店，请问有什么可以帮您的吗？",
    "您拍下后我们会在48小时内发货，默认发中通快递，偏远地区请联系客服补运费。",
    "非常抱歉给您带来不便，我们已经为您申请退款，款项会在1-3个工作日内原路退回。",
    "这款产品支持7天无理由退换货，请保持商品包装完好，并在退货单上注明订单号。",
    "亲，尺码建议参考详情页的尺码表，身高170cm体重60kg一般选L码就可以了。",
    "您的订单已经发出，快递单号是YT1234567890，可以在物流信息里查看最新进度。",
    "感谢您的耐心等待，问题已经反馈给技术部门，处理结果我们会第一时间通知您。",
    "会员积分可以在下单时抵扣现金，100积分抵1元，每单最多抵扣订单金额的百分之二十。",
    "Hello, this item is in stock. 如需发票请在备注里写明抬头和税号，谢谢！",
    "好的，已为您修改收货地址为：上海市浦东新区张江路88号，请核对是否正确。",
};

std::string ToGbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no GBK converter");
    // GBK never needs more bytes per character than UTF-8 (hanzi take two instead of three, ASCII
    // one), so twice the input size is ample.
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    // One call converts the whole reply; a character GBK lacks makes it return -1, and the reply
    // is rejected rather than kept half converted.
    const size_t result = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1)) throw std::runtime_error("reply not convertible to GBK");
    // outLeft is the space left untouched: a 60-byte reply gets 120 bytes, and if 45 are written,
    // 75 remain and the string is cut to 45.
    out.resize(out.size() - outLeft);
    return out;
}

std::vector<std::string> GbkReplies() {
    std::vector<std::string> replies;
    for (const char* reply : kReplies) replies.push_back(ToGbk(reply));
    return replies;
}

// One call per reply, as the repository makes when it writes an answer.
void BM_GetPinyinPerReply(benchmark::State& state) {
    // Converted once, outside the timed loop, so only GetPinyin is measured.
    const std::vector<std::string> replies = GbkReplies();
    std::size_t bytes = 0;
    for (const std::string& reply : replies) bytes += reply.size();
    std::string initials;
    for (auto _ : state) {
        for (const std::string& reply : replies) {
            benchmark::DoNotOptimize(GetPinyin(reply, initials));
        }
    }
    // Throughput counts the GBK input bytes of all replies per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_GetPinyinPerReply);

// One long text made of many replies: the walk itself without per-call overhead.
void BM_GetPinyinLongText(benchmark::State& state) {
    std::string text;
    // Whole rounds of the ten replies are appended until the text reaches 64 KiB, so it ends at
    // most one round past that size.
    while (text.size() < 64 * 1024) {
        for (const std::string& reply : GbkReplies()) text += reply;
    }
    std::string initials;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetPinyin(text, initials));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GetPinyinLongText);

}  // namespace
