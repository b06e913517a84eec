#include "reports/ShopExport.h"

#include <algorithm>
#include <sstream>

#include "geometry/GlobalClasses/Base64.h"
#include "platform/codepage/CodePage.h"
#include "platform/http/WebScheme.h"
#include "reports/ReportTrace.h"
#include "resources/Tlumaczenie.h"

namespace tessavo::reports {

using tessavo::platform::HttpError;
using tessavo::platform::MultipartForm;

namespace {

// The texts of the order's messages and progress steps.
constexpr int kServerUnreachableText = 450;
constexpr int kNoAnswerText = 451;
constexpr int kCancelledText = 452;
constexpr int kBadAddressText = 453;
constexpr int kConnectionFailedText = 454;
constexpr int kResponseCodeText = 455;
constexpr int kCartNotAcceptedText = 456;
constexpr int kProductNotAcceptedText = 457;
constexpr int kNoProductIdText = 458;
constexpr int kBadProductIdText = 459;
constexpr int kNoCartIdText = 460;
constexpr int kBadCartIdText = 461;
constexpr int kBadCartPageText = 462;
constexpr int kRelationNotRecordedText = 463;
constexpr int kSendingProductText = 464;
constexpr int kRecordingProductText = 465;
constexpr int kSendingCartText = 466;

QString Name(const std::string& cp1250) { return tessavo::Cp1250ToQString(cp1250); }

QString TransferError(const tessavo::platform::HttpResult& r, const QString& what, long timeoutMs) {
    switch (r.error) {
    case HttpError::ConnectionFailed:
    case HttpError::HostLookupFailed:
        return _TLUM.GetText(kServerUnreachableText).arg(what);
    case HttpError::TimedOut:
        return _TLUM.GetText(kNoAnswerText).arg(what).arg(timeoutMs / 1000.0);
    case HttpError::Aborted:
        return _TLUM.GetText(kCancelledText);
    case HttpError::BadUrl:
        return _TLUM.GetText(kBadAddressText).arg(what);
    default:
        return _TLUM.GetText(kConnectionFailedText).arg(what, QString::fromLatin1(tessavo::platform::HttpErrorName(r.error)));
    }
}

}  // namespace

QString ResponseCodeText(long status) { return _TLUM.GetText(kResponseCodeText).arg(status); }

tessavo::net::ShopAccessSettings ShopAccessFor(const ShopSettings& settings) {
    tessavo::net::ShopAccessSettings access;
    if (!settings.accessKey.empty()) access.accessKey = settings.accessKey;
    access.shopOrigin = tessavo::net::OriginOfUrl(settings.shopAddress);
    access.relationOrigin = tessavo::net::OriginOfUrl(settings.relationAddress);
    return access;
}

void ConfigureShopHttp(TDataModuleHTTP& http, const ShopSettings& settings) {
    auto& o = http.HTTP.options();
    o.followRedirects = false;  // the key would go along
    o.connectTimeoutMs = settings.connectTimeoutMs;
    o.totalTimeoutMs = settings.timeoutMs;
}

ShopExport::ShopExport(const ShopSettings& settings, TDataModuleHTTP& http) : settings_(settings), http_(http) {}

std::string ShopExport::ProductsUrl() const { return settings_.shopAddress + "/webservice/dispatcher.php?url=products"; }
std::string ShopExport::CartsUrl() const { return settings_.shopAddress + "/webservice/dispatcher.php?url=carts"; }
std::string ShopExport::RelationUrl() const { return settings_.relationAddress + "/quornest/?add_relation"; }

void ShopExport::Report(const QString& step) {
    if (progress_) progress_(ShopProgress{done_, total_, step});
}

ShopExport::Reply ShopExport::Post(const std::string& url, const MultipartForm& form, const QString& what) {
    Reply reply;
    if (cancelled_ && cancelled_->load()) {
        reply.cancelled = true;
        reply.error = _TLUM.GetText(kCancelledText);
        return reply;
    }
    std::ostringstream body;
    const auto r = http_.Post(url, form, body);
    if (!r.completed()) {
        Trace(std::string("shop request failed: ") + tessavo::platform::HttpErrorName(r.error));
        reply.cancelled = r.error == HttpError::Aborted;
        reply.error = TransferError(r, what, settings_.timeoutMs);
        return reply;
    }
    if (r.status < 200 || r.status > 299) {
        Trace("shop request answered " + std::to_string(r.status));
        reply.error = QStringLiteral("%1: %2").arg(what, ResponseCodeText(r.status));
        return reply;
    }
    reply.ok = true;
    reply.body = body.str();
    return reply;
}

ShopStep ShopExport::SendProjectToShopCart(const std::string& xml, bool isCart) {
    ShopStep step;
    MultipartForm form;
    form.addField("xml", xml);
    const Reply reply = Post(isCart ? CartsUrl() : ProductsUrl(), form,
                             isCart ? _TLUM.GetText(kCartNotAcceptedText) : _TLUM.GetText(kProductNotAcceptedText));
    if (!reply.ok) {
        step.cancelled = reply.cancelled;
        step.error = reply.error;
        return step;
    }
    if (!isCart) {
        const std::string id = ReadProductIdFromReply(reply.body);
        const auto value = ParseShopId(id);
        if (!value) {
            step.error = id.empty() ? _TLUM.GetText(kNoProductIdText) : _TLUM.GetText(kBadProductIdText);
            return step;
        }
        step.ok = true;
        step.productId = *value;
        return step;
    }
    const std::string id = ReadCartIdFromReply(reply.body);
    if (!ParseShopId(id)) {
        step.error = id.empty() ? _TLUM.GetText(kNoCartIdText) : _TLUM.GetText(kBadCartIdText);
        return step;
    }
    step.cartPage = QUrl(QString::fromStdString(settings_.shopAddress + "/cart.php?load=" + Base64EncodeString(id)),
                         QUrl::StrictMode);
    if (!step.cartPage.isValid() ||
        !tessavo::platform::IsWebScheme(step.cartPage.scheme().toStdString())) {
        step.cartPage.clear();
        step.error = _TLUM.GetText(kBadCartPageText);
        return step;
    }
    step.ok = true;
    return step;
}

ShopStep ShopExport::PostProjectRelation(std::int32_t elementId, std::int32_t shopId, const std::string& name,
                                         ShopMemory& memory) {
    ShopStep step;
    MultipartForm form;
    form.addField("my_id", std::to_string(elementId));
    form.addField("shop_id", std::to_string(shopId));
    form.addField("project_name", tessavo::Cp1250ToUtf8(name));
    const Reply reply = Post(RelationUrl(), form,
                             _TLUM.GetText(kRelationNotRecordedText).arg(Name(name)));
    if (!reply.ok) {
        step.cancelled = reply.cancelled;
        step.error = reply.error;
        return step;
    }
    memory.relations.push_back(Relation{elementId, shopId, name});
    memory.productsWithoutRelation.erase(elementId);
    step.ok = true;
    step.productId = shopId;
    return step;
}

ShopStep ShopExport::UploadElementProducts(const std::vector<ShopElement>& elements, ShopMemory& memory,
                                           const ProgressFn& progress) {
    progress_ = progress;
    // Two steps (product, relation) for each element still to send, one for the cart.
    std::vector<std::int32_t> pending;
    for (const auto& e : elements)
        if (!HasRelationForElement(memory.relations, e.elementId) &&
            std::find(pending.begin(), pending.end(), e.elementId) == pending.end())
            pending.push_back(e.elementId);
    done_ = 0;
    total_ = static_cast<int>(pending.size()) * 2 + 1;

    for (const auto& e : elements) {
        if (HasRelationForElement(memory.relations, e.elementId)) continue;
        std::int32_t shopId = -1;
        const auto made = memory.productsWithoutRelation.find(e.elementId);
        if (made != memory.productsWithoutRelation.end()) {
            shopId = made->second;  // made before; only its relation is missing
        } else {
            Report(_TLUM.GetText(kSendingProductText).arg(Name(e.name)));
            ShopStep product = SendProjectToShopCart(BuildProductXml(e.name, e.price), false);
            if (!product.ok) {
                if (!product.cancelled) product.error = QStringLiteral("\"%1\": %2").arg(Name(e.name), product.error);
                return product;
            }
            shopId = product.productId;
            memory.productsWithoutRelation[e.elementId] = shopId;
            ++productsMade_;
        }
        ++done_;
        Report(_TLUM.GetText(kRecordingProductText).arg(Name(e.name)));
        ShopStep relation = PostProjectRelation(e.elementId, shopId, e.name, memory);
        if (!relation.ok) return relation;
        ++relationsRecorded_;
        ++done_;
    }
    ShopStep ok;
    ok.ok = true;
    return ok;
}

ShopOrderOutcome ShopExport::onBuyClick(const std::vector<ShopElement>& elements, ShopMemory& memory,
                                        const ProgressFn& progress) {
    ShopOrderOutcome outcome;
    productsMade_ = relationsRecorded_ = 0;
    const ShopStep upload = UploadElementProducts(elements, memory, progress);
    outcome.productsMade = productsMade_;
    outcome.relationsRecorded = relationsRecorded_;
    if (!upload.ok) {
        outcome.message = upload.error;
        return outcome;
    }
    Report(_TLUM.GetText(kSendingCartText));
    const ShopStep cart = SendProjectToShopCart(BuildCartXml(elements, memory.relations), true);
    done_ = total_;
    Report(QString());
    if (!cart.ok) {
        outcome.message = cart.error;
        return outcome;
    }
    outcome.ok = true;
    outcome.cartPage = cart.cartPage;
    return outcome;
}

}  // namespace tessavo::reports
