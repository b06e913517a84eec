#pragma once
// The mesh names that decide how the view treats an object. Some tests ignore
// case (ASCII letters), some compare exactly, as each pass says.

#include <string>
#include <string_view>

namespace view3d {

inline constexpr std::string_view kWallName = "SCIANA";
inline constexpr std::string_view kFloorName = "PODLOGA";
inline constexpr std::string_view kCeilingName = "SUFIT";

inline bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

inline bool StartsWith(const std::string& s, std::string_view prefix)
{
    return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

}  // namespace view3d
