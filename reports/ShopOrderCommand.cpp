#include "reports/ShopOrderCommand.h"

#include <QDesktopServices>

#include "reports/ReportTrace.h"

namespace tessavo::reports {

ShopOrderCommand::ShopOrderCommand(ShopSettings settings, ShopMemory& memory)
    : settings_(std::move(settings)), memory_(memory) {}

ShopOrderCommand::~ShopOrderCommand() {
    if (!running_) return;
    cancelled_ = true;
    if (http_) http_->HTTP.cancel();
    // The outcome on its way is dropped; what the worker recorded stays.
    worker_.Cancel();
    worker_.Join();
    if (workerMemory_) memory_.MergeFrom(*workerMemory_);
}

QString ShopOrderCommand::NotReadyReason() const {
    if (settings_.shopAddress.empty())
        return QStringLiteral("No online shop is set up: its address is missing from the settings ([Shop] Address).");
    if (settings_.relationAddress.empty())
        return QStringLiteral(
            "The online shop's relation service is not set up: its address is missing from the settings "
            "([Shop] RelationAddress).");
    return {};
}

bool ShopOrderCommand::Start(std::vector<ShopElement> elements, ProgressFn progress, DoneFn done) {
    ShopOrderOutcome refused;
    if (running_) {
        refused.message = QStringLiteral("An order is being sent already.");
    } else {
        refused.message = NotReadyReason();
    }
    if (!refused.message.isEmpty()) {
        if (done) done(refused);
        return false;
    }
    http_ = std::make_unique<TDataModuleHTTP>(ShopAccessFor(settings_));
    ConfigureShopHttp(*http_, settings_);
    cancelled_ = false;
    // A cancel that falls between two requests is caught at the next tick.
    http_->HTTP.setTickCallback([this] {
        if (cancelled_) http_->HTTP.cancel();
    });
    workerMemory_ = std::make_unique<ShopMemory>(memory_);
    done_ = std::move(done);
    running_ = true;
    Trace("shop order started");
    worker_.Start(
        [this, elements = std::move(elements), progress = std::move(progress)] {
            // The worker touches nothing of the command once this returns.
            ShopExport exporter(settings_, *http_);
            exporter.SetCancelFlag(&cancelled_);
            return exporter.onBuyClick(elements, *workerMemory_, [this, progress](const ShopProgress& p) {
                if (progress) worker_.Post([progress, p] { progress(p); });
            });
        },
        [this](ShopOrderOutcome outcome) { Finish(outcome); });
    return true;
}

void ShopOrderCommand::Cancel() {
    if (!running_) return;
    cancelled_ = true;
    if (http_) http_->HTTP.cancel();
}

void ShopOrderCommand::Finish(const ShopOrderOutcome& outcome) {
    if (workerMemory_) memory_.MergeFrom(*workerMemory_);
    workerMemory_.reset();
    http_.reset();
    running_ = false;
    Trace(outcome.ok ? "shop order sent" : "shop order stopped");
    ShopOrderOutcome result = outcome;
    if (result.ok && !QDesktopServices::openUrl(result.cartPage)) {
        result.ok = false;
        result.message = QStringLiteral("The cart was made, but the browser could not open its page: %1")
                             .arg(result.cartPage.toString());
    }
    auto done = std::move(done_);
    if (done) done(result);
}

}  // namespace tessavo::reports
