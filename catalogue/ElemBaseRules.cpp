/*
 * Turns raw cell and tag text into typed values and holds the small mappings applied to them. The
 * functions keep no state of their own and can be called in any order. The number readers trim
 * through Trim and return a default on bad text instead of reporting an error, so a caller can't
 * tell a bad cell from one holding that default. Text is handled as single bytes, with
 * Windows-1250 codes for the Polish letters.
 */
#include "catalogue/ElemBaseRules.h"

#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "resources/Tlumaczenie.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

namespace tessavo::elements {

namespace {

// Control characters and NUL count as blank too. The parameter is unsigned so that Windows-1250
// letters above 0x7F don't turn negative and get trimmed.
bool isBlank(unsigned char c)
{
    return c <= ' ';
}

}  // namespace

std::string Trim(std::string_view s)
{
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

int32_t ReadIntOr(std::string_view text, int32_t fallback)
{
    std::string t = Trim(text);
    std::string_view v = t;
    // std::from_chars accepts a minus but no plus, so the plus is dropped first.
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty() || v.front() == '+')
        return fallback;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The whole text must be used up: "12cm" gives fallback, as does a number outside int32_t.
    if (ec != std::errc() || ptr != v.data() + v.size())
        return fallback;
    return value;
}

float ReadFloatOr0(std::string_view text)
{
    std::string t = Trim(text);
    if (t.empty())
        return 0.0f;
    // from_chars knows only the point, whatever the locale: "1,5" reads as 1.5, while "1.234,5"
    // becomes "1.234.5" and ends as 0.
    for (char& c : t)
        if (c == ',')
            c = '.';
    std::string_view v = t;
    if (v.front() == '+')
        v.remove_prefix(1);
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // from_chars also reads "inf" and "nan", which the isfinite test turns into 0.
    if (ec != std::errc() || ptr != v.data() + v.size() || !std::isfinite(value))
        return 0.0f;
    return static_cast<float>(value);
}

float ReadTagPrice(std::string_view text)
{
    // Trimmed before the cut, or a leading space would leave nothing: " 12,50 PLN" becomes
    // "12,50", then 12.5.
    std::string t = Trim(text);
    const std::size_t space = t.find(' ');
    if (space != std::string::npos)
        t.resize(space);
    return ReadFloatOr0(t);
}

int32_t OrderKindFromOrder(int32_t order)
{
    switch (order) {
    case -1: return 2;
    case 1: return 1;
    case 2: return 3;
    default: return 0;
    }
}

int32_t OrderKindFromTypeId(int32_t typeId)
{
    // Kind 4 comes only from here; OrderKindFromOrder never returns it.
    switch (typeId) {
    case 1: return 2;
    case 2: return 0;
    case 3: return 1;
    case 4: return 3;
    case 6: return 4;
    default: return 0;
    }
}

int32_t ReadRgbHex(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == '0') {
        // The 0 is not skipped, so a lone "0" still counts as a digit.
        base = 8;
    }
    // Accumulate with saturation, like strtol.
    long long value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        if (digit >= base)
            break;
        any = true;
        // Growth stops above 2^40, so a long digit run can't overflow long long yet stays far
        // outside int32_t for the clamps below.
        if (value <= (1LL << 40))
            value = value * base + digit;
    }
    if (!any)
        return 0;
    if (negative)
        value = -value;
    // "0xFFFFFFFF" therefore gives 2147483647, not -1.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::string JoinDescription(const std::string& sizeText, const std::string& description)
{
    std::string result;
    // Trim only decides blankness; the texts are joined with their own spaces.
    const bool hasDescription = !Trim(description).empty();
    if (!Trim(sizeText).empty()) {
        result += sizeText;
        if (hasDescription)
            result += ", ";
    }
    if (hasDescription)
        result += description;
    return result;
}

void ApplyBelowFloor(float& height, uint8_t& belowFloor)
{
    if (height < 0.0f) {
        height = 0.0f;
        belowFloor = 1;
    } else {
        belowFloor = 0;
    }
}

int CategoryTextFor(std::string_view name)
{
    const std::string upper = tessavo::platform::UpperAscii(name);
    // "PłYTK", "PLYTK", "PŁYTK"; "SCIAN", "ŚCIAN" (Windows-1250 bytes).
    for (const char* tile : {"P\xB3YTK", "PLYTK", "P\xA3YTK"})
        if (upper.find(tile) != std::string::npos)
            return 45;
    // The literal is split because C is a hex digit and would be taken into the \x8C escape.
    for (const char* wall : {"SCIAN", "\x8C" "CIAN"})
        if (upper.find(wall) != std::string::npos)
            return 46;
    return 47;
}

std::string CategoryFor(std::string_view name)
{
    return tessavo::QStringToCp1250(_TLUM.GetText(CategoryTextFor(name)));
}

std::vector<std::string> SplitTerminated(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // Empty items are kept: "a;;b" gives "a" and "", and drops "b".
    for (std::size_t semi = text.find(';'); semi != std::string_view::npos; semi = text.find(';', start)) {
        items.emplace_back(text.substr(start, semi - start));
        start = semi + 1;
    }
    return items;
}

std::vector<std::string> SplitSeparated(std::string_view text)
{
    std::string withEnd(text);
    // "a;b" gives two items, "a;b;" a third, empty one, and empty text one empty item.
    withEnd += ';';
    return SplitTerminated(withEnd);
}

std::vector<std::string> Distinct(const std::vector<std::string>& items)
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    // insert reports true only for a first occurrence, compared byte for byte: b, a, b gives b, a.
    for (const std::string& item : items)
        if (seen.insert(item).second)
            out.push_back(item);
    return out;
}

std::string UnderscoresToSpaces(std::string text)
{
    for (char& c : text)
        if (c == '_')
            c = ' ';
    return text;
}

}  // namespace tessavo::elements
