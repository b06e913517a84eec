#pragma once
// Where the online shop and the relation service are, from settings.ini:
//
//   [Shop]
//   Address=https://shop.example.com          the shop (web service and cart page);
//                                             "http://" is assumed without a scheme
//   RelationAddress=http://relations.example.com
//   TimeoutSeconds=30                          for each request
//   AccessKey=...                              read by net's TDataModuleHTTP settings
//
// Without an Address there is no shop, and the order command says so. The
// access key goes to the exact origins (scheme, host, port) of the shop and
// the relation service only, and never to plain http when the shop is on https.
#include <filesystem>
#include <string>

namespace tessavo::reports {

struct ShopSettings {
    std::string shopAddress;      // "http(s)://host[:port][/path]" without a trailing "/"; empty: no shop
    std::string relationAddress;  // the same form; empty: no relation service
    std::string accessKey;
    long timeoutMs = 30000;
    long connectTimeoutMs = 10000;
};

// "host" -> "http://host"; http and https kept; a trailing "/" dropped.
// Empty for anything else (other schemes, user names in the address, no host).
std::string NormaliseShopAddress(const std::string& text);

ShopSettings ReadShopSettings(const std::filesystem::path& settingsFile);
ShopSettings ReadShopSettings();

}  // namespace tessavo::reports
