/*
 * Builds JPEG, model and zip files in memory as byte strings, and runs a loopback server from
 * which tests can fetch them. Bytes given to Put land below the server's root folder, and each
 * request is counted by path before it is answered. ScopedNetDownloads points the global
 * parameters at a host and connects a download module to the catalogue code for as long as it
 * lives.
 */
#include "tests/elements/element_fixtures.h"

#include "catalogue/Element.h"
#include "catalogue/testing/ZipArchiveWriter.h"
#include "model3d/KlasaDwx.h"
#include "net/NetModule.h"
#include "platform/image/Image.h"

#include <QImage>

#include <stdexcept>

namespace fs = std::filesystem;

namespace tessavo::test {

std::string MakeJpeg(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return tessavo::image::encode(image, tessavo::image::Format::Jpeg, 90);
}

std::string MakeModel(const std::vector<std::string>& layerNames, float sx, float sy, float sz)
{
    KlasaDwx dwx;
    const std::size_t n = layerNames.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Slices of the box along x, each a floor and a back face.
        const float x0 = sx * static_cast<float>(i) / static_cast<float>(n);
        // The end of one slice uses the same formula as the start of the next, so neighbours meet:
        // with sx 400 and two layers they run 0 to 200 and 200 to 400.
        const float x1 = sx * static_cast<float>(i + 1) / static_cast<float>(n);
        CfaceF bottom;
        bottom.Corners[0] = {x0, 0, 0};
        bottom.Corners[1] = {x1, 0, 0};
        bottom.Corners[2] = {x1, sy, 0};
        bottom.Corners[3] = {x0, sy, 0};
        bottom.EdgeFlags = 15;
        // The floor covers the depth sy and this face the height sz, so two faces are enough to
        // span the box.
        CfaceF back;
        back.Corners[0] = {x0, sy, 0};
        back.Corners[1] = {x1, sy, 0};
        back.Corners[2] = {x1, sy, sz};
        back.Corners[3] = {x0, sy, sz};
        back.EdgeFlags = 15;
        dwx.Definition.MeshNames.push_back(layerNames[i]);
        dwx.Definition.vcF.push_back({bottom, back});
        dwx.Definition.MeshColors.push_back(0x808080);
        // The index refers to the name, faces and colour just pushed, so those three lists must
        // grow together before this call.
        dwx.BuildDwxPart(static_cast<int>(i));
    }
    dwx.ComputeDwxScale();
    dwx.ComputeBounds();
    dwx.SetBasePoint(1, nullptr);
    std::vector<std::uint8_t> bytes;
    if (dwx.EncodeDwx(bytes) != DwxError::None)
        throw std::runtime_error("test model not encoded");
    return std::string(bytes.begin(), bytes.end());
}

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    TempDir dir;
    const fs::path file = dir / "a.zip";
    if (!tessavo::testing::WriteZipArchive(file, entries))
        throw std::runtime_error("test archive not written");
    return readFile(file);
}

CatalogueServer::CatalogueServer()
{
    // The handler uses mutex_ and hits_. Since server_ is declared last, it is destroyed before
    // them.
    server_ = std::make_unique<LoopbackServer>(
        [this](httplib::Server& s) {
            // Counted before the answer goes out, so a client never sees the
            // answer before the count.
            s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
                std::lock_guard<std::mutex> lock(mutex_);
                ++hits_[req.path];
                // Unhandled passes the request on to normal serving, so paths with no file are
                // counted too.
                return httplib::Server::HandlerResponse::Unhandled;
            });
        },
        root_.path());
}

void CatalogueServer::Put(const std::string& relative, const std::string& bytes)
{
    writeFile(root_ / relative, bytes);
}

int CatalogueServer::Hits(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int CatalogueServer::TotalHits() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int total = 0;
    for (const auto& [path, n] : hits_)
        total += n;
    return total;
}

ScopedNetDownloads::ScopedNetDownloads(const std::string& host, const std::string& remotePath)
{
    TGlobalParameters::Reset();
    TGlobalParameters::SetHost(host);
    TGlobalParameters::SetRemotePath(remotePath);
    net_ = std::make_unique<TNetModule>();
    net_->SetProxyDialog([] { return false; });
    net_->SetTimeouts(5, 2000);
    tessavo::net::ConnectCatalogueDownloads(*net_);
}

ScopedNetDownloads::~ScopedNetDownloads()
{
    // Runs before net_ is destroyed, and resets the parameters for the whole process, not just
    // this object.
    TGlobalParameters::Reset();
}

}  // namespace tessavo::test
