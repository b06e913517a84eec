#pragma once
// The schemes the program fetches from or opens in a browser: http and
// https, in any ASCII case. Every address from settings, data, a link or the
// command line is held to this before it is used.
#include <string_view>

#include "platform/codepage/NoCase.h"

namespace tessavo::platform {

inline bool IsWebScheme(std::string_view scheme) {
    return EqualsAsciiNoCase(scheme, "http") || EqualsAsciiNoCase(scheme, "https");
}

}  // namespace tessavo::platform
