/*
 * Runs shop orders against a local fake shop and checks the requests it receives, the messages and
 * progress reported, and the cart page that would open in the browser. The fixture's Order()
 * starts a command and pumps the event loop until the outcome callback has run. The shop memory
 * outlives the single command, so a later order in the same test continues from the products and
 * relations already recorded. URL handlers for http and https catch the cart page, so no browser
 * starts. One test without the fixture checks which addresses are sent the access key.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QUrl>

#include <chrono>
#include <thread>

#include "geometry/GlobalClasses/Base64.h"
#include "reports/ShopOrderCommand.h"
#include "resources/Tlumaczenie.h"
#include "tests/reports/fake_shop.h"

using namespace tessavo::reports;
using tessavo::test::FakeShop;
using Answer = tessavo::test::FakeShop::Answer;

namespace {

// The fake shop and the settings are given the same key, so an order is turned down only where a
// test asks for it.
constexpr const char* kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// Stands in for the browser. QDesktopServices calls the slot by its name, "open", so the class
// needs Q_OBJECT, the slot must keep that name, and the moc file is included at the end.
class RecordingUrlHandler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

class ShopOrderTest : public ::testing::Test {
protected:
    ShopOrderTest() {
        // The handlers are set for the whole process and point at a member of this fixture, so the
        // destructor has to unset them before that member goes.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser_, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "open");
        settings_.shopAddress = shop_.ShopAddress();
        settings_.relationAddress = shop_.RelationAddress();
        settings_.accessKey = kKey;
        // Long enough for a local shop; the timeout test sets a shorter limit.
        settings_.timeoutMs = 5000;
    }
    ~ShopOrderTest() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // Runs one order through the command and waits for its outcome.
    ShopOrderOutcome Order(const std::vector<ShopElement>& elements) {
        // The command is new for each order but works on the fixture's memory_, which is how a
        // second order knows the products of the first.
        ShopOrderCommand command(settings_, memory_);
        std::optional<ShopOrderOutcome> outcome;
        // Leaves progress_ with the steps of the latest order only.
        progress_.clear();
        command.Start(elements, [&](const ShopProgress& p) { progress_.push_back(p); },
                      [&](const ShopOrderOutcome& o) { outcome = o; });
        // If Start reports the outcome at once, the condition is already true and the wait ends
        // without a pass through the event loop.
        WaitFor([&] { return outcome.has_value(); });
        EXPECT_TRUE(outcome.has_value()) << "no outcome";
        EXPECT_FALSE(command.Running());
        return outcome.value_or(ShopOrderOutcome{});
    }

    // Pumps events until done() is true or the time is up. It does not fail on a timeout, so
    // callers check their condition afterwards. Events have to be processed here, since a blocked
    // main thread would receive no queued callbacks.
    static void WaitFor(const std::function<bool()>& done, int ms = 15000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The cart id travels in Base64: "900" becomes "OTAw".
    QUrl CartPage(const std::string& cartId) const {
        return QUrl(QString::fromStdString(shop_.ShopAddress() + "/cart.php?load=" + Base64EncodeString(cartId)));
    }

    FakeShop shop_{kKey};
    ShopSettings settings_;
    // Holds the finished relations and the products that still lack one. Tests read it directly to
    // see what an order left behind.
    ShopMemory memory_;
    RecordingUrlHandler browser_;
    std::vector<ShopProgress> progress_;
};

// Four elements, two of them the same catalogue element.
const std::vector<ShopElement> kElements = {
    {7, "Szafka dolna", 250.0f}, {9, "Blat \xA3" "ukowy & co", 12.5f}, {7, "Szafka dolna", 250.0f}, {11, "Uchwyt", 0.0f}};

}  // namespace

// Element 7 is listed twice, so four entries give three products, numbered 100, 101 and 102 by the
// fake shop.
TEST_F(ShopOrderTest, MakesEachProductOnceRecordsItsRelationPostsTheCartAndOpensIt) {
    const ShopOrderOutcome outcome = Order(kElements);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.productsMade, 3);

    const auto requests = shop_.Requests();
    std::vector<std::string> kinds;
    for (const auto& r : requests) kinds.push_back(r.kind);
    // Each product's relation is posted before the next product is made, so a failure leaves at
    // most one product without its relation. The cart comes last because it needs the shop ids.
    EXPECT_EQ(kinds, (std::vector<std::string>{"products", "relation", "products", "relation", "products", "relation",
                                               "carts"}));
    const auto products = shop_.Requests("products");
    EXPECT_EQ(products[0].xml, BuildProductXml("Szafka dolna", 250.0f));
    EXPECT_EQ(products[1].xml, BuildProductXml("Blat \xA3ukowy & co", 12.5f));
    // The name's single byte A3 goes out as the UTF-8 pair C5 81, and the ampersand is escaped for
    // XML.
    EXPECT_NE(products[1].xml.find("<name>Blat \xC5\x81ukowy &amp; co</name>"), std::string::npos);
    // A free element is still made as a product, with a price of zero.
    EXPECT_NE(products[2].xml.find("<price>0.00</price>"), std::string::npos);

    // The key goes to the shop and to the relation service configured beside it.
    for (const auto& r : requests) EXPECT_EQ(r.authorization, shop_.ExpectedAuthorization()) << r.kind;
    const auto relations = shop_.Requests("relation");
    // The second relation ties element 9 to product 101. Its name is in UTF-8 too, but the
    // ampersand stays plain because this is not XML.
    EXPECT_EQ(relations[1].myId, "9");
    EXPECT_EQ(relations[1].shopId, "101");
    EXPECT_EQ(relations[1].projectName, "Blat \xC5\x81ukowy & co");

    EXPECT_EQ(shop_.Requests("carts").at(0).xml,
              BuildCartXml(kElements, {{7, 100, ""}, {9, 101, ""}, {11, 102, ""}}));
    // The two entries of element 7 become one cart line with quantity 2.
    EXPECT_NE(shop_.Requests("carts")[0].xml.find("<id_product>100</id_product><id_product_attribute>0"
                                                  "</id_product_attribute><quantity>2</quantity>"),
              std::string::npos);

    ASSERT_EQ(browser_.urls.size(), 1);
    EXPECT_EQ(browser_.urls[0], CartPage("900"));
    // Spells the address out, so the check does not rest on the same Base64 function that CartPage
    // uses.
    EXPECT_EQ(browser_.urls[0].toString().toStdString(), shop_.ShopAddress() + "/cart.php?load=OTAw");

    ASSERT_EQ(memory_.relations.size(), 3u);
    EXPECT_EQ(GetShopIdForElement(memory_.relations, 11), 102);
    EXPECT_TRUE(memory_.productsWithoutRelation.empty());

    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.back().done, progress_.back().total);
    // Three products and three relations, plus one cart, make seven steps.
    EXPECT_EQ(progress_.back().total, 7);

    // A second order makes no product again; it posts a new cart.
    const ShopOrderOutcome again = Order(kElements);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.productsMade, 0);
    EXPECT_EQ(shop_.Requests("products").size(), 3u);
    EXPECT_EQ(shop_.Requests("carts").size(), 2u);
    EXPECT_EQ(browser_.urls.back(), CartPage("901"));
}

TEST_F(ShopOrderTest, AnEmptyListPostsAnEmptyCart) {
    ASSERT_TRUE(Order({}).ok);
    EXPECT_EQ(shop_.Requests("products").size(), 0u);
    EXPECT_EQ(shop_.Requests("carts").at(0).xml, BuildCartXml({}, {}));
}

TEST_F(ShopOrderTest, AFailedProductStopsTheOrderAndRecordsNothingForIt) {
    struct Case {
        Answer answer;
        const char* message;
    } const cases[] = {
        {Answer::Unauthorized, "HTTP->ResponseCode: 401"},
        {Answer::ServerError, "HTTP->ResponseCode: 500"},
        {Answer::Redirect, "HTTP->ResponseCode: 302"},
        {Answer::NotXml, "holds no product id"},
        {Answer::MissingId, "holds no product id"},
        {Answer::NotANumber, "product id that is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new shop for each case starts its request lists and product numbers afresh. The
        // settings must then point to it, and the memory is cleared so that element 7 is made
        // again.
        FakeShop shop(kKey);
        settings_.shopAddress = shop.ShopAddress();
        settings_.relationAddress = shop.RelationAddress();
        memory_ = {};
        browser_.urls.clear();
        shop.products = c.answer;
        // The number counts from zero, so element 7 succeeds and element 9 fails.
        shop.failProductNumber = 1;  // the second product

        const ShopOrderOutcome outcome = Order(kElements);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(QString::fromLatin1(c.message))) << outcome.message.toStdString();
        // The message names the product that failed, with its letters converted from the
        // single-byte text.
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("Blat \u0141ukowy"))) << outcome.message.toStdString();
        // What was made before stays; the failed product has no relation, not even -1.
        ASSERT_EQ(memory_.relations.size(), 1u);
        EXPECT_EQ(memory_.relations[0].elementId, 7);
        EXPECT_FALSE(HasRelationForElement(memory_.relations, 9));
        EXPECT_TRUE(memory_.productsWithoutRelation.empty());
        EXPECT_EQ(shop.Requests("carts").size(), 0u);
        EXPECT_EQ(shop.Requests("relation").size(), 1u);  // a redirect is not followed
        EXPECT_TRUE(browser_.urls.isEmpty());

        // Once the shop works again the order goes on from there.
        shop.products = Answer::Ok;
        ASSERT_TRUE(Order(kElements).ok);
        // Two requests from the failed order, for elements 7 and 9, and two from the next one, for
        // 9 and 11.
        EXPECT_EQ(shop.Requests("products").size(), 4u);  // the first product was not made twice
        EXPECT_EQ(memory_.relations.size(), 3u);
    }
}

// The product exists in the shop but its relation does not. The id has to be kept, or the next
// order would make the same product twice.
TEST_F(ShopOrderTest, AFailedRelationKeepsTheProductIdForTheNextOrder) {
    shop_.relations = Answer::ServerError;
    const ShopOrderOutcome outcome = Order(kElements);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("relation was not recorded: HTTP->ResponseCode: 500")))
        << outcome.message.toStdString();
    EXPECT_TRUE(memory_.relations.empty());
    // The order stops at the first failure, so elements 9 and 11 have not been tried yet.
    EXPECT_EQ(memory_.productsWithoutRelation, (std::map<std::int32_t, std::int32_t>{{7, 100}}));

    shop_.relations = Answer::Ok;
    ASSERT_TRUE(Order(kElements).ok);
    // No second product for element 7: its relation is posted with the id the shop gave.
    EXPECT_EQ(shop_.Requests("products").size(), 3u);
    EXPECT_EQ(GetShopIdForElement(memory_.relations, 7), 100);
    // Request 0 is the relation that failed and request 1 is its repeat, with the same product id.
    EXPECT_EQ(shop_.Requests("relation").at(1).shopId, "100");
}

TEST_F(ShopOrderTest, CartFailuresOpenNoPage) {
    // The first round makes the three products and their relations. Later rounds find them in
    // memory_ and fail at the cart again, so the product count stays at 3.
    for (Answer answer : {Answer::ServerError, Answer::MissingId, Answer::NotANumber, Answer::NotXml}) {
        shop_.carts = answer;
        const ShopOrderOutcome outcome = Order(kElements);
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.message.isEmpty());
        EXPECT_TRUE(browser_.urls.isEmpty()) << outcome.message.toStdString();
    }
    EXPECT_EQ(memory_.relations.size(), 3u);
    EXPECT_EQ(shop_.Requests("products").size(), 3u);
}

TEST_F(ShopOrderTest, AClosedPortOrASlowShopEndsTheOrderWithAMessage) {
    {
        ShopSettings closed = settings_;
        closed.shopAddress = "http://127.0.0.1:" + std::to_string(tessavo::test::unusedLoopbackPort());
        // Order() reads settings_, so the copy with the closed port is swapped in for one call. It
        // is swapped back before the checks, and the second half runs with the working address.
        std::swap(settings_, closed);
        const ShopOrderOutcome outcome = Order(kElements);
        std::swap(settings_, closed);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("could not be reached"))) << outcome.message.toStdString();
    }
    shop_.products = Answer::Slow;
    shop_.slowMs = 2000;
    settings_.timeoutMs = 400;
    QElapsedTimer clock;
    clock.start();
    const ShopOrderOutcome outcome = Order(kElements);
    // The shop answers after 2000 ms and the limit is 400 ms. An end before 1800 ms shows that the
    // time limit stopped the order and not the late answer.
    EXPECT_LT(clock.elapsed(), 1800);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("no answer within 0.4 seconds"))) << outcome.message.toStdString();
    EXPECT_TRUE(memory_.relations.empty());
}

// The order's messages and steps are numbered texts: with another section
// loaded, a failed product and the steps before it speak its words.
TEST_F(ShopOrderTest, MessagesAndStepsAreTheNumberedTexts) {
    const QString section = QStringLiteral(
        "[lang1]\r\n"
        "455=Kod odpowiedzi: %1\r\n"
        "457=Produkt nie zosta\u0142 przyj\u0119ty\r\n"
        "464=Wysy\u0142anie produktu \"%1\"\r\n"
        "465=Zapisywanie produktu \"%1\"\r\n");
    // The language data is UTF-16 with the low byte first, so it opens with the byte order mark FF
    // FE. The letter U+0142, for example, is appended as 42 01.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : section) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    // The texts are global to the process. Restoring them in a destructor also covers an ASSERT
    // that leaves the test early, so later tests find their usual words.
    struct EnglishAgain {
        ~EnglishAgain() { _TLUM.LoadLanguage(kLanguageInUse); }
    } englishAgain;
    ASSERT_TRUE(_TLUM.LoadLanguageFromData(1, bytes));

    shop_.products = Answer::ServerError;
    shop_.failProductNumber = 1;
    const ShopOrderOutcome outcome = Order(kElements);
    EXPECT_FALSE(outcome.ok);
    // Three parts are joined: the quoted product name, text 457, and text 455 with 500 in place of
    // %1.
    EXPECT_EQ(outcome.message.toStdString(),
              "\"Blat \u0141ukowy & co\": Produkt nie zosta\u0142 przyj\u0119ty: Kod odpowiedzi: 500");
    std::vector<std::string> steps;
    for (const ShopProgress& p : progress_) steps.push_back(p.step.toStdString());
    // The second product has a sending step but no recording step, because the order stopped
    // between the two.
    EXPECT_EQ(steps, (std::vector<std::string>{"Wysy\u0142anie produktu \"Szafka dolna\"",
                                               "Zapisywanie produktu \"Szafka dolna\"",
                                               "Wysy\u0142anie produktu \"Blat \u0141ukowy & co\""}));
}

// The order's module: the key for the two configured origins, and not for the
// same hosts on another port or scheme, nor down to plain http from an https shop.
TEST(ShopAccess, TheKeyGoesToTheConfiguredOriginsOnly) {
    ShopSettings settings;
    settings.accessKey = kKey;
    settings.shopAddress = "http://127.0.0.1:8001";
    settings.relationAddress = "http://127.0.0.1:8002";
    {
        // The module is built from the settings as they are now, so each block makes its own after
        // changing them.
        TDataModuleHTTP http(ShopAccessFor(settings));
        EXPECT_TRUE(http.SendsCredentialsTo(ShopExport(settings, http).ProductsUrl()));
        EXPECT_TRUE(http.SendsCredentialsTo(ShopExport(settings, http).RelationUrl()));
        // The host is the same, but port 8003 belongs to neither address.
        EXPECT_FALSE(http.SendsCredentialsTo("http://127.0.0.1:8003/quornest/?add_relation"));
        EXPECT_FALSE(http.SendsCredentialsTo("https://127.0.0.1:8001/webservice/"));
    }
    settings.shopAddress = "https://shop.example.com";
    settings.relationAddress = "http://shop.example.com";
    {
        TDataModuleHTTP http(ShopAccessFor(settings));
        EXPECT_TRUE(http.SendsCredentialsTo(ShopExport(settings, http).ProductsUrl()));
        // The host matches here as well; the step down from https to http is what withholds the
        // key.
        EXPECT_FALSE(http.SendsCredentialsTo(ShopExport(settings, http).RelationUrl()));
    }
    // With no shop address the relation service gets no key either, although its own address is
    // still set.
    settings.shopAddress.clear();
    {
        TDataModuleHTTP http(ShopAccessFor(settings));
        EXPECT_FALSE(http.SendsCredentialsTo(ShopExport(settings, http).RelationUrl()));
    }
}

TEST_F(ShopOrderTest, WithoutAShopTheCommandSaysSo) {
    settings_.shopAddress.clear();
    ShopOrderCommand command(settings_, memory_);
    std::optional<ShopOrderOutcome> outcome;
    // The refusal comes before Start returns, so the outcome is there without waiting. The empty
    // progress callback shows that a caller may leave it out.
    EXPECT_FALSE(command.Start(kElements, {}, [&](const ShopOrderOutcome& o) { outcome = o; }));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->message.contains(QStringLiteral("[Shop] Address")));
    EXPECT_TRUE(shop_.Requests().empty());
}

TEST_F(ShopOrderTest, CancelAndDestroyWhileRunning) {
    shop_.products = Answer::Slow;
    // Much longer than the limits checked below, so waiting for the shop's answer would fail them.
    shop_.slowMs = 3000;
    {
        ShopOrderCommand command(settings_, memory_);
        std::optional<ShopOrderOutcome> outcome;
        ASSERT_TRUE(command.Start(kElements, {}, [&](const ShopOrderOutcome& o) { outcome = o; }));
        EXPECT_FALSE(command.Start(kElements, {}, [](const ShopOrderOutcome&) {}));  // one at a time
        // Cancelling only once the shop has the request makes sure that it interrupts a call in
        // progress and not an order that has yet to begin.
        WaitFor([&] { return !shop_.Requests("products").empty(); });
        QElapsedTimer clock;
        clock.start();
        command.Cancel();
        WaitFor([&] { return outcome.has_value(); });
        ASSERT_TRUE(outcome);
        EXPECT_LT(clock.elapsed(), 1500);
        EXPECT_EQ(outcome->message.toStdString(), "The order was cancelled.");
    }
    // Destroyed mid-order: it waits for its worker, which stops at once, and
    // keeps what was recorded.
    shop_.products = Answer::Ok;
    // Products are answered at once and relations slowly, so the command is destroyed with product
    // 7 made and its relation still in flight.
    shop_.relations = Answer::Slow;
    QElapsedTimer clock;
    clock.start();
    {
        ShopOrderCommand command(settings_, memory_);
        ASSERT_TRUE(command.Start(kElements, {}, [](const ShopOrderOutcome&) { ADD_FAILURE() << "no outcome after destruction"; }));
        WaitFor([&] { return !shop_.Requests("relation").empty(); });
    }
    // The slow answer takes 3000 ms, so finishing below 2500 ms shows that the destructor did not
    // wait for it.
    EXPECT_LT(clock.elapsed(), 2500);
    // The id of the product made before the destruction is kept for a later order.
    EXPECT_EQ(memory_.productsWithoutRelation.size(), 1u);
    // Delivers events still in the queue. A late outcome would reach the callback above and fail
    // the test.
    QCoreApplication::processEvents();
}

#include "shop_export_test.moc"
