#pragma once
// The mesh names that decide how the view treats an object. Some tests ignore
// case (ASCII letters), some compare exactly, as each pass says.

#include <string>
#include <string_view>

#include "platform/codepage/NoCase.h"  // tests that ignore case: EqualsAsciiNoCase

namespace view3d {

inline constexpr std::string_view kWallName = "SCIANA";
inline constexpr std::string_view kFloorName = "PODLOGA";
inline constexpr std::string_view kCeilingName = "SUFIT";

inline bool StartsWith(const std::string& s, std::string_view prefix)
{
    return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

}  // namespace view3d
