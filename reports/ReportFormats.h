#pragma once
// The number texts of the cost report.
//
// Money: the picture "### ##0.00 ": two decimals, a blank between the
// thousands and the hundreds (larger numbers keep the rest of their digits in
// front), one blank before a number below 1000 and one blank after every
// number: 1234.5 -> "1 234.50 ", 12.5 -> " 12.50 ", 0 -> " 0.00 ".
// Quantities: the picture "#.##": at most two decimals, no trailing zeros, no
// leading zero, no point for a whole number and the empty text for 0:
// 12 -> "12", 0.25 -> ".25", 0 -> "".
// Both round half away from zero on the exact value of the double and use a
// point as the decimal separator, whatever the user's locale says.
#include <string>

namespace tessavo::reports {

std::string FormatMoney(double value);
std::string FormatQuantity(double value);

}  // namespace tessavo::reports
