#pragma once
// The order sent to the online shop: every element of the current element
// list that has no relation yet becomes a shop product and gets its relation
// recorded by the relation service; then a cart of all elements is posted and
// its page address made.
//
// The requests are blocking: ShopExport runs on the order worker
// (ShopOrderCommand), never on the GUI thread. Only 2xx answers count as
// success, redirects are not followed, and the access key goes to the shop's
// host only. The first request that fails ends the order; what was made
// before it stays in the memory, so the next order goes on from there without
// making any product twice.
#include <QString>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/DataModuleHTTP.h"
#include "reports/ShopRelations.h"
#include "reports/ShopSettings.h"
#include "reports/ShopXml.h"

namespace tessavo::reports {

// The text shown for an answer that is no success.
QString ResponseCodeText(long status);

struct ShopStep {
    bool ok = false;
    bool cancelled = false;
    QString error;               // what failed, for the user
    std::int32_t productId = -1; // product requests
    QUrl cartPage;               // cart requests
};

struct ShopProgress {
    int done = 0;
    int total = 0;
    QString step;
};

struct ShopOrderOutcome {
    bool ok = false;
    QString message;   // empty on success
    QUrl cartPage;     // the shop's page of the new cart (http or https)
    int productsMade = 0;
    int relationsRecorded = 0;
};

class ShopExport {
public:
    using ProgressFn = std::function<void(const ShopProgress&)>;

    // `http` serves the requests from the calling thread; made with
    // ShopAccessFor and ConfigureShopHttp, it lets the access key go to the
    // shop's and the relation service's origins only.
    ShopExport(const ShopSettings& settings, TDataModuleHTTP& http);

    // A flag that, once set, makes every further request fail as cancelled.
    void SetCancelFlag(const std::atomic<bool>* cancelled) { cancelled_ = cancelled; }

    std::string ProductsUrl() const;
    std::string CartsUrl() const;
    std::string RelationUrl() const;

    // Posts a product (the new product's id) or a cart (the cart page).
    ShopStep SendProjectToShopCart(const std::string& xml, bool isCart);
    // Posts the relation; on success appends it to memory.relations.
    ShopStep PostProjectRelation(std::int32_t elementId, std::int32_t shopId, const std::string& name,
                                 ShopMemory& memory);
    // Products and relations for the elements without a relation.
    ShopStep UploadElementProducts(const std::vector<ShopElement>& elements, ShopMemory& memory,
                                   const ProgressFn& progress = {});
    // The order button's work: the products, then the cart.
    ShopOrderOutcome onBuyClick(const std::vector<ShopElement>& elements, ShopMemory& memory,
                                const ProgressFn& progress = {});

private:
    struct Reply {
        bool ok = false;
        bool cancelled = false;
        std::string body;
        QString error;
    };
    Reply Post(const std::string& url, const tessavo::platform::MultipartForm& form, const QString& what);
    void Report(const QString& step);

    ShopSettings settings_;
    TDataModuleHTTP& http_;
    ProgressFn progress_;
    const std::atomic<bool>* cancelled_ = nullptr;
    int done_ = 0;
    int total_ = 0;
    int productsMade_ = 0;
    int relationsRecorded_ = 0;
};

// An HTTP module for the order: the access key for the shop's and the relation
// service's exact origins only (never downgraded from https to http), no
// redirects, the settings' time-outs.
tessavo::net::ShopAccessSettings ShopAccessFor(const ShopSettings& settings);
void ConfigureShopHttp(TDataModuleHTTP& http, const ShopSettings& settings);

}  // namespace tessavo::reports
