// Points the catalogue's downloads at the download module.
#include "catalogue/CatalogueDownloads.h"
#include "net/NetModule.h"

#include <atomic>

namespace tessavo::net {

namespace {
std::atomic<const TNetModule*> connected{nullptr};
}

void DisconnectCatalogueDownloads(const TNetModule& module) {
    const TNetModule* expected = &module;
    if (connected.compare_exchange_strong(expected, nullptr)) SetCatalogueDownloads({});
}

void ConnectCatalogueDownloads(TNetModule& module) {
    TNetModule* m = &module;
    connected.store(m);
    TCatalogueDownloads d;
    d.Download = [m](const std::string& path, const std::filesystem::path& local, bool force, TDownloadKind kind) {
        return m->Download(path, local, force, kind);
    };
    d.DownloadAddress = [m](const std::string& address, const std::filesystem::path& local, bool force,
                            TDownloadKind kind) { return m->DownloadFile(true, address, force, local, kind); };
    d.DownloadFrom = [m](const std::string& host, const std::string& path, const std::filesystem::path& local,
                         TDownloadKind kind) { return m->DownloadFrom(host, path, local, kind); };
    d.Later = [m](std::function<void()> job, TFetchOrder order) { m->RunLater(std::move(job), order); };
    SetCatalogueDownloads(std::move(d));
}

}  // namespace tessavo::net
