#pragma once
// The text-parameter protocol between the tool dialogs and the tools: names
// and values are single-byte texts, names compared exactly (case included).
// A get of a name the tool does not know answers kNoSuchParameter; a set of
// such a name throws ToolParameterError before anything changes.

#include <optional>
#include <stdexcept>
#include <string>

namespace tessavo::tools {

inline const std::string kNoSuchParameter = "no such parameter";

class ToolParameterError : public std::runtime_error {
public:
    ToolParameterError() : std::runtime_error("not implemented") {}
};

// A decimal whole number (optional sign, digits, blanks around it) that fits
// 32 bits; nothing for any other text, the empty one included.
std::optional<int> ParseWholeNumber(const std::string& text);

// The whole number of text, or fallback when the text is not one.
int WholeNumberOr(const std::string& text, int fallback);

// A value as the dialogs read it back: up to 15 significant digits, no
// decimal part for whole numbers (2600 gives "2600"), '.' as the separator.
std::string FloatToText(double value);

// A value with a fixed number of decimals, '.' as the separator whatever the
// user's locale ("%.0f", "%.1f" of the overlay labels).
std::string FixedText(double value, int decimals);

}  // namespace tessavo::tools
