// Points every download seam of the catalogue code at the download module.
#include "catalogue/Element.h"
#include "catalogue/TilePicture.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TilesManager.h"
#include "net/NetModule.h"

namespace tessavo::net {

void ConnectCatalogueDownloads(TNetModule& module) {
    TNetModule* m = &module;
    TElementDownloadService service;
    service.Download = [m](const std::string& path, const std::filesystem::path& local) {
        return m->Download(path, local, false);
    };
    service.DownloadFile = [m](const std::string& address, const std::filesystem::path& local) {
        return m->DownloadFile(true, address, false, local);
    };
    TElement::SetDownloadService(std::move(service));
    tessavo::tilepicture::SetPictureDownloader(
        [m](const std::string& host, const std::string& path, const std::filesystem::path& local) {
            return m->DownloadFrom(host, path, local);
        });
    TTextureManager::SetDownloader(
        [m](bool fullAddress, const std::string& what, bool force, const std::filesystem::path& local) {
            return m->DownloadFile(fullAddress, what, force, local);
        });
    TTilesManagerCustom3::SetDownloader(
        [m](const std::string& host, const std::string& path, const std::filesystem::path& local) {
            return m->DownloadFrom(host, path, local);
        });
}

}  // namespace tessavo::net
