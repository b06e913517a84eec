#include "catalogue/CatalogueDownloads.h"

#include <memory>
#include <mutex>

#include "platform/codepage/NoCase.h"
#include "platform/trace/Trace.h"

namespace {

std::mutex& slotMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const TCatalogueDownloads>& slot() {
    static std::shared_ptr<const TCatalogueDownloads> s = std::make_shared<TCatalogueDownloads>();
    return s;
}

// The functions in place now; the copy keeps them alive for the call.
std::shared_ptr<const TCatalogueDownloads> current() {
    std::lock_guard lock(slotMutex());
    return slot();
}

bool missing(const std::string& what) {
    tessavo::platform::Trace("catalogue", "no download function for " + what);
    return false;
}

}  // namespace

std::string JoinAddress(const std::string& host, const std::string& rest) {
    using tessavo::platform::StartsWithAsciiNoCase;
    const bool hasScheme = StartsWithAsciiNoCase(host, "http://") || StartsWithAsciiNoCase(host, "https://");
    return (hasScheme ? host : "http://" + host) + rest;
}

void SetCatalogueDownloads(TCatalogueDownloads downloads) {
    auto next = std::make_shared<const TCatalogueDownloads>(std::move(downloads));
    std::lock_guard lock(slotMutex());
    slot() = std::move(next);
}

bool CatalogueDownload(const std::string& path, const std::filesystem::path& localFile, bool force) {
    const auto d = current();
    return d->Download ? d->Download(path, localFile, force) : missing(path);
}

bool CatalogueDownloadAddress(const std::string& address, const std::filesystem::path& localFile, bool force) {
    const auto d = current();
    return d->DownloadAddress ? d->DownloadAddress(address, localFile, force) : missing(address);
}

bool CatalogueDownloadFrom(const std::string& host, const std::string& path, const std::filesystem::path& localFile) {
    const auto d = current();
    return d->DownloadFrom ? d->DownloadFrom(host, path, localFile) : missing(path);
}
