#pragma once
// How the catalogues fetch their files. The download module (net/) fills this
// struct once at start-up (tessavo::net::ConnectCatalogueDownloads); tests put
// their own functions in its place. Every function fetches into the local
// file and says whether a good file arrived; none throws.
//
// Addresses and paths are the catalogue's Windows-1250 text; the download
// module encodes them (UTF-8, percent-encoded) the one way the server expects.
#include <filesystem>
#include <functional>
#include <string>

struct TCatalogueDownloads {
    // A path below the active catalogue's server folder. force: also when no
    // catalogue host is known yet.
    std::function<bool(const std::string& path, const std::filesystem::path& localFile, bool force)> Download{};
    // A whole address ("http://..." or a host followed by its path).
    std::function<bool(const std::string& address, const std::filesystem::path& localFile, bool force)>
        DownloadAddress{};
    // host + path from a server other than the active catalogue's (the online
    // tile catalogue and its pictures).
    std::function<bool(const std::string& host, const std::string& path, const std::filesystem::path& localFile)>
        DownloadFrom{};
};

// Puts the functions in place (an empty struct: nothing can be fetched).
// Safe while other threads download: a call in progress finishes with the
// functions it started with.
void SetCatalogueDownloads(TCatalogueDownloads downloads);

// "http://" + host + rest, joined without separators; a host that already
// names its scheme ("http://" or "https://", any case) keeps it.
std::string JoinAddress(const std::string& host, const std::string& rest);

// The three calls; false when the function is not set.
bool CatalogueDownload(const std::string& path, const std::filesystem::path& localFile, bool force = false);
bool CatalogueDownloadAddress(const std::string& address, const std::filesystem::path& localFile,
                              bool force = false);
bool CatalogueDownloadFrom(const std::string& host, const std::string& path,
                           const std::filesystem::path& localFile);
