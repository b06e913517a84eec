#include "reports/ReportTrace.h"

#include "platform/trace/Trace.h"

namespace tessavo::reports {

void Trace(std::string_view line) {
    tessavo::platform::Trace("reports", line);
}

}  // namespace tessavo::reports
