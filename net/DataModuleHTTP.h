#pragma once
// The shared HTTP client for the requests that are not catalogue downloads:
// the colour-scheme request and the exports to the online shop. Callers set
// the content type of each request, send it and read the response code.
//
// Requests to the shop authenticate with the shop web service's access key
// as their basic-authentication user name (no password). The key is a
// setting, never written to trace lines:
//
//   [Shop]
//   AccessKey=<32 upper-case letters and digits>   default: the built-in key
//   Address=https://shop.example.com               the shop
//   RelationAddress=https://relations.example.com  the relation service
//
// The key goes to an exact origin only (scheme, host and port): the shop's,
// and the relation service's when one is configured - but never over plain
// http while the shop itself is on https. Without a shop it goes nowhere.
// Requests anywhere else, and anything sent on the HTTP client directly,
// carry no credentials; the transfer library never forwards them on a
// redirect to another host, port or scheme.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/http/HttpClient.h"

namespace tessavo::net {

struct ShopAccessSettings {
    static constexpr const char* kDefaultAccessKey = "TESSAVOSHOPACCESSKEY000000000000";
    std::string accessKey = kDefaultAccessKey;
    std::string shopOrigin;      // "scheme://host:port"; empty: no shop, and the key is never sent
    std::string relationOrigin;  // the same form; empty: no relation service

    // The origins that may receive the key (none without a shop).
    std::vector<std::string> KeyOrigins() const;
};

// "host" -> "http://host"; http and https kept; a trailing "/" dropped.
// Empty for anything else (other schemes, user names in the address, no host,
// a query, blanks or bytes outside printable ASCII).
std::string NormaliseShopAddress(const std::string& text);

// Missing or empty values keep the defaults; an address NormaliseShopAddress
// refuses gives no origin.
ShopAccessSettings ReadShopAccessSettings(const std::filesystem::path& settingsFile);
ShopAccessSettings ReadShopAccessSettings();

// The host part of an http(s) address, lower case, without user info or port;
// empty when there is none.
std::string HostOfUrl(const std::string& url);

// The origin of an http(s) address: "scheme://host:port" in lower case with
// the scheme's default port filled in and user info dropped; empty for any
// other scheme or a malformed authority. An address without "://" is taken
// as http, as the shop settings read it.
std::string OriginOfUrl(const std::string& url);

}  // namespace tessavo::net

class TDataModuleHTTP {
public:
    // Reads the shop settings from settings.ini.
    TDataModuleHTTP();
    explicit TDataModuleHTTP(const tessavo::net::ShopAccessSettings& settings);
    ~TDataModuleHTTP();
    TDataModuleHTTP(const TDataModuleHTTP&) = delete;
    TDataModuleHTTP& operator=(const TDataModuleHTTP&) = delete;

    // Sends the request, with the access key only when it goes to one of the key's origins.
    tessavo::platform::HttpResult Perform(const tessavo::platform::HttpRequest& request,
                                          const tessavo::platform::HttpClient::Sink& sink);
    // A GET into a stream; contentType, when given, is sent as the request's.
    tessavo::platform::HttpResult Get(const std::string& url, std::ostream& out,
                                      const std::string& contentType = {});
    // A POST of multipart form data with the answer into a stream.
    tessavo::platform::HttpResult Post(const std::string& url, const tessavo::platform::MultipartForm& form,
                                       std::ostream& out);

    // Whether a request to this address would carry the access key.
    bool SendsCredentialsTo(const std::string& url) const;

    tessavo::platform::HttpClient HTTP;

private:
    std::vector<std::string> keyOrigins_;
    std::string accessKey_;
};

// The program-wide module (null until start-up creates it).
extern TDataModuleHTTP* DataModuleHTTP;
