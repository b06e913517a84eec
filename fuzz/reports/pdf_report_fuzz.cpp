// The PDF report of snapshots fed hostile texts: project titles, footers,
// group and tile names as they come from a project and the tile catalogue.
// Input: up to three pages, separated by 0x1E; in a page, texts separated by
// 0x1F: the title, the footer, then group and tile names (a text starting
// with '#' opens a group). No pictures: they are the library's own reading.
//
// The write must succeed; the file must be a PDF whose cross-reference table
// points at its objects, with as many pages as reported; in its (inflated)
// page contents every string must be closed, and every text drawn must be
// a piece of a text given (or the page label), escaped, and start on the
// page (a long title or footer is cut to its place).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz/support/fuzz_files.h"
#include "platform/codepage/CodePage.h"
#include "reports/pdf/PdfDocCreator.h"

namespace {

constexpr float kPageWidth = 841.89f;
constexpr float kPageHeight = 595.276f;

std::vector<std::string> Split(const std::string& s, char by)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(by, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

std::string Inflate(const std::string& in)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        __builtin_trap();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::string out;
    char buffer[16384];
    int status;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            __builtin_trap();  // the writer's own stream must inflate
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (status != Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

// Whether the text drawn is a piece of something given (cut to its place
// with "..." at the end, perhaps).
bool Given(std::string drawn, const std::vector<std::string>& texts)
{
    if (drawn.rfind("Page ", 0) == 0)
        return true;
    if (drawn.size() >= 3 && drawn.compare(drawn.size() - 3, 3, "...") == 0)
        drawn.resize(drawn.size() - 3);
    for (const std::string& t : texts)
        if (t.find(drawn) != std::string::npos)
            return true;
    return false;
}

// The page contents: strings closed, texts given and on the page.
void CheckContent(const std::string& c, const std::vector<std::string>& texts)
{
    std::vector<double> numbers;
    double lineX = 0, lineY = 0;
    std::string last;
    bool haveString = false;
    std::size_t i = 0;
    while (i < c.size()) {
        const char ch = c[i];
        if (ch == '(') {
            std::string s;
            int depth = 1;
            ++i;
            while (depth > 0) {
                if (i >= c.size())
                    __builtin_trap();  // a string left open
                char d = c[i++];
                if (d == '\\') {
                    if (i >= c.size())
                        __builtin_trap();
                    const char e = c[i++];
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        for (int k = 0; k < 2 && i < c.size() && c[i] >= '0' && c[i] <= '7'; ++k)
                            v = v * 8 + (c[i++] - '0');
                        s += static_cast<char>(v);
                    } else {
                        static const char* from = "nrtbf()\\";
                        static const char* to = "\n\r\t\b\f()\\";
                        const char* at = std::strchr(from, e);
                        s += at ? to[at - from] : e;
                    }
                    continue;
                }
                if (d == ')') {
                    depth = 0;
                    continue;
                }
                // The writer escapes every parenthesis in a text, balanced or not.
                if (d == '(')
                    __builtin_trap();
                s += d;
            }
            last = s;
            haveString = true;
            numbers.clear();
            continue;
        }
        if (ch == ')' || ch == '<' || ch == '[')
            __builtin_trap();  // a stray close, or a form the writer does not use for text
        if (std::isspace(static_cast<unsigned char>(ch))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < c.size() && !std::isspace(static_cast<unsigned char>(c[j])) && c[j] != '(')
            ++j;
        const std::string word = c.substr(i, j - i);
        i = j;
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end && *end == '\0' && !word.empty()) {
            numbers.push_back(v);
            continue;
        }
        if (word == "BT") {
            lineX = lineY = 0;
        } else if (word == "Td" && numbers.size() >= 2) {
            lineX += numbers[numbers.size() - 2];
            lineY += numbers[numbers.size() - 1];
        } else if (word == "Tm" && numbers.size() >= 6) {
            lineX = numbers[numbers.size() - 2];
            lineY = numbers[numbers.size() - 1];
        } else if (word == "Tj" || word == "'") {
            if (!haveString || !Given(last, texts))
                __builtin_trap();
            if (!last.empty() && (lineX < 0 || lineX > kPageWidth || lineY < 0 || lineY > kPageHeight))
                __builtin_trap();
        }
        if (word != "Tj")
            haveString = false;
        numbers.clear();
    }
}

void CheckPdf(const std::string& pdf, int sheets, const std::vector<std::string>& texts)
{
    if (pdf.rfind("%PDF-1.", 0) != 0 || pdf.find("%%EOF", pdf.size() > 16 ? pdf.size() - 16 : 0) == std::string::npos)
        __builtin_trap();
    // The cross-reference table, and each object where it says.
    const std::size_t startxref = pdf.rfind("startxref");
    if (startxref == std::string::npos)
        __builtin_trap();
    const long xref = std::strtol(pdf.c_str() + startxref + 9, nullptr, 10);
    if (xref <= 0 || static_cast<std::size_t>(xref) >= pdf.size() || pdf.compare(static_cast<std::size_t>(xref), 4, "xref") != 0)
        __builtin_trap();
    const char* p = pdf.c_str() + xref + 4;
    char* end = nullptr;
    const long first = std::strtol(p, &end, 10);
    const long count = std::strtol(end, &end, 10);
    if (first != 0 || count <= 1 || count > 100000)
        __builtin_trap();
    while (*end == '\r' || *end == '\n' || *end == ' ')
        ++end;
    std::vector<long> offsets(static_cast<std::size_t>(count), -1);
    for (long n = 0; n < count; ++n) {
        const char* entry = end + 20 * n;
        if (entry + 20 > pdf.c_str() + pdf.size())
            __builtin_trap();
        if (entry[17] != 'n')
            continue;
        const long at = std::strtol(entry, nullptr, 10);
        const std::string head = std::to_string(n) + " 0 obj";
        if (at <= 0 || static_cast<std::size_t>(at) >= pdf.size() || pdf.compare(static_cast<std::size_t>(at), head.size(), head) != 0)
            __builtin_trap();
        offsets[static_cast<std::size_t>(n)] = at + static_cast<long>(head.size());
    }
    // Pages as reported.
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    if (pages != sheets)
        __builtin_trap();
    // Every stream, by its length; page contents are the ones without
    // /Subtype, one a page.
    int contents = 0;
    for (std::size_t at = pdf.find("stream\r\n"); at != std::string::npos; at = pdf.find("stream\r\n", at + 1)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0)
            continue;
        const std::size_t dict = pdf.rfind("<<", at);
        const std::size_t length = pdf.find("/Length ", dict);
        if (dict == std::string::npos || length == std::string::npos || length > at)
            __builtin_trap();
        long n = std::strtol(pdf.c_str() + length + 8, &end, 10);
        if (std::strncmp(end, " 0 R", 4) == 0) {
            // The length is an object of its own.
            if (n <= 0 || n >= count || offsets[static_cast<std::size_t>(n)] < 0)
                __builtin_trap();
            n = std::strtol(pdf.c_str() + offsets[static_cast<std::size_t>(n)], nullptr, 10);
        }
        const std::size_t data = at + 8;
        if (n < 0 || data + static_cast<std::size_t>(n) > pdf.size())
            __builtin_trap();
        std::size_t after = data + static_cast<std::size_t>(n);
        while (after < pdf.size() && (pdf[after] == '\r' || pdf[after] == '\n'))
            ++after;
        if (pdf.compare(after, 9, "endstream") != 0)
            __builtin_trap();  // the length does not reach the stream's end
        const std::string header = pdf.substr(dict, at - dict);
        if (header.find("/Subtype") != std::string::npos || header.find("/Length1") != std::string::npos)
            continue;
        std::string content = pdf.substr(data, static_cast<std::size_t>(n));
        if (header.find("/FlateDecode") != std::string::npos)
            content = Inflate(content);
        CheckContent(content, texts);
        ++contents;
        at = data + static_cast<std::size_t>(n);
    }
    if (contents != sheets)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    PdfDocCreator doc;
    std::vector<std::string> texts;
    const std::vector<std::string> pages = Split(input, '\x1e');
    for (std::size_t i = 0; i < pages.size() && i < 3; ++i) {
        auto page = std::make_unique<PdfPage>();
        page->PageIndex = static_cast<std::uint32_t>(i);
        const std::vector<std::string> parts = Split(pages[i], '\x1f');
        QString group = QStringLiteral("Tiles");
        texts.push_back("Tiles");
        for (std::size_t k = 0; k < parts.size() && k < 60; ++k) {
            const QString text = QString::fromUtf8(parts[k]);
            texts.push_back(tessavo::QStringToCp1250(text));
            if (k == 0)
                page->Title = text;
            else if (k == 1)
                page->Footer = text;
            else if (text.startsWith(QLatin1Char('#'))) {
                group = text.mid(1);
                texts.push_back(tessavo::QStringToCp1250(group));
            }
            else {
                auto info = std::make_unique<TileInfo>();
                info->Text = text;
                page->AddTileInfo(group, std::move(info));
            }
        }
        doc.AddPage(std::move(page));
    }
    // Texts end at their first zero byte on their way to the library.
    for (std::string& t : texts)
        t = t.substr(0, t.find('\0'));

    const std::filesystem::path file = tessavo::fuzz::Folder() / "report.pdf";
    const PdfWriteResult result = doc.WritePdf(file, false);
    if (!result.ok || !result.error.isEmpty() || result.sheetCount < static_cast<int>(doc.Pages.size()))
        __builtin_trap();
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CheckPdf(pdf, result.sheetCount, texts);
    return 0;
}
