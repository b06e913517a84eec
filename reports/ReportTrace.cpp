#include "reports/ReportTrace.h"

#include <cstdio>
#include <cstdlib>

namespace tessavo::reports {

void Trace(std::string_view line) {
    if (!std::getenv("TESSAVO_TRACE")) return;
    std::fprintf(stderr, "[reports] %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace tessavo::reports
