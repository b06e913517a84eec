#include "reports/ReportResources.h"

#include <QtGlobal>

#include <mutex>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void InitReportsQrc() { Q_INIT_RESOURCE(reports); }

namespace tessavo::reports {

void InitReportResources() {
    static std::once_flag once;
    std::call_once(once, [] { InitReportsQrc(); });
}

}  // namespace tessavo::reports
