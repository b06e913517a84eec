#pragma once
// Generated catalogue files for the element tests (pictures, models,
// archives) and a catalogue server on loopback that counts its requests.
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

#include <QColor>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tessavo::test {

std::string MakeJpeg(int width, int height, QColor colour = QColor(200, 120, 40));
// A model with one mesh per layer name; together they span sx x sy x sz mm.
std::string MakeModel(const std::vector<std::string>& layerNames, float sx, float sy, float sz);
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries);

// Serves the files below its root folder; counts the requests per path.
class CatalogueServer {
public:
    CatalogueServer();
    void Put(const std::string& relative, const std::string& bytes);
    int Hits(const std::string& path) const;  // path as requested, e.g. "/cat/3d/a.dwx"
    int TotalHits() const;
    const std::filesystem::path& Root() const { return root_.path(); }
    std::string Url(const std::string& path) const { return server_->url(path); }
    std::string HostAndPort() const { return server_->hostAndPort(); }

private:
    TempDir root_;
    mutable std::mutex mutex_;
    std::map<std::string, int> hits_;
    std::unique_ptr<LoopbackServer> server_;
};

// Element downloads over HTTP from baseUrl (+ catalogue-relative path), each
// written beside its target and renamed after a 200 answer whose first
// bytes fit the file's kind. Removed again by the destructor.
class ScopedHttpDownloads {
public:
    explicit ScopedHttpDownloads(std::string baseUrl);
    ~ScopedHttpDownloads();
    ScopedHttpDownloads(const ScopedHttpDownloads&) = delete;
    ScopedHttpDownloads& operator=(const ScopedHttpDownloads&) = delete;
};

bool FetchInto(const std::string& url, const std::filesystem::path& local);

}  // namespace tessavo::test
