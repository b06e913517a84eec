#pragma once
// Value conversions shared by the dataset and its data packet reader and
// writer. Not for use outside platform/dataset.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dataset/Dataset.h"

namespace tessavo::platform::detail {

// Strict parses of a whole text (no blanks, no "+"): nullopt on anything else.
std::optional<std::int32_t> ParseInt32(std::string_view text);
// Finite numbers only, "." as the decimal point, exponents allowed.
std::optional<double> ParseDouble(std::string_view text);

// Shortest text that reads back to the same double.
std::string FormatDouble(double v);

// Currency keeps four decimal places and the range of a 64-bit count of
// ten-thousandths; nullopt outside it.
std::optional<double> ToCurrency(double v);

// Converts value to a field of this type and size (size 0: no length check).
// Throws DatasetError (Conversion, StringTooLong) naming dataset.field.
FieldValue Convert(const FieldValue& value, FieldType type, int size, std::string_view dataset,
                   std::string_view field);

// A valid field name: [A-Za-z_][A-Za-z0-9_.-]*, at most 128 bytes.
bool IsValidFieldName(std::string_view name);

}  // namespace tessavo::platform::detail
