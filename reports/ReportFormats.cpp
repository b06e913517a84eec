/*
 * Turns doubles into the money and quantity texts by working on decimal digits. Round splits a
 * value into sign, integer digits and a fixed number of fraction digits; FormatMoney and
 * FormatQuantity only arrange those strings, so both follow one rounding rule.
 */
#include "reports/ReportFormats.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tessavo::reports {

namespace {

struct Decimal {
    bool negative = false;
    std::string integer;   // at least one digit
    std::string fraction;  // exactly `places` digits
};

// The value rounded to `places` decimals, half away from zero. The digits
// come from the exact binary value, so 2.675 (really 2.67499...) gives 2.67.
Decimal Round(double value, int places) {
    Decimal d;
    if (!std::isfinite(value)) value = 0.0;
    d.negative = std::signbit(value);
    value = std::fabs(value);
    // Every double has at most 1074 fractional digits and 309 integer ones.
    static thread_local char buffer[1500];
    // 1080 decimals are more than a double can need, so to_chars writes the exact value and does
    // no rounding of its own. 309 digits, the point and 1080 more fit into the buffer.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1080);
    std::string_view text(buffer, static_cast<std::size_t>(r.ptr - buffer));
    const auto point = text.find('.');
    std::string digits(text.substr(0, point));
    std::string_view frac = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const std::size_t intCount = digits.size();
    digits.append(frac.substr(0, static_cast<std::size_t>(places)));
    digits.append(static_cast<std::size_t>(places) - (digits.size() - intCount), '0');
    // With exact digits the first dropped one decides alone: 0.125 has a '5' there and becomes
    // 0.13.
    const bool roundUp = frac.size() > static_cast<std::size_t>(places) && frac[places] >= '5';
    if (roundUp) {
        // Integer and fraction carry as one string: 9.996 holds "999", which turns to "000" and
        // gets a '1' in front, so the split below gives "10" and "00".
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    const std::size_t split = digits.size() - static_cast<std::size_t>(places);
    d.integer = digits.substr(0, split);
    d.fraction = digits.substr(split);
    // Drop leading zeros but keep one digit.
    const auto firstNonZero = d.integer.find_first_not_of('0');
    d.integer = firstNonZero == std::string::npos ? "0" : d.integer.substr(firstNonZero);
    // A value such as -0.001 is zero after rounding and loses its sign, so "-0.00" is never shown.
    if (d.integer == "0" && d.fraction.find_first_not_of('0') == std::string::npos) d.negative = false;
    return d;
}

}  // namespace

std::string FormatMoney(double value) {
    const Decimal d = Round(value, 2);
    std::string out;
    const std::string sign = d.negative ? "-" : "";
    if (d.integer.size() > 3) {
        // The sign takes the place of the leading blank: -1234.5 gives "-1 234.50 ", while -12.5
        // gives " -12.50 ".
        out = sign + d.integer.substr(0, d.integer.size() - 3) + " " + d.integer.substr(d.integer.size() - 3);
    } else {
        out = " " + sign + d.integer;
    }
    return out + "." + d.fraction + " ";
}

std::string FormatQuantity(double value) {
    Decimal d = Round(value, 2);
    while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
    std::string out = d.negative ? "-" : "";
    if (d.integer != "0") out += d.integer;
    if (!d.fraction.empty()) out += "." + d.fraction;
    return out == "-" ? std::string() : out;
}

}  // namespace tessavo::reports
