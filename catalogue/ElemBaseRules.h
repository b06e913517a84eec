#pragma once
// The value rules of the element database readers, shared by the tag-format
// and the dataset form (and checked one by one in the tests).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessavo::elements {

// The values of one element row that both readers pass through the same rules.
struct ElementRowValues {
    float SizeX = 0.0f;
    float SizeY = 0.0f;
    float SizeZ = 0.0f;
    float InsertionHeight = 0.0f;
    std::string SizeText;     // WYMIARY, or ROZMIAR in a dataset
    std::string Description;  // OPIS
    std::string ModelName;
    std::string PreviewName;
};

// An integer cell: blanks around it and a sign allowed; anything else (and
// an empty cell) gives fallback.
int32_t ReadIntOr(std::string_view text, int32_t fallback);
// A float cell with "." or "," as the decimal separator; 0 when it does not read.
float ReadFloatOr0(std::string_view text);
// A tag-format price: trimmed, cut at the first space, read as a float (0 when not a number).
float ReadTagPrice(std::string_view text);
// Order kind from the ORDER column (-1 -> 2, 0 -> 0, 1 -> 1, 2 -> 3, else 0)
// and from the TYP_ID field (1 -> 2, 2 -> 0, 3 -> 1, 4 -> 3, 6 -> 4, else 0).
int32_t OrderKindFromOrder(int32_t order);
int32_t OrderKindFromTypeId(int32_t typeId);
// TYP_ID of the records whose layer-material pairs are the floor's and the walls' layer links.
inline constexpr int32_t kLayerLinkTypeId = 5;
// A colour text read as an integer in the notation of its prefix (0x/0X
// hexadecimal, a leading 0 octal, else decimal), after leading white space,
// with an optional sign; no digits give 0; out-of-range values saturate.
int32_t ReadRgbHex(std::string_view text);
// The size text and the description joined by ", " when both are not blank;
// either alone as it stands; "" when both are blank.
std::string JoinDescription(const std::string& sizeText, const std::string& description);
// Below-floor rule: a negative height becomes 0 with the flag set.
void ApplyBelowFloor(float& height, uint8_t& belowFloor);
// The translation text number of the category a texture name falls in when
// the catalogue gives none: 45 tiles, 46 wall colours, 47 other.
int CategoryTextFor(std::string_view name);
// The category text itself, from the translation table (single-byte).
std::string CategoryFor(std::string_view name);
// Items each followed by ";" (text after the last ";" is not an item).
std::vector<std::string> SplitTerminated(std::string_view text);
// Items separated by ";" with the last one counting too (as if a ";" were appended).
std::vector<std::string> SplitSeparated(std::string_view text);
// The items in their first order, each once.
std::vector<std::string> Distinct(const std::vector<std::string>& items);
std::string Trim(std::string_view text);
// Every "_" replaced by " ".
std::string UnderscoresToSpaces(std::string text);

}  // namespace tessavo::elements
