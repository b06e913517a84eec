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

class TNetModule;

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

// Element downloads through the program's download module, from the
// catalogue at host + remotePath. Undone by the destructor.
class ScopedNetDownloads {
public:
    ScopedNetDownloads(const std::string& host, const std::string& remotePath);
    ~ScopedNetDownloads();
    ScopedNetDownloads(const ScopedNetDownloads&) = delete;
    ScopedNetDownloads& operator=(const ScopedNetDownloads&) = delete;

private:
    std::unique_ptr<TNetModule> net_;
};

}  // namespace tessavo::test
