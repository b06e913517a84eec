/*
 * Plays the two web services an order talks to, so that tests can see what was sent and how bad
 * answers are taken. Each POST the handlers receive is first copied into one list under a mutex,
 * so refused requests are in it too. The script for its kind then picks the answer: an error, a
 * redirect, a delay, or the normal reply, for the shop perhaps with a spoiled body. A test sets
 * the scripts before it sends and reads the list afterwards; the scripts are atomic because
 * httplib runs handlers on its own threads.
 */
#pragma once
// A fake online shop and relation service on loopback for the order tests.
// The shop checks the access key (Basic authentication, empty password),
// takes the multipart field "xml", records every request and answers with
// product and cart ids; its answers can be scripted to fail.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "geometry/GlobalClasses/Base64.h"
#include "tests/support/loopback_server.h"

namespace tessavo::test {

// One record for both services: the fields that do not belong to the request's kind stay empty.
struct ShopRequest {
    std::string kind;           // "products", "carts" or "relation"
    std::string authorization;  // the header as sent, empty when none
    std::string xml;            // products and carts
    std::string myId, shopId, projectName;  // relations
};

class FakeShop {
public:
    // Unauthorized, ServerError and Redirect end the request at once, and Slow only delays it.
    // NotXml, MissingId and NotANumber change the body the shop sends; the relation service has no
    // such body and answers them as Ok.
    enum class Answer { Ok, Unauthorized, ServerError, NotXml, MissingId, NotANumber, Redirect, Slow };

    // The servers are started in the body, when all members exist, because their handlers use the
    // mutex, the list and the scripts through `this`.
    explicit FakeShop(std::string key) : key_(std::move(key)) {
        shop_ = std::make_unique<LoopbackServer>([this](httplib::Server& s) {
            s.Post("/webservice/dispatcher.php", [this](const httplib::Request& req, httplib::Response& res) {
                Shop(req, res);
            });
        });
        relations_ = std::make_unique<LoopbackServer>([this](httplib::Server& s) {
            s.Post("/quornest/", [this](const httplib::Request& req, httplib::Response& res) { Relation(req, res); });
        });
    }

    // The shop at 127.0.0.1, the relation service at "localhost": two hosts.
    std::string ShopAddress() const { return "http://127.0.0.1:" + std::to_string(shop_->port()); }
    std::string RelationAddress() const { return "http://localhost:" + std::to_string(relations_->port()); }
    int ShopPort() const { return shop_->port(); }

    // Scripts: the answer for products, carts and relations (from now on).
    std::atomic<Answer> products{Answer::Ok};
    std::atomic<Answer> carts{Answer::Ok};
    std::atomic<Answer> relations{Answer::Ok};
    // Which product request (0-based) gets `products`; -1: all of them.
    std::atomic<int> failProductNumber{-1};
    std::atomic<int> slowMs{3000};

    // Returns a copy made under the lock, so a test can walk through it while further requests
    // arrive.
    std::vector<ShopRequest> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<ShopRequest> Requests(const std::string& kind) const {
        std::vector<ShopRequest> out;
        for (auto& r : Requests())
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    // Serves the tests and the shop's own check alike. The colon after the key belongs to the
    // scheme and stays although the password is empty.
    std::string ExpectedAuthorization() const { return "Basic " + Base64EncodeString(key_ + ":"); }

private:
    static std::string Field(const httplib::Request& req, const char* name) {
        return req.has_file(name) ? req.get_file_value(name).content : std::string();
    }

    // True means the response is complete and the handler must return. False lets it go on to its
    // normal reply, which Slow does too after its pause.
    bool Answered(Answer answer, httplib::Response& res) {
        switch (answer) {
        case Answer::Ok: return false;
        case Answer::Unauthorized: res.status = 401; res.set_content("<error/>", "text/xml"); return true;
        case Answer::ServerError: res.status = 500; res.set_content("oops", "text/plain"); return true;
        case Answer::Redirect:
            res.status = 302;
            // Points at the other server under another host name, so following it would leave the
            // shop's host.
            res.set_header("Location", RelationAddress() + "/quornest/?add_relation");
            return true;
        case Answer::Slow: std::this_thread::sleep_for(std::chrono::milliseconds(slowMs.load())); return false;
        default: return false;
        }
    }

    void Shop(const httplib::Request& req, httplib::Response& res) {
        ShopRequest r;
        r.kind = req.get_param_value("url");
        r.authorization = req.get_header_value("Authorization");
        r.xml = Field(req, "xml");
        int productNumber = -1;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(r);
            // Numbered under the same lock and before the key is checked, so a refused product
            // request uses up a number as well: the one after it is number 1 and gets id 101.
            if (r.kind == "products") productNumber = productCount_++;
        }
        if (r.authorization != ExpectedAuthorization()) {
            res.status = 401;
            return;
        }
        const bool isCart = r.kind == "carts";
        Answer answer = isCart ? carts.load() : products.load();
        // With failProductNumber at 1, products 0 and 2 are answered normally and product 1 gets
        // the script. Carts keep their own script.
        if (!isCart && failProductNumber >= 0 && productNumber != failProductNumber) answer = Answer::Ok;
        if (Answered(answer, res)) return;
        const std::string element = isCart ? "cart" : "product";
        // Products count from 100 and carts from 900, so a mixed-up id shows. A cart ended by its
        // script above takes no number.
        const int id = isCart ? 900 + cartCount_++ : 100 + productNumber;
        std::string idText = std::to_string(id);
        if (answer == Answer::NotXml) {
            res.set_content("<html><body>Maintenance", "text/html");
            return;
        }
        // Both texts start with digits, so a reader that stops at the first other character would
        // accept 12.
        if (answer == Answer::NotANumber) idText = isCart ? "12;javascript:alert(1)" : "12abc";
        // MissingId drops the whole element instead of sending an empty one.
        const std::string idElement = answer == Answer::MissingId ? "" : "<id><![CDATA[" + idText + "]]></id>";
        res.status = 201;
        res.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<prestashop xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n<" +
                            element + ">\n" + idElement + "\n</" + element + ">\n</prestashop>\n",
                        "text/xml");
    }

    void Relation(const httplib::Request& req, httplib::Response& res) {
        ShopRequest r;
        // A call without the parameter is recorded under a different kind, so a search for
        // "relation" does not count it.
        r.kind = req.has_param("add_relation") ? "relation" : "relation?";
        r.authorization = req.get_header_value("Authorization");
        r.myId = Field(req, "my_id");
        r.shopId = Field(req, "shop_id");
        r.projectName = Field(req, "project_name");
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(r);
        }
        if (Answered(relations.load(), res)) return;
        res.set_content("ok", "text/plain");
    }

    std::string key_;
    std::unique_ptr<LoopbackServer> shop_;
    std::unique_ptr<LoopbackServer> relations_;
    mutable std::mutex mutex_;
    std::vector<ShopRequest> requests_;
    // Changed only with the mutex held; the cart counter is raised outside the lock and is
    // therefore atomic.
    int productCount_ = 0;
    std::atomic<int> cartCount_{0};
};

}  // namespace tessavo::test
