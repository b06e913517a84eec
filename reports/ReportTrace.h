#pragma once
// Trace lines of the reports on stderr when TESSAVO_TRACE is set. Callers
// never pass personal data (customer names, subjects, file names made from
// them) or the shop's access key.
#include <string_view>

namespace tessavo::reports {

void Trace(std::string_view line);

}  // namespace tessavo::reports
