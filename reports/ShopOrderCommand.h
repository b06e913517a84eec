#pragma once
// The order button's command, without the window: it sends the order on a
// worker thread, reports progress and the outcome on the thread that started
// it (the GUI thread), takes over the relations the worker recorded, and
// opens the cart page in the browser.
//
//     ShopOrderCommand order(ReadShopSettings(), memory);
//     order.Start(elements, onProgress, onDone);   // false: not started (no shop, or busy)
//
// The worker never waits for the GUI thread; Cancel() ends the running
// request at once. Destroying the command cancels and waits for the worker,
// and still keeps whatever it recorded.
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/thread/Worker.h"

#include "reports/ShopExport.h"
#include "reports/ShopRelations.h"
#include "reports/ShopSettings.h"
#include "reports/ShopXml.h"

namespace tessavo::reports {

class ShopOrderCommand {
public:
    using ProgressFn = std::function<void(const ShopProgress&)>;
    using DoneFn = std::function<void(const ShopOrderOutcome&)>;

    // `memory` lives for the whole run (the document's relations); it is read
    // and written on this thread only.
    ShopOrderCommand(ShopSettings settings, ShopMemory& memory);
    ~ShopOrderCommand();
    ShopOrderCommand(const ShopOrderCommand&) = delete;
    ShopOrderCommand& operator=(const ShopOrderCommand&) = delete;

    // Why an order cannot start with these settings; empty when it can.
    QString NotReadyReason() const;

    // Starts the order of `elements` (the current element list, null entries
    // left out). False, with `done` called at once with the reason, when
    // there is no shop configured or an order is running already. On success
    // the cart page is opened (QDesktopServices) before `done` is called.
    bool Start(std::vector<ShopElement> elements, ProgressFn progress, DoneFn done);
    void Cancel();
    bool Running() const { return running_; }

private:
    void Finish(const ShopOrderOutcome& outcome);

    ShopSettings settings_;
    ShopMemory& memory_;
    std::unique_ptr<TDataModuleHTTP> http_;
    std::unique_ptr<ShopMemory> workerMemory_;
    bool running_ = false;
    std::atomic<bool> cancelled_{false};
    DoneFn done_;
    tessavo::platform::Worker worker_;  // last: it ends before what it uses goes
};

}  // namespace tessavo::reports
