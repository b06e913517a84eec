// The cost report page fed hostile catalogue and project texts (names,
// groups, manufacturers, kinds, the screenshot's file name, the date): every
// text is escaped, so the page's markup is the same as for plain texts that
// group and sort alike; no text opens a tag or an attribute of its own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "platform/codepage/NoCase.h"
#include "reports/ReportHtml.h"
#include "reports/ReportModel.h"

namespace {

using tessavo::reports::ReportBuilder;

// The texts of the input, cut at NUL bytes (at most 16, each at most 256 bytes).
std::vector<std::string> Texts(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < size && texts.size() <= 16; ++i) {
        if (data[i] == 0)
            texts.emplace_back();
        else if (texts.back().size() < 256)
            texts.back() += static_cast<char>(data[i]);
    }
    while (texts.size() < 16) texts.emplace_back();
    return texts;
}

// Two lower-case letters for each byte of the text folded as the report
// compares it: texts equal without regard to case stay equal, and keep their order.
std::string Plain(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        const unsigned char f = tessavo::platform::FoldCp1250(c);
        out += static_cast<char>('a' + (f >> 4));
        out += static_cast<char>('a' + (f & 15));
    }
    return out;
}

std::string Page(const std::vector<std::string>& t, const std::uint8_t* data, std::size_t size) {
    ReportBuilder b;
    const double price = size > 0 ? data[0] * 1.5 - 20.0 : 0.0;
    b.AddElement(t[0], t[1], price, nullptr);
    b.AddElement(t[2], t[3], std::nullopt, nullptr);
    b.AddElement(t[0], t[4], 0.0, nullptr);
    b.AddTile(t[5], t[6], price, (size > 1 && (data[1] & 1)), 3.0, 2.25, t[7], nullptr);
    b.AddTile(t[8], t[9], 12.0, false, 0.0, 1.0, t[7], nullptr);
    b.AddTexture(t[10], t[11], 4.5);
    b.AddTexture(t[12], t[11], 0.0);
    return tessavo::reports::BuildReportHtml(b.Finish(), t[13],
                                             QString::fromLatin1(t[14].data(), static_cast<qsizetype>(t[14].size())));
}

std::size_t Count(const std::string& s, char c) {
    std::size_t n = 0;
    for (char x : s) n += x == c ? 1 : 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> hostile = Texts(data, size);
    std::vector<std::string> plain;
    for (const std::string& t : hostile) plain.push_back(Plain(t));
    const std::string page = Page(hostile, data, size);
    const std::string reference = Page(plain, data, size);
    for (char c : {'<', '>', '"', '\''})
        if (Count(page, c) != Count(reference, c)) __builtin_trap();
    return 0;
}
